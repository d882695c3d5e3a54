// The picture loader: the name of a picture file (or a bitmap's bytes) in, its picture out, or one sentence saying why not.
// SPDX-License-Identifier: MIT
//
// Everything the loader does stays in this folder: it opens only regular
// files, checks a bitmap's headers against the file before it reads the rest,
// and decodes with our own decoder. Nothing here shows anything or throws.
#pragma once

#include <string>

#include <QByteArray>
#include <QImage>
#include <QString>

struct TLoadedPicture {
    QImage image;        // 32 bits a pixel: with alpha where the file has it, else opaque; null when there is none
    std::string problem; // empty when `image` is the picture, else why not (Problems.h)
};

// Loads `fileName`, whose extension names its format; ".bmp", a Windows bitmap, is the one there is.
TLoadedPicture LoadPicture(const QString& fileName);

// Decodes the whole of a Windows bitmap's bytes already in memory, such as a
// picture built into the program.
TLoadedPicture LoadPictureBytes(const QByteArray& bitmap);
