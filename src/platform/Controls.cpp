// The operations the platform adds to Qt's widgets.
// SPDX-License-Identifier: MIT
#include <QKeyEvent>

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
