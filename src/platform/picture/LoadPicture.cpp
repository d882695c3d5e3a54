// Loading a picture file: the name's extension, the file itself, the bitmap's headers, then its pixels.
// SPDX-License-Identifier: MIT
#include "LoadPicture.h"

#include <QFileInfo>

#include "BitmapDecoder.h"
#include "BmpCheck.h"
#include "PictureFile.h"
#include "Problems.h"

namespace {

// A file this long holds any picture we agree to decode: at most 4 bytes a
// pixel with each row's padding, plus room for headers, colour table and a
// colour profile after the pixels.
constexpr qint64 kMaxPictureFileBytes = 4 * static_cast<qint64>(kMaxBitmapPixels) + 1024 * 1024;

constexpr const char* kBitmapExtension = "bmp";

} // namespace

TLoadedPicture LoadPicture(const QString& fileName)
{
    // The extension picks the format, and there is one.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String(kBitmapExtension), Qt::CaseInsensitive) != 0)
        return {{}, UnknownKind(suffix.toStdString())};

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

TLoadedPicture LoadPictureBytes(const QByteArray& bitmap) { return DecodeBitmap(bitmap); }
