// The idle pump, on Qt timers.
//
// Why not a 0-ms timer: it would keep the thread at 100% of a core, and Qt
// never fires a timer again while its own handler is still running, so the
// calls would stop inside a modal box opened from the handler. Instead every
// call gets a fresh 1-ms precise timer, armed before the handler runs: the
// thread sleeps in between, input still wakes it at once, and a nested event
// loop finds a timer it may fire.
#include "IdleLoop.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace {
constexpr int kWakeMs = 1; // at most this long between two calls with Done false
}

TIdleLoop::TIdleLoop(std::function<bool()> pass, QObject* parent)
    : QObject(parent), pass_(std::move(pass))
{
}

void TIdleLoop::Start() { Arm(0); }

void TIdleLoop::Arm(int ms)
{
    if (timer_ != 0)
        killTimer(timer_);
    timer_ = startTimer(ms, Qt::PreciseTimer);
}

void TIdleLoop::timerEvent(QTimerEvent* event)
{
    killTimer(event->timerId());
    if (event->timerId() != timer_)
        return;
    timer_ = 0;
    Arm(kWakeMs);
    const bool done = pass_();
    if (done && timer_ != 0) {
        // Wait for the next event: the application-wide filter sees it, and a
        // 0-ms timer runs the next pass once it has been handled.
        killTimer(timer_);
        timer_ = 0;
        QCoreApplication::instance()->installEventFilter(this);
    }
}

bool TIdleLoop::eventFilter(QObject* /*watched*/, QEvent* /*event*/)
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (timer_ == 0)
        Arm(0);
    return false;
}
