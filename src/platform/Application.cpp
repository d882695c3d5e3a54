// The application object: Qt's application, the idle pump and the main window.
#include <optional>
#include <utility>

#include <QApplication>
#include <QIcon>

#include "Fonts.h"
#include "IdleLoop.h"
#include "MenuBarStyle.h"
#include "Platform.h"
#include "QtSettings.h"
#include "System.h"

TApplication* Application = nullptr;

namespace {

// The application icon, the program's resource MAINICON: the icon file and
// the larger sizes a desktop asks for.
QIcon MainIcon()
{
    QIcon icon(QStringLiteral(":/MAINICON.ico"));
    for (int side : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/MAINICON-%1.png").arg(side));
    return icon;
}

QApplication* StartQt(int& argc, char** argv)
{
    PrepareQtPlatform();
    return new QApplication(argc, argv);
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : argc_(argc > 0 ? 1 : 0), argv_{argc > 0 ? argv[0] : nullptr, nullptr}, qt_(StartQt(argc_, argv_)),
      idleLoop_(new TIdleLoop([this](std::optional<std::uint32_t>& until) { return Idle(until); }, this))
{
    Application = this;
    // The pictures live in the game library; a static library's resources
    // have to be asked for.
    Q_INIT_RESOURCE(pictures);
    SubstituteFonts();
    QApplication::setStyle(new TMenuBarStyle);
    QApplication::setWindowIcon(MainIcon());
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
    PrepareBeep(); // on the beep's own thread, while the window comes up
    if (MainForm)
        MainForm->show();
    return QApplication::exec();
}

void TApplication::ShowException(const std::exception& error)
{
    // The application's title is Qt's default, the executable's name.
    ShowMessageBox(QCoreApplication::applicationName(), QString::fromUtf8(error.what()), mtError);
}

void TApplication::Terminate() { QCoreApplication::quit(); }

bool TApplication::Idle()
{
    std::optional<std::uint32_t> until;
    return Idle(until);
}

bool TApplication::Idle(std::optional<std::uint32_t>& until)
{
    // A nested call, from a modal box the handler opened, has a hint of its
    // own; the outer call's hint is the one its handler gives afterwards.
    const std::optional<std::uint32_t> outer = std::exchange(idleUntil_, std::nullopt);
    bool done = true;
    if (OnIdle)
        OnIdle(this, done);
    until = std::exchange(idleUntil_, outer);
    return done;
}

void TApplication::IdleUntil(std::uint32_t reading) { idleUntil_ = reading; }
