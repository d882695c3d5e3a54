// The look the desktop gives the program: fonts in place of the layout's Windows font, the menu-bar style, the icon.
// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QFont>
#include <QIcon>

#include "Desktop.h"
#include "MenuBarStyle.h"

namespace {

void SubstituteFonts()
{
    // Without these fontconfig would fall back to a fixed-width face, or to
    // one without Japanese glyphs. Proportional faces first: the layout's
    // captions were measured in one.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP")});
}

// The application icon, the program's resource MAINICON: the icon file and
// the larger sizes a desktop asks for.
QIcon MainIcon()
{
    QIcon icon(QStringLiteral(":/MAINICON.ico"));
    for (int side : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/MAINICON-%1.png").arg(side));
    return icon;
}

} // namespace

void FitIntoDesktop()
{
    SubstituteFonts();
    QApplication::setStyle(new TMenuBarStyle);
    QApplication::setWindowIcon(MainIcon());
}
