// Decoding a Windows bitmap held in memory: our header check first, then our own decoder.
#pragma once

#include <string>

#include <QByteArray>
#include <QImage>

struct TDecodedBitmap {
    QImage image;        // 32 bits a pixel: with alpha where the file has it, else opaque
    std::string problem; // empty when `image` is the picture, else why not, e.g. "its width is zero"
};

// Decodes the whole of a .bmp file's bytes.
TDecodedBitmap DecodeBitmap(QByteArray bytes);
