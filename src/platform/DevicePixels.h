// Which device pixels a control covers, at any scale: the one rounding that the controls and the field share.
// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QTransform>

// The device pixels from `logical`'s left and top edges, rounded, to its
// right and bottom edges, rounded the same way, where a painter's device
// transform puts them. Rounded so, rectangles that meet or overlap in the
// layout meet or overlap on the screen, and two that end on the same edge
// end on the same pixel; rounding a position and a size each on its own
// leaves a pixel between them now and then, at a fractional scale.
inline QRect DevicePixels(const QTransform& device, const QRect& logical)
{
    const QRectF exact = device.mapRect(QRectF(logical));
    const QPoint topLeft(qRound(exact.left()), qRound(exact.top()));
    const QPoint bottomRight(qRound(exact.right()), qRound(exact.bottom())); // the first pixel past each edge
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}
