// The image control (TImage) and its picture: "back.bmp" loaded through the picture loader, shown over the field.
// SPDX-License-Identifier: MIT
#include <QFileInfo>
#include <QPainter>

#include "DevicePixels.h"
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
    // Made for the pixels it covers in its window, as paintEvent will find them.
    const qreal ratio = devicePixelRatioF();
    Build(DevicePixels(QTransform::fromScale(ratio, ratio), QRect(mapTo(window(), QPoint()), size())).size());
    update();
}

void TImage::Build(QSize device)
{
    // A stretched picture is made at the device pixels the control covers,
    // so a dense screen shows all of its detail, and its edges fall on the
    // pixels where the targets' do; one shown as it is keeps its own pixels.
    shownRatio_ = devicePixelRatioF();
    const QImage& picture = picture_.image_;
    if (picture.isNull() || size().isEmpty() || device.isEmpty()) {
        shown_ = QImage();
        return;
    }
    const QImage fitted = stretch_ ? picture.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   : picture.copy(QRect(QPoint(), size()).intersected(picture.rect()));
    shown_ = fitted.convertToFormat(fitted.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
}

void TImage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QTransform device = painter.deviceTransform();
    const QRect covered = DevicePixels(device, rect());
    // Moved to a screen of another density, or painted elsewhere than into
    // its window: made again, once.
    if (shownRatio_ != devicePixelRatioF() || (stretch_ && shown_.size() != covered.size()))
        Build(covered.size());
    if (shown_.isNull())
        return;
    if (!stretch_) {
        painter.drawImage(0, 0, shown_);
        return;
    }
    // Pixel for pixel onto the device.
    painter.setWorldTransform(device.inverted());
    painter.drawImage(covered.topLeft(), shown_);
}
