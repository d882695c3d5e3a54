// Decoding a Windows bitmap: only bytes our check found sound reach Qt's decoder.
#include "BitmapDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include "BmpCheck.h"

TDecodedBitmap DecodeBitmap(QByteArray bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    const TBmpVerdict verdict = CheckBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()), size, size);
    if (!verdict.Sound())
        return {{}, verdict.problem};

    const QSize pixels(verdict.layout.width, verdict.layout.height);
    QImage image;
    if (verdict.layout.runLength) {
        // Qt leaves the pixels that run-length data skips as the memory held
        // them. Handed an image of the size and format it would make, it draws
        // into that instead; skipped pixels then show the first colour.
        image = QImage(pixels, QImage::Format_Indexed8);
        image.fill(0);
    }
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "bmp");
        reader.setAutoDetectImageFormat(false);
        if (!reader.read(&image) || image.size() != pixels)
            return {{}, "it is a kind of Windows bitmap this program can't read"};
    }
    return {std::move(image), {}};
}
