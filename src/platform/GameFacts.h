// What the desktop room is told of the game: what its window is like, the face its layout names, its icon.
// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <QString>

#include "Desktop.h"

// The game's window is small, and its time bar repaints each time it grows a
// pixel (about every 300 ms), 13 kB of the window's image each time. The
// platform's controls draw it with Qt's painter, into memory: no OpenGL
// anywhere.
inline constexpr TWindowKind kGameWindow{.smallAndRepaintedOften = true, .drawnByTheCpu = true};

// The Windows face the layout (Unit1.ui) names, and the faces that stand in
// for it. Without them fontconfig would fall back to a fixed-width face, or
// to one without Japanese glyphs. Proportional faces first: the layout's
// captions were measured in one.
inline std::vector<TFontStandIns> GameFonts()
{
    return {{QStringLiteral("ＭＳ Ｐゴシック"),
             {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"), QStringLiteral("VL PGothic"),
              QStringLiteral("TakaoPGothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP")}}};
}

// The application icon, the game's resource MAINICON, at its own size and
// the larger ones a desktop asks for: the same pictures as the icon file
// (res/pictures.qrc), each a PNG of its own, which Qt reads without an image
// format plugin; the icon file would need one.
inline TProgramIcon GameIcon() { return {QStringLiteral(":/MAINICON-%1.png"), {32, 48, 64, 128, 256}}; }
