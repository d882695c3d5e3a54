// The platform contract: everything the game asks of the system, and nothing more.
// SPDX-License-Identifier: MIT
//
// The game (TForm1) reaches the outside world only through the names declared
// here. Each one is built on Qt in the files beside this header; tests and
// benchmarks swap the outside world for a scripted one through SeamForTests.h.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include "IdleLoop.h"

class QApplication;

using TObject = QObject;

// ---- Clock ---------------------------------------------------------------
// Milliseconds of a monotonic clock, truncated to 32 bits: the reading wraps
// to 0 after 2^32 - 1, so callers compare readings by unsigned difference.
std::uint32_t timeGetTime();

// ---- Random draws --------------------------------------------------------
// One generator for the whole process. Randomize seeds it from the clock;
// Random(n) is uniform over 0 .. n-1 and needs n >= 1.
void Randomize();
int Random(int n);

// ---- Sound ---------------------------------------------------------------
// The desktop's default event sound. Returns at once; the sound plays on.
void Beep();

// ---- Message dialogs -----------------------------------------------------
enum TMsgDlgType { mtWarning, mtError, mtInformation };
enum TMsgDlgBtn { mbOK };

// A modal box centred on the screen with one "OK" button; returns when the
// user has dismissed it. Its title and icon follow the type: "警告" and the
// warning icon, "エラー" and the error icon, "情報" and the information icon,
// from the desktop's icon theme where it has them sharp at the screen's pixel
// density. Once the main window is shown the box belongs to it (the window
// manager keeps it with the game), with a dialog's title bar wide enough for
// its title. The idle handler keeps being called while the box is up.
int MessageDlg(const QString& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> buttons);

// An integer as decimal text.
QString IntToStr(int value);

// ---- Errors --------------------------------------------------------------
// What platform operations throw when they fail; what() is a sentence for the
// user, naming what failed and why.
class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Application ---------------------------------------------------------
// The idle handler: the platform sets Done to true, calls the handler when the
// GUI thread has no event left to handle, and as long as the handler leaves
// Done false calls it again just after timeGetTime's next step, so once per
// millisecond, each call seeing a new reading. The calls go on inside nested
// modal loops such as MessageDlg's. With Done left true, the next call waits
// for the next event. Between calls the thread sleeps.
//
// A handler that leaves Done false may also say when it next has work:
// IdleUntil(reading), called during the call, asks for the next call once
// timeGetTime reads `reading`, or earlier when an event comes (drawing what
// the handler changed doesn't count). The reading is taken as an unsigned
// difference from the clock's, so it survives the wrap; one that the clock
// has already reached or passed makes the next call come at once.
// IdleUntilEvent(), called during the call, says it has nothing to do until
// an event comes: the thread sleeps, as after Done true, for as long as it
// takes, and the next call comes once that event has been handled. Nested
// modal loops call the handler at its hinted readings and sleep on its
// IdleUntilEvent too. Without a hint, Done false keeps the once-a-millisecond
// calls.
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

class TForm;

class TApplication : public QObject {
public:
    // Only the program's name is taken from the command line; the rest is
    // ignored, also what Qt would otherwise read as its own options.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Ties the windows to the desktop entry named after the executable, so
    // the desktop shows the game's icon for them.
    void Initialize();

    // Creates the form; it becomes the main window. The form's OnCreate runs
    // last; an EPlatformError that escapes it is shown in the standard error
    // box and the form stays usable.
    template <class T>
    void CreateForm(T*& form)
    {
        form = new T();
        Adopt(form);
    }

    // Shows the main window and handles events until Terminate is called,
    // the main window is closed or the process is sent SIGTERM.
    int Run();
    // Ends the event loop once the current event has been handled.
    void Terminate();

    // The error box: the message, an error icon, one OK button, the
    // application's title as caption.
    void ShowException(const std::exception& error);

    // One pass of the idle handler; returns what it left in Done, and in
    // `hint` when it asked to be called again.
    bool Idle();
    bool Idle(TIdleHint& hint);
    // For the idle handler, during its call: see TIdleEvent.
    void IdleUntil(std::uint32_t reading);
    void IdleUntilEvent();

    TIdleEvent OnIdle;
    TForm* MainForm = nullptr;

private:
    void Adopt(TForm* form);

    int argc_;
    char* argv_[2];
    QApplication* qt_;
    TIdleLoop* idleLoop_;
    TIdleHint idleHint_; // the hint of the call under way
};

