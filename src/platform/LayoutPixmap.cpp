// The layout data's pictures (its menu glyphs), read from the program's resources by our own bitmap decoder.
// SPDX-License-Identifier: MIT
//
// Named by file, as the layout would otherwise hand them to QIcon, a picture
// is read through Qt's image reader, which to learn the file's format first
// loads every image format plugin Qt has (GIF, ICO, and JPEG with libjpeg)
// and asks each whether it reads it: millions of instructions before the
// window's first frame, for two 16 x 16 bitmaps.
#include <QResource>

#include "LoadPicture.h"
#include "Platform.h"

QPixmap LayoutPixmap(const char* resource)
{
    const QString name = QString::fromUtf8(resource);
    if (!name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return {};
    const QResource file(name);
    const TLoadedPicture picture = LoadPictureBytes(file.uncompressedData());
    return picture.problem.empty() ? QPixmap::fromImage(picture.image) : QPixmap();
}
