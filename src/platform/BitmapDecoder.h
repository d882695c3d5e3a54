// Decoding a Windows bitmap held in memory: our header check first, then Qt's decoder.
#pragma once

#include <string>

#include <QByteArray>
#include <QImage>

struct TDecodedBitmap {
    QImage image;        // as Qt decodes it: with a colour table up to 8 bits a pixel, else 32 bits
    std::string problem; // empty when `image` is the picture, else why not, e.g. "its width is zero"
};

// Decodes the whole of a .bmp file's bytes.
TDecodedBitmap DecodeBitmap(QByteArray bytes);
