// The application object: Qt's application, the idle pump and the main window.
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include "Desktop.h"
#include "Dialogs.h"
#include "GameFacts.h"
#include "Seam.h"

TApplication* Application = nullptr;

namespace {

// SIGTERM, the session's way of asking a program to end, ends the event loop
// as Exit does. Hardly anything is safe inside a signal handler, so it only
// writes a byte to a pipe, and the event loop, woken by it, quits.
int termPipe[2] = {-1, -1};

void OnTerm(int)
{
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(termPipe[1], &byte, 1); // full: a quit is on its way already
    errno = saved;
}

void QuitOnTerm(QObject* owner)
{
    if (termPipe[0] >= 0 || pipe2(termPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return; // already watched; or no pipe, and SIGTERM ends the process outright, as by default
    auto* notifier = new QSocketNotifier(termPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(termPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

// Calls `then` once, right after the window's first frame: once it has been
// drawn and has had nothing more to draw for a moment (the focus, say, which
// the window system hands it after the first frame). Work that can wait
// until the player sees the window then holds no frame up, by taking the CPU
// or the dynamic loader's lock from it.
class TAfterFirstFrame : public QObject {
public:
    TAfterFirstFrame(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then))
    {
        quiet_.setSingleShot(true);
        quiet_.setInterval(kQuietMs);
        connect(&quiet_, &QTimer::timeout, this, [this] {
            then_();
            deleteLater();
        });
        window.installEventFilter(this);
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool exposed = event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed();
        if (exposed || (quiet_.isActive() && event->type() == QEvent::UpdateRequest))
            quiet_.start(); // again
        return false;
    }

private:
    static constexpr int kQuietMs = 50;
    std::function<void()> then_;
    QTimer quiet_;
};

QApplication* StartQt(int& argc, char** argv)
{
    PrepareQtPlatform(kGameWindow);
    return new QApplication(argc, argv);
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : argc_(argc > 0 ? 1 : 0), argv_{argc > 0 ? argv[0] : nullptr, nullptr}, qt_(StartQt(argc_, argv_)),
      idleLoop_(new TIdleLoop([this](TIdleHint& hint) { return Idle(hint); }, this))
{
    Application = this;
    FitIntoDesktop(GameFonts());
}

TApplication::~TApplication()
{
    delete MainForm;
    delete idleLoop_;
    Application = nullptr;
    delete qt_;
}

void TApplication::Initialize()
{
    QGuiApplication::setDesktopFileName(QCoreApplication::applicationName());
    idleLoop_->Start();
}

void TApplication::Adopt(TForm* form)
{
    MainForm = form;
    OwnBoxesBy(form);
    if (!form->OnCreate)
        return;
    try {
        form->OnCreate(form);
    } catch (const EPlatformError& error) {
        ShowException(error);
    }
}

int TApplication::Run()
{
    QuitOnTerm(this);
    // What the first frame needn't wait for comes right after it: the beep's
    // sound connection, made on its own thread (long before the first game's
    // first beep), and the window icon. (Without a frame, the first beep
    // makes the connection.)
    const auto afterFirstFrame = [] {
        Services().PrepareBeep();
        GiveWindowsTheirIcon(GameIcon());
    };
    if (MainForm) {
        MainForm->show();
        if (MainForm->windowHandle())
            new TAfterFirstFrame(*MainForm, afterFirstFrame);
    } else {
        afterFirstFrame();
    }
    return QApplication::exec();
}

void TApplication::ShowException(const std::exception& error)
{
    // The application's title is Qt's default, the executable's name.
    Services().ShowMessage(QCoreApplication::applicationName(), QString::fromUtf8(error.what()), mtError);
}

void TApplication::Terminate() { QCoreApplication::quit(); }

bool TApplication::Idle()
{
    TIdleHint hint;
    return Idle(hint);
}

bool TApplication::Idle(TIdleHint& hint)
{
    // A nested call, from a modal box the handler opened, has a hint of its
    // own; the outer call's hint is the one its handler gives afterwards.
    const TIdleHint outer = std::exchange(idleHint_, TIdleHint{});
    bool done = true;
    if (OnIdle)
        OnIdle(this, done);
    hint = std::exchange(idleHint_, outer);
    return done;
}

void TApplication::IdleUntil(std::uint32_t reading) { idleHint_ = {TIdleHint::AtReading, reading}; }
void TApplication::IdleUntilEvent() { idleHint_ = {TIdleHint::AtEvent, 0}; }
