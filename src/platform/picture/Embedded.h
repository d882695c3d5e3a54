// PNG and JPEG files inside a bitmap: their structure checked by us, their pixels decoded by Qt's own readers.
// SPDX-License-Identifier: MIT
//
// Qt's readers are trusted with the pixels only once the file's structure
// holds, with the size the bitmap's headers give: then every picture they
// make is within our limit, and a file cut short or damaged gets our clear
// reason instead of the readers' messages on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <QImage>

// Whether `size` bytes at `bytes` are a whole PNG file, every chunk intact,
// of `width` x `height` pixels; the problem if not.
std::string CheckEmbeddedPng(const std::uint8_t* bytes, std::size_t size, std::int64_t width, std::int64_t height);

// Whether `size` bytes at `bytes` are a whole JPEG file, from its start to
// its end marker, of `width` x `height` pixels; the problem if not.
std::string CheckEmbeddedJpeg(const std::uint8_t* bytes, std::size_t size, std::int64_t width, std::int64_t height);

// Decodes a file that passed its check above, of `width` x `height` pixels, at
// 32 bits a pixel: `format` is "png" or "jpeg". On failure the image is null
// and `problem` says why.
QImage DecodeEmbedded(const std::uint8_t* bytes, std::size_t size, const char* format, std::int64_t width,
                      std::int64_t height, std::string& problem);
