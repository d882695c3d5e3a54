// The idle pump, on a timer that wakes the thread just after each step of the millisecond clock.
//
// The idle handler polls timeGetTime, which steps once a millisecond: a call
// between two steps can see nothing new. So with Done false the next call
// comes just after the clock's next step, not "about a millisecond" after
// this one, and the handler sees each step within microseconds of it. Qt's
// own timers can't do that (they count whole milliseconds from when they are
// armed, and the event loop rounds its sleep up to a millisecond on top), so
// the pump arms a timerfd at absolute times on the same monotonic clock.
//
// The timer is armed before the handler runs: a modal box opened from the
// handler runs a nested event loop, which sees the timer's descriptor
// become readable and calls the handler from inside. The thread sleeps in
// between, and input still wakes it at once.
#include "IdleLoop.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

constexpr long long kNsPerMs = 1000000; // the step of the clock that the handler reads
constexpr long long kNsPerS = 1000000000;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * kNsPerS + now.tv_nsec;
}

} // namespace

TIdleLoop::TIdleLoop(std::function<bool()> pass, QObject* parent)
    : QObject(parent), pass_(std::move(pass)), timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &TIdleLoop::Wake);
}

TIdleLoop::~TIdleLoop()
{
    delete notifier_;
    close(timer_);
}

void TIdleLoop::Start()
{
    notifier_->setEnabled(true);
    ArmAt(MonotonicNs()); // due at once: the first pass runs as soon as the loop does
}

void TIdleLoop::ArmAt(long long deadlineNs)
{
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(deadlineNs / kNsPerS);
    when.it_value.tv_nsec = static_cast<long>(deadlineNs % kNsPerS);
    timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void TIdleLoop::Disarm()
{
    const itimerspec never{};
    timerfd_settime(timer_, 0, &never, nullptr);
}

void TIdleLoop::Wake()
{
    std::uint64_t expirations = 0;
    if (read(timer_, &expirations, sizeof expirations) < 0)
        return; // a nested loop has already taken this expiry
    const long long now = MonotonicNs();
    ArmAt((now / kNsPerMs + 1) * kNsPerMs);
    if (!pass_())
        return;
    // Done: wait for the next event. The application-wide filter sees it,
    // and the pass after it runs once it has been handled.
    Disarm();
    QCoreApplication::instance()->installEventFilter(this);
}

bool TIdleLoop::eventFilter(QObject* /*watched*/, QEvent* /*event*/)
{
    QCoreApplication::instance()->removeEventFilter(this);
    ArmAt(MonotonicNs());
    return false;
}
