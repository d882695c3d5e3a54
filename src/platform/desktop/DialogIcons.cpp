// The message boxes' icons: the desktop theme's freedesktop icons, or shapes drawn at the device's pixel size.
// SPDX-License-Identifier: MIT
#include "Desktop.h"

#include <cmath>

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {

// A theme's icon is used where one of its pictures is at least as large as
// the pixels asked for (or it is scalable, with no fixed sizes): scaled down
// it stays sharp, scaled up it would blur.
bool SharpEnough(const QIcon& icon, int devicePixels)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return !icon.isNull();
    for (const QSize& size : sizes)
        if (size.width() >= devicePixels && size.height() >= devicePixels)
            return true;
    return false;
}

// Shapes on a 32-unit grid.
void DrawShape(QPainter& p, const TDialogIcon& icon)
{
    const QColor fill = QColor::fromRgb(icon.fill);
    const QColor mark = QColor::fromRgb(icon.mark);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    switch (icon.shape) {
    case TIconShape::Triangle: {
        QPainterPath triangle;
        triangle.moveTo(16, 2.5);
        triangle.lineTo(30.5, 28.5);
        triangle.lineTo(1.5, 28.5);
        triangle.closeSubpath();
        p.setPen(QPen(fill.darker(125), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawRoundedRect(QRectF(14.5, 10, 3, 11), 1.5, 1.5);
        p.drawEllipse(QRectF(14.4, 22.6, 3.2, 3.2));
        break;
    }
    case TIconShape::Cross: {
        p.setPen(QPen(fill.darker(125), 1.5));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(QPen(mark, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
        break;
    }
    case TIconShape::Letter: {
        p.setPen(QPen(fill.darker(125), 1.5));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawEllipse(QRectF(14.2, 7.5, 3.6, 3.6));
        p.drawRoundedRect(QRectF(14.5, 13, 3, 12), 1.5, 1.5);
        break;
    }
    }
}

} // namespace

QPixmap DrawnDialogIcon(const TDialogIcon& icon, int side, qreal ratio)
{
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixels / 32.0, pixels / 32.0);
        DrawShape(p, icon);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap DialogIconPixmap(const TDialogIcon& icon, int side, qreal ratio)
{
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon.themeName));
    if (!SharpEnough(themed, static_cast<int>(std::ceil(side * ratio))))
        return DrawnDialogIcon(icon, side, ratio);
    return themed.pixmap(QSize(side, side), ratio);
}
