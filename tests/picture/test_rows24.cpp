// 24-bit bitmaps at every row padding, stored either way up: each pixel shows exactly, the last of the file too.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "LoadPicture.h"

namespace {

struct Rows24 {
    std::string name;
    int width;
    bool topDown;
};

void PrintTo(const Rows24& r, std::ostream* os) { *os << r.name; }

// A colour no other pixel of a small picture has, with all three channels in use.
QRgb ColourAt(int x, int y) { return qRgb(40 * x + 1, 70 * y + 2, 10 * y + x + 3); }

class Rows24Test : public ::testing::TestWithParam<Rows24> {};

TEST_P(Rows24Test, EachPixelShowsExactly)
{
    const Rows24& r = GetParam();
    constexpr int kHeight = 3;
    const int rowBytes = (r.width * 3 + 3) / 4 * 4;
    TBmpFields fields;
    fields.width = r.width;
    fields.height = r.topDown ? -kHeight : kHeight;
    fields.pixels.assign(static_cast<std::size_t>(rowBytes * kHeight), 0xEE); // the padding
    for (int stored = 0; stored < kHeight; ++stored) {
        const int y = r.topDown ? stored : kHeight - 1 - stored;
        for (int x = 0; x < r.width; ++x) {
            const QRgb c = ColourAt(x, y);
            auto* p = &fields.pixels[static_cast<std::size_t>(stored * rowBytes + 3 * x)];
            p[0] = static_cast<std::uint8_t>(qBlue(c));
            p[1] = static_cast<std::uint8_t>(qGreen(c));
            p[2] = static_cast<std::uint8_t>(qRed(c));
        }
    }
    // Handed over without the terminating zero a QByteArray keeps past its
    // end, so that reading past the last pixel reads past the allocation,
    // which the sanitized build reports.
    const QByteArray built = BuildBmp(fields);
    const std::vector<char> exact(built.begin(), built.end());
    const TLoadedPicture loaded = LoadPictureBytes(QByteArray::fromRawData(exact.data(), static_cast<qsizetype>(exact.size())));

    ASSERT_EQ(loaded.problem, "");
    ASSERT_EQ(loaded.image.size(), QSize(r.width, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < r.width; ++x) {
            EXPECT_EQ(loaded.image.pixel(x, y), ColourAt(x, y) | 0xFF000000u)
                << "at (" << x << ", " << y << "): " << std::hex << loaded.image.pixel(x, y);
        }
    }
}

// Widths 1 to 4 pad each row by 1, 2, 3 and no bytes; at width 4 the last
// pixel ends the file.
INSTANTIATE_TEST_SUITE_P(
    Padding, Rows24Test,
    ::testing::Values(Rows24{"Width1", 1, false}, Rows24{"Width2", 2, false}, Rows24{"Width3", 3, false},
                      Rows24{"Width4", 4, false}, Rows24{"Width5", 5, false}, Rows24{"Width1TopDown", 1, true},
                      Rows24{"Width2TopDown", 2, true}, Rows24{"Width3TopDown", 3, true},
                      Rows24{"Width4TopDown", 4, true}, Rows24{"Width5TopDown", 5, true}),
    [](const auto& info) { return info.param.name; });

} // namespace
