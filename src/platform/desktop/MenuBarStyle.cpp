// Menu-bar commands drawn as glyph and caption.
// SPDX-License-Identifier: MIT
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>

#include "DeferredIcon.h"
#include "MenuBarStyle.h"

namespace {

constexpr QSize kGlyphSize(TMenuBarStyle::kGlyphSide, TMenuBarStyle::kGlyphSide);

const QStyleOptionMenuItem* WithGlyphAndCaption(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item && !item->icon.isNull() && !item->text.isEmpty() ? item : nullptr;
}

// The glyph at its own size, with the colour of its bottom-left pixel cut
// out; for a dark ground, its darkest colour (by the eye's measure) turned
// into its lightest.
QPixmap Glyph(const QIcon& icon, bool darkGround)
{
    QImage glyph = icon.pixmap(kGlyphSize, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = glyph.pixel(0, glyph.height() - 1);
    QRgb darkest = background;
    QRgb lightest = background;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb pixel = glyph.pixel(x, y);
            if (pixel == background)
                continue;
            if (darkest == background || qGray(pixel) < qGray(darkest))
                darkest = pixel;
            if (lightest == background || qGray(pixel) > qGray(lightest))
                lightest = pixel;
        }
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb pixel = glyph.pixel(x, y);
            if (pixel == background)
                glyph.setPixel(x, y, qRgba(0, 0, 0, 0));
            else if (darkGround && pixel == darkest)
                glyph.setPixel(x, y, lightest);
        }
    return QPixmap::fromImage(glyph);
}

int TextFlags(const QStyle& style, const QStyleOption& option, const QWidget* widget)
{
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (!style.styleHint(QStyle::SH_UnderlineShortcut, &option, widget))
        flags |= Qt::TextHideMnemonic;
    return flags;
}

} // namespace

QSize TMenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                      const QWidget* widget) const
{
    const QStyleOptionMenuItem* item = type == CT_MenuBarItem ? WithGlyphAndCaption(option) : nullptr;
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const QSize caption = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    const QSize both(kGlyphSide + kGlyphGap + caption.width(), qMax(kGlyphSide, caption.height()));
    return QProxyStyle::sizeFromContents(type, option, both, widget);
}

void TMenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const QStyleOptionMenuItem* item = element == CE_MenuBarItem ? WithGlyphAndCaption(option) : nullptr;
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }

    // The base style draws the item's ground and its highlight; with neither
    // text nor icon it draws nothing on them.
    QStyleOptionMenuItem ground = *item;
    ground.text.clear();
    ground.icon = QIcon();
    QProxyStyle::drawControl(element, &ground, painter, widget);

    const int captionWidth = item->fontMetrics.size(Qt::TextShowMnemonic, item->text).width();
    const int width = kGlyphSide + kGlyphGap + captionWidth;
    const QRect& r = item->rect;
    const QPoint glyphAt(r.x() + (r.width() - width) / 2, r.y() + (r.height() - kGlyphSide) / 2);

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawPixmap(QRect(glyphAt, kGlyphSize), Glyph(item->icon, IsDark(item->palette.color(QPalette::Window))));
    painter->restore();

    const bool enabled = item->state & State_Enabled;
    const bool pressed = (item->state & State_Selected) && (item->state & State_Sunken);
    const QRect captionRect(glyphAt.x() + kGlyphSide + kGlyphGap, r.y(), captionWidth, r.height());
    proxy()->drawItemText(painter, captionRect, TextFlags(*proxy(), *item, widget), item->palette, enabled,
                          item->text, pressed && enabled ? QPalette::HighlightedText : QPalette::ButtonText);
}

QIcon TMenuBarStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Qt gives every menu bar that button, hidden, as the bar is made. The
    // base style reads the icon's files the long way, loading every image
    // format plugin Qt has to ask whether it reads them: millions of
    // instructions before the window's first frame, for a button that the
    // game's window, wide enough for its two commands, never shows.
    if (icon != SP_ToolBarHorizontalExtensionButton || option)
        return QProxyStyle::standardIcon(icon, option, widget);
    return DeferredIcon([base = QPointer<QStyle>(baseStyle()), widget = QPointer<const QWidget>(widget)] {
        return base ? base->standardIcon(SP_ToolBarHorizontalExtensionButton, nullptr, widget) : QIcon();
    });
}
