// The look the desktop gives the program: faces in place of those its windows name, the menu-bar style, the window icon, light or dark.
// SPDX-License-Identifier: MIT
#include <optional>
#include <span>
#include <utility>

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QStyleHints>
#include <QtGui/private/qfontdatabase_p.h>
#include <qpa/qplatformfontdatabase.h>

#include "Desktop.h"
#include "MenuBarStyle.h"
#include "Portal.h"

namespace {

// The name the font database files a face under, where `name` is that name
// or another of the face's (fontconfig files a face under its name in the
// user's language, "IPA Pゴシック" under ja_JP); empty if no face has it.
QString InstalledFamily(const QString& name)
{
    const QFontDatabasePrivate* db = QFontDatabasePrivate::ensureFontDatabase();
    for (int i = 0; i < db->count; ++i) {
        if (db->families[i]->matchesFamilyName(name))
            return db->families[i]->name;
    }
    return {};
}

// A face the windows name that isn't installed costs Qt a sort of every
// installed face by fontconfig, for each script its text is set in, before
// Qt tries the substitutes: about 5 million instructions before the first
// frame. Given as another name of the first stand-in that is installed, the
// face is found at once. Qt drops such names if it ever reads the installed
// faces anew; the substitutes hold then as before.
void SubstituteFonts(std::span<const TFontStandIns> fonts)
{
    for (const TFontStandIns& font : fonts) {
        QFont::insertSubstitutions(font.family, font.standIns);
        if (!InstalledFamily(font.family).isEmpty())
            continue;
        for (const QString& standIn : font.standIns) {
            if (const QString installed = InstalledFamily(standIn); !installed.isEmpty()) {
                QPlatformFontDatabase::registerAliasToFontFamily(installed, font.family);
                break;
            }
        }
    }
}

// The program's icon at each of its sizes, each a PNG that Qt reads itself.
// A file handed to QIcon by name is read the long way: Qt first loads every
// image format plugin it has to ask whether it reads that kind, tens of
// milliseconds at start-up.
QIcon ProgramIcon(const TProgramIcon& program)
{
    QIcon icon;
    for (int side : program.sides) {
        QImageReader reader(program.pattern.arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// The portal's color-scheme: 1 prefers dark, 2 light, 0 (or anything else) nothing.
TColorScheme FromPortal(const std::optional<QVariant>& value)
{
    bool number = false;
    const uint scheme = value ? value->toUInt(&number) : 0;
    return !number ? TColorScheme::Unstated
           : scheme == 1 ? TColorScheme::Dark
           : scheme == 2 ? TColorScheme::Light
                         : TColorScheme::Unstated;
}

TColorScheme QtsOwn()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return TColorScheme::Dark;
    case Qt::ColorScheme::Light:
        return TColorScheme::Light;
    default:
        break;
    }
#endif
    return TColorScheme::Unstated;
}

// Qt may know the preference from a platform theme of its own; where it
// says dark, it is. Otherwise the portal's word counts: Qt 6.4 never reads
// it, and a later one's platform theme need not.
TColorScheme Combined(TColorScheme qts, TColorScheme portals)
{
    if (qts == TColorScheme::Dark || portals == TColorScheme::Unstated)
        return qts;
    return portals;
}

// GNOME's dark window colours, in the shape of Qt's own light palette: the
// same roles, the bevels' shades as far from the face, the disabled text
// halfway to it.
QPalette DarkPalette()
{
    const QColor face(0x35, 0x35, 0x35);
    const QColor ink(0xee, 0xee, 0xec);
    const QColor pale(0x91, 0x91, 0x90);
    QPalette p(ink, face, QColor(0x50, 0x50, 0x50), QColor(0x23, 0x23, 0x23), QColor(0x2a, 0x2a, 0x2a), ink,
               Qt::white, QColor(0x2d, 0x2d, 0x2d), face);
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    p.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x62, 0xa0, 0xea));
    p.setColor(QPalette::LinkVisited, QColor(0xc0, 0x61, 0xcb));
    p.setColor(QPalette::ToolTipBase, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::PlaceholderText, pale);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, pale);
    p.setColor(QPalette::Disabled, QPalette::Base, face);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x55, 0x55, 0x55));
    return p;
}

bool darkened = false; // the palette is DarkPalette(), not Qt's
int schemeNews = 0;    // the portal's words on the preference so far: a late answer that a change overtook is passed over

} // namespace

TColorScheme DesktopColorScheme()
{
    if (QtsOwn() == TColorScheme::Dark)
        return TColorScheme::Dark; // no need to ask
    return Combined(QtsOwn(), FromPortal(ReadDesktopSetting(kAppearance, kColorSchemeKey)));
}

void FollowDesktopColorScheme(QObject& context)
{
    const auto follow = [](const QVariant& value) {
        ++schemeNews;
        FollowColorScheme(Combined(QtsOwn(), FromPortal(value)));
    };
    if (QtsOwn() == TColorScheme::Dark) {
        FollowColorScheme(TColorScheme::Dark);
    } else {
        const int asked = schemeNews;
        const std::optional<QVariant> now =
            ReadDesktopSettingOrLater(kAppearance, kColorSchemeKey, &context, [asked, follow](const QVariant& value) {
                if (schemeNews == asked)
                    follow(value);
            });
        FollowColorScheme(Combined(QtsOwn(), FromPortal(now)));
    }
    // The window turns when the desktop does: where Qt knows the preference,
    // it says so; the portal says so to everyone else.
    WatchDesktopSetting(kAppearance, kColorSchemeKey, &context, follow);
}

void FollowColorScheme(TColorScheme scheme)
{
    if (scheme == TColorScheme::Dark) {
        // A desktop whose own palette is dark already (KDE's, from its
        // colour scheme) keeps it.
        if (!darkened && TMenuBarStyle::IsDark(QApplication::palette().color(QPalette::Window)))
            return;
        QApplication::setPalette(DarkPalette());
        darkened = true;
    } else if (std::exchange(darkened, false)) {
        QApplication::setPalette(QPalette()); // no role of its own: Qt's again
    }
}

void FitIntoDesktop(std::span<const TFontStandIns> fonts)
{
    SubstituteFonts(fonts);
    QApplication::setStyle(new TMenuBarStyle);
    FollowDesktopColorScheme(*qApp);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, qApp,
                     [] { FollowColorScheme(DesktopColorScheme()); });
#endif
}

void GiveWindowsTheirIcon(const TProgramIcon& icon)
{
    static bool given = false;
    if (!std::exchange(given, true))
        QApplication::setWindowIcon(ProgramIcon(icon));
}
