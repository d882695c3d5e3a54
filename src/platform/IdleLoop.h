// The idle pump: calls the application's idle pass whenever the event loop would otherwise sleep.
#pragma once

#include <functional>

#include <QObject>

class TIdleLoop : public QObject {
public:
    // `pass` runs the idle handler once and returns what it left in Done.
    explicit TIdleLoop(std::function<bool()> pass, QObject* parent = nullptr);
    void Start();

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arm(int ms);

    std::function<bool()> pass_;
    int timer_ = 0;
};
