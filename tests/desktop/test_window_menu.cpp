// The presses the window menu's request answers, noted on a seat whose pointer comes late, goes and comes back, asked of a compositor of our own.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "FakeCompositor.h"
#include "WindowMenu.h"

namespace {

// What the compositor says, one step at a time: the seat's capabilities, or
// a press or release of the left button on every pointer the program holds.
struct TSay {
    enum { Capabilities, Press, Release } what;
    uint32_t value; // the capabilities, or the serial
};
constexpr uint32_t kPointer = WL_SEAT_CAPABILITY_POINTER, kKeyboard = WL_SEAT_CAPABILITY_KEYBOARD;
constexpr uint32_t kCapabilitiesEvent = 0, kButtonEvent = 3, kLeftButton = 0x110;

struct PressCase {
    const char* name;
    std::vector<TSay> said;
    uint32_t latest;  // the serial noted at the end
    int pointersMade; // how many pointers the program asked for
    friend void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }
};

class ButtonPressesTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(ButtonPressesTest, EveryPressOnTheSeatsPointerIsNoted)
{
    TFakeCompositor compositor({{wl_seat_interface, 5}});
    ASSERT_NE(compositor.Socket(), nullptr);
    wl_display* display = wl_display_connect(compositor.Socket());
    ASSERT_NE(display, nullptr);
    {
        TButtonPresses presses(*display);
        // The seat is bound, and it has told its first capabilities: none.
        ASSERT_GE(wl_display_roundtrip(display), 0);
        ASSERT_GE(wl_display_roundtrip(display), 0);
        for (const TSay& say : GetParam().said) {
            if (say.what == TSay::Capabilities)
                compositor.Send("wl_seat", kCapabilitiesEvent, {say.value});
            else
                compositor.Send("wl_pointer", kButtonEvent,
                                {say.value, 0, kLeftButton, say.what == TSay::Press ? 1u : 0u});
            // The program has read it, and the compositor has read what the
            // program asked in answer, before the next step.
            ASSERT_GE(wl_display_roundtrip(display), 0);
            ASSERT_GE(wl_display_roundtrip(display), 0);
        }
        EXPECT_EQ(presses.Latest(), GetParam().latest);
    }
    EXPECT_EQ(wl_display_get_error(display), 0);
    wl_display_disconnect(display);
    const std::vector<std::string> asked = compositor.Requests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "wl_seat.get_pointer"), GetParam().pointersMade);
}

INSTANTIATE_TEST_SUITE_P(
    Seats, ButtonPressesTest,
    ::testing::Values(
        PressCase{"APressOnThePointer", {{TSay::Capabilities, kPointer}, {TSay::Press, 7}}, 7, 1},
        PressCase{"AReleaseIsNoPress",
                  {{TSay::Capabilities, kPointer}, {TSay::Press, 7}, {TSay::Release, 8}}, 7, 1},
        // The seat had only its keyboard as the window was made: the pointer
        // that comes later is taken at once, and its first press is noted.
        PressCase{"APointerThatComesLate",
                  {{TSay::Capabilities, kKeyboard}, {TSay::Capabilities, kKeyboard | kPointer}, {TSay::Press, 9}},
                  9, 1},
        PressCase{"APointerThatGoesAndComesBack",
                  {{TSay::Capabilities, kPointer},
                   {TSay::Press, 4},
                   {TSay::Capabilities, kKeyboard},
                   {TSay::Capabilities, kPointer},
                   {TSay::Press, 11}},
                  11, 2},
        PressCase{"NoPointerNoPress", {{TSay::Capabilities, kKeyboard}, {TSay::Press, 5}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
