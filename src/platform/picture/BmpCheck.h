// Our own check of a Windows bitmap's headers against the bytes that hold them, run before it is decoded.
// SPDX-License-Identifier: MIT
//
// The check refuses every file whose headers don't add up, and says why in
// words a player understands. What it finds sound it describes in a layout,
// which is all the decoder trusts. It doesn't decode pixels; it walks
// compressed data only to see that it stays in its picture, and reads only
// the headers of a PNG or JPEG file inside.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

#include "Problems.h"

// The largest picture we agree to decode: as many pixels as 4096 x 4096, 64 MiB
// once decoded at 32 bits a pixel. A background for a 289-pixel field needs
// far less, but a photograph straight from a camera still loads.
inline constexpr std::uint64_t kMaxBitmapSide = 4096;
inline constexpr std::uint64_t kMaxBitmapPixels = kMaxBitmapSide * kMaxBitmapSide;

// The bytes a row of plain pixels takes: `width` pixels of `bits` each, padded to a multiple of 4 bytes.
constexpr std::uint64_t BmpRowBytes(std::uint64_t width, std::uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// Where each colour channel sits in a pixel of 16 or 32 bits.
struct TBmpMasks {
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0; // alpha 0: the picture is opaque
};

// How the pixels are stored.
enum class TBmpCoding {
    Plain,     // rows of pixels, each padded to 4 bytes
    RunLength, // RLE4, RLE8 or OS/2's RLE24: pixels it skips are left to the caller
    Huffman1D, // OS/2's 1-bit rows coded as a fax machine codes them
    Png,       // a whole PNG file in place of the pixels
    Jpeg,      // a whole JPEG file in place of the pixels
};

// What the headers say, once they have been found sound.
struct TBmpLayout {
    std::int32_t width = 0;
    std::int32_t height = 0; // rows, whichever way they are stored
    bool topDown = false;
    int bitsPerPixel = 0;     // 0 where a PNG or JPEG file holds the pixels
    TBmpCoding coding = TBmpCoding::Plain;
    TBmpMasks masks;          // for 16 and 32 bits a pixel, the defaults where the file gives none
    std::uint64_t tableAt = 0; // the colour table, up to 8 bits a pixel
    std::uint32_t colours = 0; // entries in it
    int colourBytes = 4;       // 3 in the oldest OS/2 files
    std::uint64_t dataAt = 0;  // the pixels
    std::uint64_t dataBytes = 0; // how many bytes from dataAt a PNG or JPEG file inside takes

    // Whether the pixels' own bytes must be read to judge them, which the
    // check does only when it has the whole file.
    bool JudgedWhole() const { return coding != TBmpCoding::Plain; }
};

struct TBmpVerdict {
    std::string problem; // empty when the bitmap is sound, else why not (Problems.h)
    TBmpLayout layout;
    bool Sound() const { return problem.empty(); }
};

// Enough of a file's start to hold every header, so that a file that can't be
// what its headers say is refused before the rest of it is read.
inline constexpr std::size_t kBmpHeadBytes = 4096;

// Checks a .bmp file of `fileSize` bytes from its first `size` bytes, which
// are the whole file or at least kBmpHeadBytes. Everything is judged from the
// headers and the file's size, but for compressed data and pictures inside
// (layout.JudgedWhole()), which are judged only when the whole file is there.
TBmpVerdict CheckBmp(const std::uint8_t* bytes, std::size_t size, std::uint64_t fileSize);

// Run-length codes: a count and a colour (pair), or a zero count and one of these.
inline constexpr std::uint8_t kRleEndOfLine = 0;
inline constexpr std::uint8_t kRleEndOfBitmap = 1;
inline constexpr std::uint8_t kRleDelta = 2;

// Walks run-length data at `layout.dataAt` as it is drawn, calling
// `draw(x, y, colour)` for each pixel inside the picture, y counted in stored
// order; the colour is an index into the colour table, or at 24 bits a pixel
// 0xRRGGBB. A run past its row's end is cut there, as other decoders do; the
// walk ends with the last row. Returns the problem, if there is one: data cut
// short, or a jump out of the picture.
template <class Draw>
std::string WalkRunLength(const std::uint8_t* bytes, std::size_t size, const TBmpLayout& layout, Draw draw)
{
    const std::int64_t w = layout.width;
    const std::int64_t h = layout.height;
    const int bits = layout.bitsPerPixel;
    const auto bgr = [](const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    };
    // Pixel i of those given one by one from `p`, and how many bytes `count` of them take.
    const auto given = [&](const std::uint8_t* p, std::int64_t i) -> std::uint32_t {
        if (bits == 24)
            return bgr(p + 3 * i);
        if (bits == 8)
            return p[i];
        return i & 1 ? p[i / 2] & 0x0F : p[i / 2] >> 4;
    };
    const auto givenBytes = [bits](std::size_t count) { return bits == 24 ? 3 * count : bits == 8 ? count : (count + 1) / 2; };
    std::size_t at = static_cast<std::size_t>(layout.dataAt);
    std::int64_t x = 0;
    std::int64_t y = 0;
    while (y < h) {
        if (size - at < 2)
            return EndsInside(part::kCompressedData);
        const std::uint8_t count = bytes[at];
        const std::uint8_t code = bytes[at + 1];
        if (count > 0) { // `count` pixels of one colour, or of two taking turns
            std::uint32_t even = code;
            std::uint32_t odd = code;
            if (bits == 24) {
                if (size - at < 4)
                    return EndsInside(part::kCompressedData);
                even = odd = bgr(bytes + at + 1);
                at += 4;
            } else {
                if (bits == 4) {
                    even = code >> 4;
                    odd = code & 0x0F;
                }
                at += 2;
            }
            const std::int64_t end = std::min<std::int64_t>(x + count, w);
            for (std::int64_t i = 0; x < end; ++x, ++i)
                draw(x, y, i & 1 ? odd : even);
            continue;
        }
        at += 2;
        switch (code) {
        case kRleEndOfLine:
            x = 0;
            ++y;
            break;
        case kRleEndOfBitmap:
            return {};
        case kRleDelta:
            if (size - at < 2)
                return EndsInside(part::kCompressedData);
            x += bytes[at];
            y += bytes[at + 1];
            at += 2;
            // Landing just below the last row ends the picture like an end of line there does.
            if (x > w || y > h)
                return Damaged(part::kCompressedData, kJumpOutOfPicture);
            break;
        default: { // `code` pixels given one by one, padded to a 16-bit boundary
            const std::size_t dataBytes = givenBytes(code);
            if (size - at < dataBytes)
                return EndsInside(part::kCompressedData);
            const std::int64_t end = std::min<std::int64_t>(x + code, w);
            for (std::int64_t i = 0; x < end; ++x, ++i)
                draw(x, y, given(bytes + at, i));
            at += dataBytes + (dataBytes & 1);
            if (at > size) // only the padding is missing; the next code will say so
                at = size;
        }
        }
    }
    return {};
}
