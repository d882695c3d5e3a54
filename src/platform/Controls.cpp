// The operations the platform adds to Qt's widgets.
#include <QKeyEvent>
#include <QPainter>

#include "Fonts.h"
#include "Platform.h"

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
    resize(sizeHint().width(), height());
}

void TLabel::SetFontHeight(int pixels) { SetFontPixelHeight(*this, pixels); }

void TProgressBar::StepIt()
{
    int next = value() + step_;
    if (next > maximum())
        next = minimum() + (next - maximum());
    setValue(next);
}

void TPicture::LoadFromFile(const QString& fileName)
{
    QImage loaded;
    if (!loaded.load(fileName, "BMP"))
        throw EPlatformError(QStringLiteral("%1 can't be loaded as a picture.").arg(fileName).toStdString());
    image_ = std::move(loaded);
    if (changed_)
        changed_();
}

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    picture_.changed_ = [this] { update(); };
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void TImage::paintEvent(QPaintEvent* /*event*/)
{
    if (picture_.Empty())
        return;
    QPainter painter(this);
    if (stretch_)
        painter.drawImage(rect(), picture_.image_);
    else
        painter.drawImage(0, 0, picture_.image_);
}
