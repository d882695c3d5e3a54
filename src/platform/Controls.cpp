// The operations the platform adds to Qt's widgets.
// SPDX-License-Identifier: MIT
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "DevicePixels.h"
#include "Platform.h"

namespace {

// Gives `widget` its font at a character height of `pixels`, keeping the face.
void SetFontPixelHeight(QWidget& widget, int pixels)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}

} // namespace

void TForm::SetFontHeight(int pixels) { SetFontPixelHeight(*this, pixels); }

void TButton::setVisible(bool visible)
{
    QPushButton::setVisible(visible);
    // Qt hands the focus on to the next button that is up; with none up it
    // leaves it here, where Space would still press the hidden button.
    if (!visible && window()->focusWidget() == this)
        clearFocus();
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    // Qt leaves Enter to a dialog's default button; here it clicks the
    // focused button, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    // At a fractional scale the button's edges fall inside device pixels,
    // and the style fills only the pixels whose centres it covers: a button
    // would end half a pixel short of where its neighbour, or the field
    // under it, begins, and the background would show through a line of
    // pixels. Stretched by less than a pixel, it covers its whole share.
    const QTransform device = painter.deviceTransform();
    const QRect covered = DevicePixels(device, rect());
    if (covered.isEmpty())
        return;
    const QTransform onto(qreal(covered.width()) / width(), 0, 0, qreal(covered.height()) / height(), covered.left(),
                          covered.top());
    painter.setTransform(onto * device.inverted());
    // The style rounds the corners, where the field would show through
    // between four buttons: they are filled in the colour of a frame.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void TLabel::SetCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    // Grow or shrink to the text; the left edge stays where it is.
    resize(FittingWidth(), height());
}

int TLabel::FittingWidth() const
{
    // The width sizeHint() would give, from one layout of the text instead of
    // the several that sizeHint() makes.
    const int flags = alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const int text = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, height()), flags, this->text()).width();
    const QMargins frame = contentsMargins();
    return text + 2 * margin() + frame.left() + frame.right();
}

void TLabel::SetFontHeight(int pixels) { SetFontPixelHeight(*this, pixels); }

QString TProgressBar::text() const { return isTextVisible() ? QProgressBar::text() : QString(); }

void TProgressBar::StepIt()
{
    int next = value() + step_;
    if (next > maximum())
        next = minimum() + (next - maximum());
    setValue(next);
}
