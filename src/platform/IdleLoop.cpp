// The idle pump, on a timer that wakes the thread at the step of the millisecond clock the handler waits for.
// SPDX-License-Identifier: MIT
//
// The idle handler polls timeGetTime, which steps once a millisecond: a call
// between two steps can see nothing new. So the pump wakes the thread just
// after a step of that clock: the step the handler asked for (IdleUntil), or
// without a hint the one after the reading the handler has just seen. Qt's
// own timers can't do that (they count whole milliseconds from when they are
// armed, and the event loop rounds its sleep up to a millisecond on top), so
// the pump arms a timerfd at absolute times on the same monotonic clock.
//
// A modal box opened from the handler runs a nested event loop, which must
// go on calling the handler. The timer has fired and is idle while the
// handler runs, so should a nested loop be about to sleep with nothing armed,
// the pump arms the next step for it; it can't know that before the handler
// runs without paying a timer call on every tick. Once the handler is back,
// the timer is armed from a reading taken after it: a reading taken before
// could be a step behind the handler's own, and the next call would then come
// at once and see nothing new.
//
// The events that bring a waiting call forward (TIdleEvent, in Platform.h)
// are seen by an event filter that stays in place for the pump's life:
// putting it in and taking it out on every tick costs more than asking it.
#include "IdleLoop.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <ctime>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include "Platform.h"

namespace {

constexpr long long kNsPerMs = 1000000; // the step of the clock that the handler reads
constexpr long long kNsPerS = 1000000000;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * kNsPerS + now.tv_nsec;
}

// The first instant at which the millisecond clock reads more than it does at `ns`.
long long NextStepNs(long long ns) { return (ns / kNsPerMs + 1) * kNsPerMs; }

// When the millisecond clock will read `until`. The clock is read before the
// monotonic time, so that a step between the two reads makes the wake-up a
// step late rather than early: an early one would find nothing due.
long long DueNs(std::uint32_t until)
{
    const std::uint32_t reading = timeGetTime();
    const long long now = MonotonicNs();
    // Unsigned difference, taken as signed: survives the clock's wrap, and a
    // reading already passed is due at once.
    const auto ahead = static_cast<std::int32_t>(until - reading);
    return ahead <= 0 ? now : (now / kNsPerMs + ahead) * kNsPerMs;
}

// Events that only draw what the last call changed: they follow every call, so they bring none forward.
bool Redraws(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
    case QEvent::LayoutRequest:
    case QEvent::PolishRequest:
    case QEvent::Polish:
        return true;
    default:
        return false;
    }
}

} // namespace

TIdleLoop::TIdleLoop(TPass pass, QObject* parent)
    : QObject(parent), pass_(std::move(pass)), timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &TIdleLoop::Wake);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TIdleLoop::BeforeSleep);
    QCoreApplication::instance()->installEventFilter(this);
}

TIdleLoop::~TIdleLoop()
{
    QCoreApplication::instance()->removeEventFilter(this);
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
    armed_ = true;
    decided_ = true;
}

void TIdleLoop::Disarm()
{
    decided_ = true;
    if (!armed_)
        return; // it fired, and nothing has armed it since
    const itimerspec never{};
    timerfd_settime(timer_, 0, &never, nullptr);
    armed_ = false;
}

void TIdleLoop::Wake()
{
    std::uint64_t expirations = 0;
    if (read(timer_, &expirations, sizeof expirations) < 0)
        return; // a nested loop has already taken this expiry
    armed_ = false;
    decided_ = false;
    watching_ = false;
    ++depth_;
    TIdleHint hint;
    const bool done = pass_(hint);
    --depth_;
    watching_ = false; // a nested call may have left its own wait behind
    if (done || hint.when == TIdleHint::AtEvent) {
        Disarm(); // wait for the next event; the pass after it runs once it has been handled
        watching_ = true;
    } else if (hint.when == TIdleHint::AtReading) {
        ArmAt(DueNs(hint.reading));
        watching_ = true;
    } else {
        ArmAt(NextStepNs(MonotonicNs()));
    }
}

void TIdleLoop::BeforeSleep()
{
    // Only a loop nested in the handler sleeps while a pass runs; once a
    // pass inside it has set the timer, that pass's wish stands.
    if (depth_ > 0 && !decided_)
        ArmAt(NextStepNs(MonotonicNs()));
}

bool TIdleLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (!watching_ || watched == notifier_ || Redraws(event))
        return false;
    watching_ = false;
    ArmAt(MonotonicNs());
    return false;
}
