// The picture control and its picture: loading "back.bmp" and showing it over the field.
#include <QFileInfo>
#include <QPainter>

#include "BitmapDecoder.h"
#include "BmpCheck.h"
#include "Platform.h"
#include "PictureFile.h"

namespace {

// A file this long holds any picture we agree to decode: at most 4 bytes a
// pixel with each row's padding, plus room for headers, colour table and a
// colour profile after the pixels.
constexpr qint64 kMaxPictureFileBytes = 4 * static_cast<qint64>(kMaxBitmapPixels) + 1024 * 1024;

// The formats a file name's extension selects.
struct TFormat {
    const char* extension;
    TDecodedBitmap (*decode)(QByteArray bytes);
};
constexpr TFormat kFormats[] = {
    {"bmp", DecodeBitmap},
};

const TFormat* FormatOf(const QString& suffix)
{
    for (const TFormat& format : kFormats)
        if (suffix.compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

std::string UnknownFormat(const QString& suffix)
{
    const std::string known = "only Windows bitmaps (.bmp) can be loaded";
    if (suffix.isEmpty())
        return "its name has no extension to tell what kind of picture it is, and " + known;
    return "pictures of the kind \"." + suffix.toStdString() + "\" can't be loaded, " + known;
}

// The picture in `fileName`, or why it can't be had.
TDecodedBitmap Load(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    const TFormat* format = FormatOf(suffix);
    if (!format)
        return {{}, UnknownFormat(suffix)};
    TFileBytes file = ReadRegularFile(fileName, kMaxPictureFileBytes);
    if (!file.problem.empty())
        return {{}, file.problem};
    return format->decode(std::move(file.bytes));
}

} // namespace

void TPicture::LoadFromFile(const QString& fileName)
{
    TDecodedBitmap loaded = Load(fileName);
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
