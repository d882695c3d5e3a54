// The picture control and its picture: loading "back.bmp" and showing it over the field.
// SPDX-License-Identifier: MIT
#include <QFileInfo>
#include <QPainter>

#include "Platform.h"
#include "LoadPicture.h"

void TPicture::LoadFromFile(const QString& fileName)
{
    TLoadedPicture loaded = LoadPicture(fileName);
    if (!loaded.problem.empty())
        throw EPlatformError(QStringLiteral("Can't load the picture \"%1\": %2.")
                                 .arg(QFileInfo(fileName).absoluteFilePath(), QString::fromStdString(loaded.problem))
                                 .toStdString());
    image_ = std::move(loaded.image);
    if (changed_)
        changed_();
}

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    picture_.changed_ = [this] { Prepare(); };
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    Prepare();
}

void TImage::resizeEvent(QResizeEvent* /*event*/) { Prepare(); }

void TImage::Prepare()
{
    Build();
    update();
}

void TImage::Build()
{
    // A stretched picture is made at the device's pixels, so a dense screen
    // shows all of its detail; one shown as it is keeps its own pixels.
    const qreal ratio = devicePixelRatioF();
    shownRatio_ = ratio;
    const QImage& picture = picture_.image_;
    if (picture.isNull() || size().isEmpty()) {
        shown_ = QImage();
        return;
    }
    const QImage fitted =
        stretch_ ? picture.scaled((QSizeF(size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                 : picture.copy(QRect(QPoint(), size()).intersected(picture.rect()));
    shown_ = fitted.convertToFormat(fitted.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    if (stretch_)
        shown_.setDevicePixelRatio(ratio);
}

void TImage::paintEvent(QPaintEvent* /*event*/)
{
    // Moved to a screen of another density: made again, once.
    if (shownRatio_ != devicePixelRatioF())
        Build();
    if (shown_.isNull())
        return;
    QPainter(this).drawImage(0, 0, shown_);
}
