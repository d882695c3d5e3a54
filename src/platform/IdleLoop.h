// The idle pump: calls the application's idle pass whenever the event loop would otherwise sleep.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>

class QSocketNotifier;

// When the idle handler asked to be called next (the protocol is
// TApplication's, in Platform.h).
struct TIdleHint {
    enum TWhen {
        NextStep,  // no hint: just after the clock's next step
        AtReading, // once timeGetTime reads `reading`, or at an event
        AtEvent,   // only at an event
    } when = NextStep;
    std::uint32_t reading = 0; // for AtReading
};

class TIdleLoop : public QObject {
public:
    // `pass` runs the idle handler once and returns what it left in Done,
    // and in `hint` when it asked to be called again.
    using TPass = std::function<bool(TIdleHint& hint)>;
    explicit TIdleLoop(TPass pass, QObject* parent = nullptr);
    ~TIdleLoop() override;
    void Start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Wake();
    void BeforeSleep();
    void ArmAt(long long deadlineNs);
    void Disarm();

    TPass pass_;
    int timer_ = -1; // a timerfd on the monotonic clock
    QSocketNotifier* notifier_ = nullptr;
    bool armed_ = false;     // the timer is set and hasn't fired
    bool decided_ = false;   // a pass has set the timer, or left it idle, since it last fired
    bool watching_ = false;  // an event brings the next pass forward
    int depth_ = 0;          // passes running: more than one inside a nested loop
};
