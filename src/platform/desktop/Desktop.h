// Fitting the program into the desktop: Qt's settings, the look, the desktop's own settings, title bars where the compositor draws none, the boxes' icons.
// SPDX-License-Identifier: MIT
//
// Everything here changes for reasons outside the game: a new compositor, a
// new Qt release, a font or an icon theme that isn't installed. It knows Qt
// and the system, and nothing of the game or of the platform it serves: what
// it needs to know of the program (what its windows are like, the faces they
// name, its icon) the caller tells it.
//
// The order of calls: PrepareQtPlatform() once, before the application
// object exists; FitIntoDesktop() once, after it exists and before any
// window; GiveWindowsTheirIcon() once the first window is drawn, or before a
// box that comes first; then, for each top-level window before it is first shown, its title
// bar where WindowsDrawTheirTitleBars() says so; the boxes' icons whenever a
// box is made, and the mark of a box with a parent before it is first shown.
//
// What only tests call, to set what the room would find out for itself or to
// look at what it has made, is in DesktopForTests.h.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QtCore/qnamespace.h>
#include <QtGlobal>

class QObject;
class QWidget;

// ---- Before Qt starts ------------------------------------------------------

// Who draws a Wayland compositor's windows' title bars.
enum class TFrames {
    Compositor, // it offers to draw them (xdg-decoration)
    Client,     // it leaves them to each program, as GNOME's does
    Unknown,    // no compositor answered, or we may not ask
};

// Makes a connection of its own to the compositor that WAYLAND_DISPLAY names,
// reads the interfaces it offers, and closes it again. A compositor handing
// the program a ready connection (WAYLAND_SOCKET) hands over only one, and
// that is Qt's: then nothing is asked, and the answer is Unknown.
TFrames AskCompositorForFrames();

// What the program's windows are like, as far as Qt's settings go.
struct TWindowKind {
    // Small, with a part of them repainted several times a second: what each
    // repaint wakes, beyond the painting itself, counts.
    bool smallAndRepaintedOften = false;
    // Drawn with the CPU alone, into memory: no OpenGL of their own.
    bool drawnByTheCpu = false;
};

// An environment variable that Qt reads as it starts, and the value the
// program wants there where the user has set nothing.
struct TQtSetting {
    const char* name;
    const char* value;
    // Whether it is wanted, for windows of that kind and with the compositor's answer.
    bool (*wanted)(const TWindowKind& windows, TFrames frames);
};

// The settings, each with its reason in QtSettings.cpp.
std::span<const TQtSetting> QtSettings();

// Sets each wanted setting that isn't in the environment at all; one that is,
// even empty, stays as the user has it.
void ApplyQtSettings(const TWindowKind& windows, TFrames frames);

// Called once before the application object is made, with what the
// program's windows are like. Where Qt may take Wayland, the compositor is
// asked whether it draws title bars; then the settings above are applied.
// Kept off stderr: Qt's note that the buffer integration is missing, where
// the program named it; the warning category of Qt's text-input code,
// qt.qpa.wayland.textinput; and the accessibility bridge's notes of a screen
// reader's calls that Qt doesn't answer. Every other message is shown as
// before.
void PrepareQtPlatform(const TWindowKind& windows);

// ---- Once Qt has started -------------------------------------------------

// A face that the program's windows name, and the installed faces that stand
// in for it, best first.
struct TFontStandIns {
    QString family;
    QStringList standIns;
};

// The faces that stand in for those the program's windows name, the style
// that draws a menu-bar command's glyph beside its caption, and light or dark
// as the desktop prefers.
void FitIntoDesktop(std::span<const TFontStandIns> fonts);

// The program's icon: a PNG among the program's resources for each side,
// named by `pattern` with the side in place of %1 (":/icon-%1.png").
struct TProgramIcon {
    QString pattern;
    std::vector<int> sides;
};

// The program's icon, for every window from now on and those already there;
// again, it does nothing. Its larger pictures take a few milliseconds to
// read and to hand to the window system, which the first frame needn't wait
// for: the desktop shows the icon a moment later.
void GiveWindowsTheirIcon(const TProgramIcon& icon);

// ---- The desktop's settings ---------------------------------------------

// How long a read of one setting may hold the program up: the portal answers
// in a few milliseconds where it runs, and the bus at once where none does.
inline constexpr int kDesktopSettingTimeoutMs = 200;

// One setting of the desktop's, read through the settings portal
// (org.freedesktop.portal.Settings on the session bus) by its namespace and
// key: ("org.freedesktop.appearance", "color-scheme"), a uint (1 dark, 2
// light, 0 no preference), or ("org.gnome.desktop.wm.preferences",
// "button-layout"), a string. The value is the portal's own, out of the
// variants around it: a number or a string as such, a list or a dictionary as
// a QDBusArgument. nullopt where there is no session bus, no portal, no such
// setting, or no answer within kDesktopSettingTimeoutMs; and at once while
// an earlier read that ran out is still without its answer (the portal is
// starting, and the start has waited for it once already). It asks with
// ReadOne, and with Read where the portal is older than that. No bus is ever
// started for it, and nothing is written to stderr. Call it from the GUI
// thread once the application object exists.
std::optional<QVariant> ReadDesktopSetting(const QString& ns, const QString& key);

// From now on, `changed` is called with the setting's new value, unwrapped as
// above, whenever the portal says it has changed, for as long as `context`
// lives. False where there is no bus to listen on.
bool WatchDesktopSetting(const QString& ns, const QString& key, QObject* context,
                         std::function<void(const QVariant&)> changed);