extern TApplication* Application;

// ---- Forms ---------------------------------------------------------------
// A top-level window. OnCreate runs once, after the window has been built and
// before it is first shown.
//
// The window's size follows its client area (the central widget) and its menu
// bar, and the user can't change it; it keeps the usual title-bar buttons
// (where it draws its own title bar, all but maximise). It
// is centred on its screen when first shown, where the display server lets a
// client place its windows. Color is the palette role that fills the window;
// fontHeight is the window font's character height in pixels; activeControl
// names the control that has the focus when the window first opens.
class TForm : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QPalette::ColorRole color READ Color WRITE SetColor)
    Q_PROPERTY(int fontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(QString activeControl MEMBER activeControl_)
public:
    explicit TForm(QWidget* parent = nullptr);
    std::function<void(TObject* Sender)> OnCreate;

    QPalette::ColorRole Color() const { return backgroundRole(); }
    void SetColor(QPalette::ColorRole role);
    int FontHeight() const { return font().pixelSize(); }
    void SetFontHeight(int pixels);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString activeControl_;
    bool placed_ = false;
};

// ---- Controls ------------------------------------------------------------
// The controls the layout data (Unit1.ui) builds. Each is the Qt widget with
// the few operations the game relies on added. Controls never move or resize
// but for the label's automatic width.

// A push button. Up or down is the button's own hidden flag: Visible() reads
// it, setVisible() sets it. (isVisible() would also read false while the
// window itself is not shown.) Space or Enter clicks the focused button;
// a hidden button holds no focus, so the keyboard can't press it.
// At any scale, fractional too, a button covers every device pixel from
// its left and top edges, rounded, to its right and bottom edges, rounded
// the same way, corners included: buttons that overlap or meet leave no
// pixel between them, and one that ends where the field ends ends on the
// same pixel.
class TButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    bool Visible() const { return !isHidden(); }
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A one-line label whose width follows its text; its left edge stays put.
// fontHeight is its own font's character height in pixels.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int fontHeight READ FontHeight WRITE SetFontHeight)
public:
    using QLabel::QLabel;
    void SetCaption(const QString& caption);
    int FontHeight() const { return font().pixelSize(); }
    void SetFontHeight(int pixels);

private:
    int FittingWidth() const;
};

// A bar that StepIt advances by Step; a step past the maximum starts it over
// from the minimum, keeping the overshoot.
class TProgressBar : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(int step READ Step WRITE SetStep)
public:
    using QProgressBar::QProgressBar;
    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }
    void StepIt();
    // Empty while the text isn't shown: the bar builds it on every value
    // change otherwise, only to find that nothing needs it.
    QString text() const override;

private:
    int step_ = 1;
};

// A picture that a TImage shows. LoadFromFile reads a file whose extension
// names its format (".bmp", a Windows bitmap, is the one there is); when the
// file can't be used it throws EPlatformError, naming the file and the reason,
// and leaves the picture as it was. The picture is held as decoded: with a
// colour table for up to 8 bits a pixel, else at 32 bits.
class TPicture {
public:
    void LoadFromFile(const QString& fileName);
    const QImage& Image() const { return image_; }
    bool Empty() const { return image_.isNull(); }

private:
    friend class TImage;
    QImage image_;
    std::function<void()> changed_;
};

// Shows its picture; with Stretch the picture fills the whole control, at the
// screen's device pixels: every device pixel that a button ending on the
// same edge covers. What it shows is made once, when the picture, the size,
// Stretch or the screen's pixel density change, so a repaint (under every
// target that pops up or goes down) only copies pixels.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool stretch READ Stretch WRITE SetStretch)
public:
    explicit TImage(QWidget* parent = nullptr);
    TPicture* Picture() { return &picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Prepare(); // Build, then repaint
    void Build(QSize device); // at that many device pixels, where stretched

    TPicture picture_;
    bool stretch_ = false;
    QImage shown_;          // the picture as it appears, at 32 bits a pixel
    qreal shownRatio_ = 0;  // the device pixel ratio it was made for
};

// A menu command; Enabled is QAction's own.
using TMenuItem = QAction;

// The layout data's pixmap function: the picture of a resource it names,
// such as a menu glyph, as the file holds it. A bitmap (".bmp") is read by
// the program's own decoder, as the background is; a null pixmap, when the
// resource isn't one that the decoder reads.
QPixmap LayoutPixmap(const char* resource);
