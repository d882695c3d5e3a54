// The idle pump: calls the application's idle pass whenever the event loop would otherwise sleep.
#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

class TIdleLoop : public QObject {
public:
    // `pass` runs the idle handler once and returns what it left in Done.
    explicit TIdleLoop(std::function<bool()> pass, QObject* parent = nullptr);
    ~TIdleLoop() override;
    void Start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Wake();
    void ArmAt(long long deadlineNs);
    void Disarm();

    std::function<bool()> pass_;
    int timer_ = -1; // a timerfd on the monotonic clock
    QSocketNotifier* notifier_ = nullptr;
};
