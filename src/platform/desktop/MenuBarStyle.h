// The style that draws a menu-bar command with its glyph and its caption side by side.
// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// Qt's styles draw only the icon of a menu-bar item that has one. This one
// draws the 16 x 16 glyph, its bottom-left pixel's colour left transparent,
// and the caption beside it. On a dark bar the glyph's outline, its darkest
// colour, is drawn in its lightest, so that its shape still shows. A disabled
// item greys only its caption; the glyph stays in full colour. At a device
// pixel ratio above 1 the glyph's pixels are enlarged as they are, without
// smoothing. The icon of a menu bar's extension button, which shows only
// where the bar's commands don't fit, is the base style's, made once it is
// first drawn. Everything else is the base style's.
class TMenuBarStyle : public QProxyStyle {
public:
    static constexpr int kGlyphSide = 16;
    static constexpr int kGlyphGap = 3; // between the glyph and the caption

    // Whether something filled with that colour is dark: light ink goes on it.
    static bool IsDark(const QColor& fill) { return fill.lightness() < 128; }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
};
