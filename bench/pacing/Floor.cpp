// The floor under the game's figures: plain xcb for the window, a timerfd for the clock, and Qt only for its timer.
// SPDX-License-Identifier: MIT
#include "Floor.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "Display.h"
#include "Figures.h"
#include "Stats.h"
#include "Unit1.h"

namespace pacing {
namespace {

constexpr int kSide = 289;                // the game's play field
constexpr int kWindowX = 100, kWindowY = 100;
constexpr int kFillSide = 40;             // about a target's size, over the window's centre
constexpr int kTickMs = kTickGapMs + 1;   // the game's least tick spacing
constexpr std::int64_t kTickNs = kTickMs * kMsNs;
constexpr int kClicks = 300;
constexpr std::int64_t kClickEveryNs = 150 * kMsNs; // a player's pace, and well apart from the frame before
constexpr int kDraws = 300;
constexpr int kDrawEvery = 5;             // wakes a draw: the frames stay far apart, as the game's pop-ups are
constexpr int kBareMs = 20000;            // each of the wake-up loops
constexpr int kPollMs = 50;               // how often a waiting thread looks whether it should stop
constexpr int kMapWaitMs = 5000;          // a window not shown by then never will be
constexpr std::int64_t kSettleNs = 500 * kMsNs;
constexpr std::int64_t kLastFrameNs = 200 * kMsNs; // time left for the last frame to come
constexpr std::array<std::uint32_t, 4> kColours{0xc04030, 0x30a050, 0x3070c0, 0xe0c020};

timespec AtNs(std::int64_t ns) { return {time_t(ns / kNsPerS), long(ns % std::int64_t(kNsPerS))}; }

// NowNs() reads the steady clock, which is CLOCK_MONOTONIC: the same times as the timerfd's.
void SleepUntil(std::int64_t ns)
{
    const timespec at = AtNs(ns);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// A top-level window of its own connection, a plain background and one
// rectangle filled over its centre in a new colour on each Fill().
class TBareWindow {
public:
    TBareWindow()
    {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        window_ = xcb_generate_id(conn_);
        const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                                                 XCB_EVENT_MASK_BUTTON_RELEASE};
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, kWindowX, kWindowY, kSide, kSide, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        gc_ = xcb_generate_id(conn_);
        xcb_create_gc(conn_, gc_, window_, 0, nullptr);
        xcb_map_window(conn_, window_);
        xcb_flush(conn_);
        bool exposed = false;
        for (const std::int64_t from = NowNs(); !exposed && double(NowNs() - from) / kNsPerMs < kMapWaitMs;)
            Serve(kPollMs, [&] { exposed = true; });
        auto centre = Own(xcb_translate_coordinates_reply(
            conn_, xcb_translate_coordinates(conn_, window_, screen->root, kSide / 2, kSide / 2), nullptr));
        if (!exposed || !centre)
            return;
        centreX_ = centre->dst_x;
        centreY_ = centre->dst_y;
        ok_ = true;
    }
    ~TBareWindow()
    {
        if (conn_)
            xcb_disconnect(conn_);
    }
    TBareWindow(const TBareWindow&) = delete;
    TBareWindow& operator=(const TBareWindow&) = delete;

    bool ok() const { return ok_; }
    xcb_window_t id() const { return window_; }
    int centreX() const { return centreX_; } // on the screen
    int centreY() const { return centreY_; }

    void Fill()
    {
        const std::uint32_t colour = kColours[fills_++ % kColours.size()];
        xcb_change_gc(conn_, gc_, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t r{std::int16_t((kSide - kFillSide) / 2), std::int16_t((kSide - kFillSide) / 2),
                                kFillSide, kFillSide};
        xcb_poly_fill_rectangle(conn_, window_, gc_, 1, &r);
        xcb_flush(conn_);
    }

    // Waits up to `ms` in poll() for the window's events and fills on each
    // button release, as a clicked target is taken down.
    void Serve(int ms) { Serve(ms, [] {}); }

private:
    template <class Exposed>
    void Serve(int ms, Exposed onExpose)
    {
        HandleEvents(conn_, ms, [&](int type, xcb_generic_event_t*) {
            if (type == XCB_BUTTON_RELEASE)
                Fill();
            else if (type == XCB_EXPOSE)
                onExpose();
        });
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    unsigned fills_ = 0;
    int centreX_ = 0, centreY_ = 0;
    bool ok_ = false;
};

// Notes, on a connection and thread of its own, when each drawing over the
// centre of a window was reported.
class TDamageWatch {
public:
    explicit TDamageWatch(xcb_window_t window) : display_(window)
    {
        if (display_.ok())
            watcher_ = std::thread([this] { Watch(); });
    }
    ~TDamageWatch() { Stop(); }
    TDamageWatch(const TDamageWatch&) = delete;
    TDamageWatch& operator=(const TDamageWatch&) = delete;

    bool ok() const { return display_.ok(); }

    // The times of the drawings seen, in order.
    std::vector<std::int64_t> Stop()
    {
        stop_ = true;
        if (watcher_.joinable())
            watcher_.join();
        return seenNs_;
    }

private:
    void Watch()
    {
        constexpr int c = kSide / 2;
        while (!stop_)
            display_.Pump(
                kPollMs, [](xcb_window_t) {},
                [this](int x, int y, int width, int height) {
                    if (c >= x && c >= y && c < x + width && c < y + height)
                        seenNs_.push_back(NowNs());
                });
    }

    TDisplay display_;
    std::vector<std::int64_t> seenNs_; // the watching thread's until it is joined
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

// For each request, the first frame seen after it and before the next one,
// or -1 when none came in between.
std::vector<std::int64_t> FirstFrames(const std::vector<std::int64_t>& requestsNs,
                                      const std::vector<std::int64_t>& framesNs)
{
    std::vector<std::int64_t> first(requestsNs.size(), -1);
    std::size_t f = 0;
    for (std::size_t i = 0; i < requestsNs.size(); ++i) {
        while (f < framesNs.size() && framesNs[f] < requestsNs[i])
            ++f;
        if (f < framesNs.size() && (i + 1 == requestsNs.size() || framesNs[f] < requestsNs[i + 1]))
            first[i] = framesNs[f];
    }
    return first;
}

// Milliseconds from each start to its frame, over the requests a frame answered.
std::vector<double> ToFrameMs(const std::vector<std::int64_t>& fromNs, const std::vector<std::int64_t>& frameNs)
{
    std::vector<double> ms;
    for (std::size_t i = 0; i < fromNs.size(); ++i)
        if (frameNs[i] >= 0)
            ms.push_back(double(frameNs[i] - fromNs[i]) / kNsPerMs);
    return ms;
}

// Sleeps on a timerfd armed at absolute times one tick apart, `wakes`
// times, calling `onWake` with each wake's number, due time and the time it
// woke; returns how late each wake was, in microseconds.
std::vector<double> Ticks(int wakes,
                          const std::function<void(int wake, std::int64_t dueNs, std::int64_t wokeNs)>& onWake)
{
    std::vector<double> lateUs;
    lateUs.reserve(std::size_t(wakes));
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (fd < 0)
        return lateUs;
    std::int64_t due = NowNs() + kSettleNs;
    for (int i = 0; i < wakes; ++i, due += kTickNs) {
        const itimerspec at{{0, 0}, AtNs(due)};
        std::uint64_t expired = 0;
        if (timerfd_settime(fd, TFD_TIMER_ABSTIME, &at, nullptr) != 0 || read(fd, &expired, sizeof expired) < 0)
            break;
        const std::int64_t woke = NowNs();
        lateUs.push_back(double(woke - due) / kNsPerUs);
        onWake(i, due, woke);
    }
    close(fd);
    return lateUs;
}

// A click through XTEST on the window's centre, at a player's pace and held
// as a player holds it, from the release to the frame of the fill that answers it.
void ClickFloor(TBareWindow& window)
{
    TDamageWatch watch(window.id());
    TDisplay mouse(XCB_NONE, false);
    if (!watch.ok() || !mouse.ok())
        return;
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop)
            window.Serve(kPollMs);
    });
    std::vector<std::int64_t> sentNs;
    std::int64_t next = NowNs() + kSettleNs;
    for (int i = 0; i < kClicks; ++i, next += kClickEveryNs) {
        SleepUntil(next);
        mouse.Press(window.centreX(), window.centreY());
        SleepUntil(NowNs() + kClickHoldMs * kMsNs);
        sentNs.push_back(NowNs());
        mouse.Release();
    }
    SleepUntil(NowNs() + kLastFrameNs);
    stop = true;
    serving.join();
    const std::vector<double> ms = ToFrameMs(sentNs, FirstFrames(sentNs, watch.Stop()));
    Put("floor_clicks", double(sentNs.size()));
    Put("floor_click_frames", double(ms.size()));
    PutSpread("floor_click_to_frame_ms", ms);
}

// The pop-up's path: a fill on every few timer wakes, from its due time
// and from the wake to its frame.
void DrawFloor(TBareWindow& window)
{
    TDamageWatch watch(window.id());
    if (!watch.ok())
        return;
    std::vector<std::int64_t> dueNs, wokeNs;
    const std::vector<double> lateUs = Ticks(kDraws * kDrawEvery, [&](int wake, std::int64_t due, std::int64_t woke) {
        if (wake % kDrawEvery != kDrawEvery - 1)
            return;
        dueNs.push_back(due);
        wokeNs.push_back(woke);
        window.Fill();
    });
    SleepUntil(NowNs() + kLastFrameNs);
    const std::vector<std::int64_t> frames = FirstFrames(wokeNs, watch.Stop());
    Put("floor_draws", double(wokeNs.size()));
    Put("floor_draw_frames", double(ToFrameMs(wokeNs, frames).size()));
    PutSpread("floor_draw_wake_late_us", lateUs);
    PutSpread("floor_due_to_frame_ms", ToFrameMs(dueNs, frames));
    PutSpread("floor_wake_to_frame_ms", ToFrameMs(wokeNs, frames));
}

// The timer loop doing nothing else, alone in the process, from its first
// wake to its last.
void IdleFloor()
{
    TUsage from;
    const std::vector<double> lateUs = Ticks(kBareMs / kTickMs, [&](int wake, auto, auto) {
        if (wake == 0)
            from = UsageNow(0);
    });
    const TRate rate = RateBetween(from, UsageNow(0));
    Put("floor_idle_cpu", rate.cpu);
    Put("floor_idle_wakeups_per_s", rate.threadWakeupsPerS);
    PutSpread("floor_idle_wake_late_us", lateUs);
}

// A precise 16 ms QTimer in a bare QCoreApplication: what Qt's event loop
// adds to each wake-up.
void QtFloor(int& argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    std::vector<std::int64_t> timeoutsNs;
    timeoutsNs.reserve(std::size_t(kBareMs / kTickMs) * 2);
    QObject::connect(&timer, &QTimer::timeout, [&] { timeoutsNs.push_back(NowNs()); });
    QTimer::singleShot(kBareMs, &app, &QCoreApplication::quit);
    const TUsage from = UsageNow(0);
    timer.start(kTickMs);
    QCoreApplication::exec();
    const TRate rate = RateBetween(from, UsageNow(0));
    std::vector<double> spacingMs;
    for (std::size_t i = 1; i < timeoutsNs.size(); ++i)
        spacingMs.push_back(double(timeoutsNs[i] - timeoutsNs[i - 1]) / kNsPerMs);
    Put("floor_qt_cpu", rate.cpu);
    Put("floor_qt_wakeups_per_s", rate.threadWakeupsPerS);
    Put("floor_qt_timeouts_per_s", double(timeoutsNs.size()) * 1000.0 / kBareMs);
    PutSpread("floor_qt_spacing_ms", spacingMs);
}

} // namespace

int Floor(int& argc, char** argv)
{
    {
        TBareWindow window;
        if (window.ok()) {
            std::fprintf(stderr, "floor: clicking a bare window %d times...\n", kClicks);
            ClickFloor(window);
            std::fprintf(stderr, "floor: drawing on a timer %d times...\n", kDraws);
            DrawFloor(window);
        } else {
            std::fprintf(stderr, "floor: no X display with DAMAGE and XTEST: no frames timed\n");
        }
    }
    std::fprintf(stderr, "floor: a bare 16 ms timer, then a QTimer, %d s each...\n", kBareMs / 1000);
    IdleFloor();
    QtFloor(argc, argv);
    return 0;
}

} // namespace pacing