// ---- Light or dark ------------------------------------------------------

enum class TColorScheme { Unstated, Light, Dark };

// The desktop's preference: dark where Qt has learnt so from its platform
// theme (Qt 6.5 and later); else the settings portal's color-scheme; else
// what Qt says.
TColorScheme DesktopColorScheme();

// Where the desktop prefers dark and Qt's palette is light, the application
// takes a dark palette of GNOME's colours: the window, whose colour the
// layout names by its role, its title bar, the boxes. Otherwise Qt's palette
// stays, or comes back.
void FollowColorScheme(TColorScheme scheme);

// Follows the desktop's preference that way while `context` lives: as
// DesktopColorScheme() says now; as the portal's answer says when it comes
// too late to wait for, unless a change has come first; and at each change
// the portal tells of. FitIntoDesktop() does this for the application.
void FollowDesktopColorScheme(QObject& context);

// ---- Title bars ----------------------------------------------------------

// Whether the program's windows draw their own title bars, as they must on
// Wayland where the compositor draws none.
bool WindowsDrawTheirTitleBars();

struct TTitleButtons {
    bool minimise = false;
    bool maximise = false;
    bool close = false;
    friend bool operator==(const TTitleButtons&, const TTitleButtons&) = default;
};

// The buttons a window can use: those its flags ask for, and maximise only
// where the window can change its size.
TTitleButtons TitleButtonsFor(Qt::WindowFlags flags, bool resizable);

enum class TTitleButton { Minimise, Maximise, Close };

// Where the desktop puts a title bar's buttons: those at its left end and
// those at its right end, each side from left to right.
struct TButtonLayout {
    std::vector<TTitleButton> left;
    std::vector<TTitleButton> right;
    friend bool operator==(const TButtonLayout&, const TButtonLayout&) = default;
};

// GNOME's setting for it (org.gnome.desktop.wm.preferences button-layout):
// comma-separated names, those before the colon at the left end, those after
// it at the right end ("appmenu:close", "close,minimize:"). Names of what
// this bar doesn't draw (appmenu, menu, icon, spacer) and names it doesn't
// know are passed over, and so is a button named twice after its first place.
// Without a colon, every name is at the left end.
TButtonLayout ParseButtonLayout(QStringView setting);

// The layout the title bars follow: the desktop's setting, read through the
// settings portal, else GNOME's default, the close button alone at the
// right end.
TButtonLayout DesktopButtonLayout();

// A font as GNOME's settings name one, in Pango's words: the families, then
// style words, then the size in points ("Cantarell Bold 11", "Noto Sans,
// Sans Italic 10.5"), or in pixels with "px" after it. Nullopt for a name
// without a family.
std::optional<QFont> ParseDesktopFont(QStringView name);

// The title bars' font: the desktop's font for window titles
// (org.gnome.desktop.wm.preferences titlebar-font), else its interface font
// in bold (org.gnome.desktop.interface font-name), else the application's
// font in bold.
QFont DesktopTitleFont();

// Where the bar draws what, for a bar of that size with those of the buttons
// it shows in that layout, and a title `titleWidth` wide: the buttons at the
// ends the layout names; the title's room centred over the whole bar where
// the title fits there, else the title moved towards the end with more room,
// as little as it takes, and cut only where it fits nowhere between the
// buttons. A button it doesn't show has an empty rectangle.
struct TTitleBarLayout {
    QRect title;
    QRect minimise;
    QRect maximise;
    QRect close;
};
TTitleBarLayout LayOutTitleBar(QSize bar, TTitleButtons buttons, const TButtonLayout& layout, int titleWidth = 0);

// Gives a top-level window, before it is first shown, a title bar of its own:
// the window loses the compositor's (or Qt's) frame and grows by the bar's
// height, above its menu bar and contents. The bar looks as GNOME's own
// windows' plain title bars do: as high, in the desktop's title font, with
// rounded top corners (the window's corners are see-through there). It shows
// the window's title and its buttons as the desktop lays them out, and
// follows the layout and the font when the desktop changes them. A drag on
// it moves the window, as the compositor does it; a right click opens the
// compositor's window menu. Its sizes are in the window's own units, so they
// follow QT_SCALE_FACTOR.
void AddTitleBar(QWidget& window);

// ---- The boxes ------------------------------------------------------------

// For a box with a parent, before it is first shown. Where the compositor
// learns that a box is modal only through GNOME's own protocol (gtk_shell1,
// without xdg_wm_dialog_v1, as on mutter 43), it is told so as the box
// first shows: it then centres the box over its parent, and a click on the
// parent leaves the keyboard with the box. Anywhere else nothing is done.
void MarkModalForTheCompositor(QWidget& box);

// ---- The boxes' icons ----------------------------------------------------

enum class TIconShape { Triangle, Cross, Letter }; // warning, error, information

// A box's icon: its freedesktop name in the icon theme, and how it is drawn
// where the theme lacks it.
struct TDialogIcon {
    const char* themeName;
    TIconShape shape;
    QRgb fill;
    QRgb mark;
};

// The icon `side` logical pixels square at `ratio` device pixels a logical
// one: from the desktop's icon theme where it has the icon at least that
// sharp, else drawn at exactly that size.
QPixmap DialogIconPixmap(const TDialogIcon& icon, int side, qreal ratio);

// The same icon, always drawn here.
QPixmap DrawnDialogIcon(const TDialogIcon& icon, int side, qreal ratio);
