// The modal message boxes: owned by the game's window once it is up, centred on the screen.
// SPDX-License-Identifier: MIT
#include <iterator>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWindow>

#include "Desktop.h"
#include "Dialogs.h"
#include "GameFacts.h"
#include "Seam.h"

namespace {

// How a box of each type looks, by TMsgDlgType.
struct TLook {
    const char* title;
    QMessageBox::Icon kind; // what the box tells assistive tools it is
    TDialogIcon icon;
};

constexpr TLook kLooks[] = {
    {"警告", QMessageBox::Warning, {"dialog-warning", TIconShape::Triangle, qRgb(0xf5, 0xc2, 0x11), qRgb(0x2e, 0x34, 0x36)}},
    {"エラー", QMessageBox::Critical, {"dialog-error", TIconShape::Cross, qRgb(0xd0, 0x21, 0x1b), qRgb(0xff, 0xff, 0xff)}},
    {"情報", QMessageBox::Information, {"dialog-information", TIconShape::Letter, qRgb(0x2a, 0x76, 0xc6), qRgb(0xff, 0xff, 0xff)}},
};
static_assert(std::size(kLooks) == mtInformation + 1, "a look for each TMsgDlgType");

// A dialog's title bar: its title and a close button, no minimise or maximise.
constexpr Qt::WindowFlags kDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Where the toolkit draws the title bar itself, the title sits between the
// window icon and up to three buttons, with margins. Room for those beside
// the title's own width:
constexpr int kTitleBarReserve = 160;
// and the title's size there, which doesn't follow the application's font.
constexpr int kTitleBarFontPixels = 14;

// The window that owns the boxes once it is on screen; before, boxes have no owner.
QPointer<QWidget> owner;

QWidget* Owner() { return owner && owner->isVisible() ? owner.data() : nullptr; }

class TMessageBox : public QMessageBox {
public:
    TMessageBox(const TLook& look, const QString& caption, const QString& text, QWidget* owner)
        : QMessageBox(look.kind, caption, text, QMessageBox::Ok, owner, owner ? kDialogFrame : Qt::Dialog)
    {
        const qreal ratio = owner ? owner->devicePixelRatioF() : qApp->devicePixelRatio();
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        ShowIcon(DialogIconPixmap(look.icon, side, ratio));
        QFont titleFont = font();
        titleFont.setPixelSize(kTitleBarFontPixels);
        const int titleWidth = std::max(QFontMetrics(titleFont).horizontalAdvance(caption),
                                        fontMetrics().horizontalAdvance(caption));
        // The box sizes itself to its layout, so the room goes in there, under
        // everything else.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addItem(new QSpacerItem(titleWidth + kTitleBarReserve, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        if (owner) {
            MarkModalForTheCompositor(*this);
            AnswerTheOwnersKeys();
        }
        if (WindowsDrawTheirTitleBars())
            AddTitleBar(*this);
    }

private:
    // A window manager on X11 keeps the keyboard with the box while it is up.
    // A Wayland compositor that isn't told the box is modal (kwin 5.27: Qt 6.4
    // has no way to tell it, and kwin knows no other) hands the keyboard to
    // the game's window when the player clicks it, and Qt drops keys sent to a
    // window a modal box blocks. So while another window of the game has the
    // keyboard, the keys that answer the box answer it from there too. (Its
    // own keys it handles itself.)
    void AnswerTheOwnersKeys()
    {
        QAbstractButton* ok = button(QMessageBox::Ok);
        for (const int key : kAnsweringKeys) {
            auto* shortcut = new QShortcut(QKeySequence(key), this);
            shortcut->setContext(Qt::ApplicationShortcut);
            shortcut->setEnabled(false);
            connect(shortcut, &QShortcut::activated, ok, &QAbstractButton::click);
            connect(qApp, &QGuiApplication::focusWindowChanged, shortcut, [this, shortcut](QWindow* focus) {
                shortcut->setEnabled(focus && focus != windowHandle());
            });
        }
    }

    static constexpr int kAnsweringKeys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape};

    // The box keeps its kind, which assistive tools are told; only the
    // picture is replaced.
    void ShowIcon(const QPixmap& pixmap)
    {
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            label->setPixmap(pixmap);
        else
            setIconPixmap(pixmap);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // gives the box its final size
        if (parentWidget())
            Centre();
    }

private:
    // Placed before the box is mapped, so that the window manager finds it
    // placed and leaves it there. The box has no frame yet; the same window
    // manager draws it the owner's.
    void Centre()
    {
        const QWidget* owner = parentWidget()->window();
        const QMargins frame = FrameOf(owner);
        QRect placed = QRect(QPoint(), size()).marginsAdded(frame);
        placed.moveCenter(owner->screen()->geometry().center());
        setGeometry(placed.marginsRemoved(frame));
    }

    // A window's frame as the window manager drew it, asked of the window
    // system: the widget's own copy is taken when the window is first shown,
    // and may be from before the window manager framed it. A frame not known
    // yet counts as none.
    static QMargins FrameOf(const QWidget* window)
    {
        const QWindow* handle = window->windowHandle();
        const QMargins frame = handle ? handle->frameMargins() : QMargins();
        const bool known = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
        return known ? frame : QMargins();
    }
};

} // namespace

void OwnBoxesBy(QWidget* window) { owner = window; }
QWidget* BoxOwner() { return owner; }

int MessageDlg(const QString& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> /*buttons*/)
{
    // OK is the only button there is, so it is also the answer.
    Services().ShowMessage(QString::fromUtf8(kLooks[type].title), text, type);
    return mbOK;
}

QString IntToStr(int value) { return QString::number(value); }

void TSystemServices::ShowMessage(const QString& caption, const QString& text, TMsgDlgType type)
{
    // Before the game's window is up (the start-up error box) the box stands
    // alone, centred on the screen by Qt, and is the first to carry the icon.
    GiveWindowsTheirIcon(GameIcon());
    TMessageBox box(kLooks[type], caption, text, Owner());
    box.exec();
}
