// Reference decodes of bitmaps, written by other decoders, and how far a picture is from one.
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// How a bitmap in a folder is to be shown: as NAME.png beside it shows.
struct TReferenceDecode {
    QString decoder; // whose decode the PNG is
    int slack = 0;   // how far a channel may be from it
};

// A folder's references.txt: a line for each bitmap, "FILE DECODER SLACK"; by file name.
inline std::map<QString, TReferenceDecode> ReadReferences(const QString& folder)
{
    std::map<QString, TReferenceDecode> references;
    QFile list(folder + QStringLiteral("/references.txt"));
    if (!list.open(QIODevice::ReadOnly))
        return references;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3)
            references[QString::fromUtf8(fields[0])] = {QString::fromUtf8(fields[1]), fields[2].toInt()};
    }
    return references;
}

// The reference decode of `bitmap` (a file name) in `folder`, as 32 bits with alpha.
inline QImage ReferenceImage(const QString& folder, const QString& bitmap)
{
    return QImage(folder + QLatin1Char('/') + QFileInfo(bitmap).completeBaseName() + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// The largest difference in any channel, alpha included, of two pictures of one size, and where it is.
inline int LargestDifference(const QImage& a, const QImage& b, QPoint& where)
{
    const QImage s = a.convertToFormat(QImage::Format_ARGB32);
    const QImage t = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const QRgb p = s.pixel(x, y);
            const QRgb q = t.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > largest) {
                largest = d;
                where = QPoint(x, y);
            }
        }
    return largest;
}

// The mean difference per colour channel once both are stretched to `side` x `side`, as the game shows them.
inline double MeanStretchedDifference(const QImage& a, const QImage& b, int side)
{
    const auto stretched = [side](const QImage& image) {
        return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage s = stretched(a);
    const QImage t = stretched(b);
    double sum = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb p = s.pixel(x, y);
            const QRgb q = t.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * side * side);
}
