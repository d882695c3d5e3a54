// Clicks the game's targets through XTEST and times the frames that follow through DAMAGE.
// SPDX-License-Identifier: MIT
#include "Latency.h"

#include <functional>
#include <utility>

#include <QEvent>
#include <QTimer>

#include "Display.h"
#include "Stats.h"

namespace pacing {
namespace {

constexpr int kClickEveryMs = 97;         // not a whole number of ticks, so clicks fall anywhere between them
constexpr int kClickMarginTicks = 10;     // a target this close to its time-out isn't clicked: it could go down before the release
constexpr double kClickLostMs = 500;      // a click the game hasn't seen by then went astray
constexpr int kWatchPollMs = 50;          // how often the watching thread looks whether it should stop

// Calls back as a window begins to paint a frame.
class TFrameWatch final : public QObject {
public:
    explicit TFrameWatch(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            onFrame_();
        return false;
    }

private:
    std::function<void()> onFrame_;
};

} // namespace

TLatencyProbe::TLatencyProbe() = default;

TLatencyProbe::~TLatencyProbe() { Stop(); }

bool TLatencyProbe::Start()
{
    display_ = std::make_unique<TDisplay>(xcb_window_t(Form1->winId()));
    mouse_ = std::make_unique<TDisplay>(XCB_NONE, false);
    if (!display_->ok() || !mouse_->ok())
        return false;
    clicker_ = std::make_unique<QTimer>();
    frames_ = std::make_unique<TFrameWatch>([this] { FrameStarts(); });
    Form1->installEventFilter(frames_.get());
    for (int i = 0; i < kTargetCount; ++i) {
        const TButton* target = Form1->Targets[i];
        const QPoint centre = target->mapTo(Form1, target->rect().center());
        centres_[i] = {centre.x(), centre.y()};
        // After the game's own handler: the target is down by now.
        QObject::connect(target, &QAbstractButton::clicked, clicker_.get(), [this, i] { Hit(i); });
    }
    QObject::connect(clicker_.get(), &QTimer::timeout, [this] { ClickOne(); });
    clicker_->start(kClickEveryMs);
    watcher_ = std::thread([this] { Watch(); });
    return true;
}

void TLatencyProbe::Stop()
{
    if (clicker_)
        clicker_->stop();
    stop_ = true;
    if (watcher_.joinable())
        watcher_.join();
}

void TLatencyProbe::Shown(int target, std::int64_t startNs) { Await(target, startNs, false); }

TLatencyProbe::TResult TLatencyProbe::Result() const
{
    std::lock_guard lock(mutex_);
    return {clickMs_, popUpMs_, clicks_, hits_, unmatched_};
}

// Clicks the centre of a target that is up, on top there, and not about to
// time out, holding the button down as a player does.
void TLatencyProbe::ClickOne()
{
    if (!Form1->Playing)
        return;
    if (clickTarget_ >= 0 && double(NowNs() - clickSentNs_) / kNsPerMs < kClickLostMs)
        return; // the last click is still on its way
    clickTarget_ = -1;
    for (int n = 0; n < kTargetCount; ++n) {
        const int i = (next_ + n) % kTargetCount;
        TButton* target = Form1->Targets[i];
        if (!target->Visible() || Form1->ShownTicks[i] + kClickMarginTicks >= kTargets[i].TimeOut)
            continue;
        if (Form1->childAt(centres_[i].x, centres_[i].y) != target)
            continue; // another target covers its centre
        {
            std::lock_guard lock(mutex_);
            if (awaited_[i].waiting)
                continue; // its pop-up isn't drawn yet
        }
        const QPoint onScreen = target->mapToGlobal(target->rect().center());
        clickTarget_ = i;
        next_ = i + 1;
        ++clicks_;
        clickSentNs_ = NowNs();
        mouse_->Press(onScreen.x(), onScreen.y());
        // The click is timed from its release, where the button acts.
        QTimer::singleShot(kClickHoldMs, clicker_.get(), [this] {
            clickSentNs_ = NowNs();
            mouse_->Release();
        });
        return;
    }
}

void TLatencyProbe::Hit(int target)
{
    if (target != clickTarget_)
        return;
    clickTarget_ = -1;
    ++hits_;
    Await(target, clickSentNs_, true);
}

void TLatencyProbe::Await(int target, std::int64_t fromNs, bool click)
{
    std::lock_guard lock(mutex_);
    unmatched_ += awaited_[target].waiting;
    awaited_[target] = {fromNs, click, true, false};
}

void TLatencyProbe::FrameStarts()
{
    std::lock_guard lock(mutex_);
    for (TAwaited& a : awaited_)
        a.painted = a.waiting;
}

// The first drawing over a target's centre after it was clicked or shown,
// from a frame begun since, is the frame that took it down or put it up.
void TLatencyProbe::Watch()
{
    while (!stop_)
        display_->Pump(
            kWatchPollMs, [](xcb_window_t) {},
            [this](int x, int y, int width, int height) {
                const std::int64_t now = NowNs();
                std::lock_guard lock(mutex_);
                for (int i = 0; i < kTargetCount; ++i) {
                    TAwaited& a = awaited_[i];
                    const TPoint c = centres_[i];
                    if (!a.painted || c.x < x || c.y < y || c.x >= x + width || c.y >= y + height)
                        continue;
                    (a.click ? clickMs_ : popUpMs_).push_back(double(now - a.fromNs) / kNsPerMs);
                    a.waiting = a.painted = false;
                }
            });
}

} // namespace pacing
