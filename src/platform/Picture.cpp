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

constexpr const char* kBitmapExtension = "bmp";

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
    // The extension picks the format, and there is one.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String(kBitmapExtension), Qt::CaseInsensitive) != 0)
        return {{}, UnknownFormat(suffix)};

    const TRegularFile file(fileName, kMaxPictureFileBytes);
    if (!file.Problem().empty())
        return {{}, file.Problem()};
    // The headers first: a file too short for what they promise, or a
    // picture too large, costs no more than reading them.
    QByteArray bytes;
    std::string problem = file.ReadStart(std::min<qint64>(file.Size(), kBmpHeadBytes), bytes);
    if (problem.empty())
        problem = CheckBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()), static_cast<std::uint64_t>(file.Size()))
                      .problem;
    if (problem.empty() && bytes.size() < file.Size())
        problem = file.ReadStart(file.Size(), bytes);
    if (!problem.empty())
        return {{}, problem};
    return DecodeBitmap(std::move(bytes));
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
