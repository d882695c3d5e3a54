// What a player sees of the real window under X: a clicked target gone from the screen, a target the tick showed drawn on it.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Unit1.h"

class QObject;
class QTimer;

namespace pacing {

class TDisplay;

// Clicks targets of the game in Form1 through XTEST, and times, through
// DAMAGE on its window, the first frame that draws over a target after it
// was clicked or shown. The X connection is the benchmark's own; the
// frames are Qt's, as the program draws them.
class TLatencyProbe {
public:
    TLatencyProbe();
    ~TLatencyProbe();
    TLatencyProbe(const TLatencyProbe&) = delete;
    TLatencyProbe& operator=(const TLatencyProbe&) = delete;

    // Starts clicking and watching, once the window is shown; false when
    // there is no X display with DAMAGE and XTEST.
    bool Start();
    void Stop();

    // The tick that began at `startNs` has put `target` up.
    void Shown(int target, std::int64_t startNs);

    struct TResult {
        std::vector<double> clickMs, popUpMs; // to the frame, one per target drawn
        int clicks = 0, hits = 0, unmatched = 0;
    };
    TResult Result() const;

private:
    void ClickOne();
    void Hit(int target);
    void Await(int target, std::int64_t fromNs, bool click);
    void FrameStarts();
    void Watch();

    struct TAwaited {
        std::int64_t fromNs = 0;
        bool click = false;
        bool waiting = false;
        bool painted = false; // a frame has begun since: drawing seen before that is an older frame's
    };
    struct TPoint {
        int x = 0, y = 0;
    };

    std::unique_ptr<TDisplay> display_; // the watching thread's alone
    std::unique_ptr<TDisplay> mouse_;   // the GUI thread's: it clicks
    std::unique_ptr<QTimer> clicker_;
    std::unique_ptr<QObject> frames_; // sees each frame of the window begin
    std::array<TPoint, kTargetCount> centres_{}; // in the window's coordinates, as DAMAGE reports them
    int next_ = 0;                               // where the search for a target to click starts
    int clickTarget_ = -1;                       // the target clicked last, until the game sees the click
    std::int64_t clickSentNs_ = 0;
    int clicks_ = 0, hits_ = 0;

    mutable std::mutex mutex_; // the rest is shared with the watching thread
    std::array<TAwaited, kTargetCount> awaited_{};
    std::vector<double> clickMs_, popUpMs_;
    int unmatched_ = 0; // a target clicked or shown again before a frame drew it
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

} // namespace pacing
