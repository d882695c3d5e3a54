// The operations the platform adds to Qt's widgets.
#include "Platform.h"

void TLabel::SetCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    // Grow or shrink to the text; the left edge stays where it is.
    resize(sizeHint().width(), height());
}

void TProgressBar::StepIt()
{
    int next = value() + step_;
    if (next > maximum())
        next = minimum() + (next - maximum());
    setValue(next);
}
