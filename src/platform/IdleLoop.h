// The idle pump: calls the application's idle pass whenever the event loop would otherwise sleep.
#pragma once

#include <cstdint>
#include <functional>

#include <QObject>

class QSocketNotifier;
struct TIdleHint;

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
