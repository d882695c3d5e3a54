// Our own check of a Windows bitmap's headers against the bytes that hold them, run before Qt decodes it.
//
// Qt's decoder is trusting: it returns a partial picture for a file cut short,
// reads a colour table it has no room for, and leaves pixels that run-length
// data skips uninitialised. The check below refuses every file whose headers
// don't add up, and says why in words a player understands. It doesn't decode
// pixels; it walks run-length data only to see that it stays in its picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest picture we agree to decode: as many pixels as 4096 x 4096, 64 MiB
// once decoded at 32 bits a pixel. A background for a 289-pixel field needs
// far less, but a photograph straight from a camera still loads.
inline constexpr std::uint64_t kMaxBitmapSide = 4096;
inline constexpr std::uint64_t kMaxBitmapPixels = kMaxBitmapSide * kMaxBitmapSide;

// What the headers say, once they have been found sound.
struct TBmpLayout {
    std::int32_t width = 0;
    std::int32_t height = 0; // rows, whichever way they are stored
    bool topDown = false;
    int bitsPerPixel = 0;
    bool runLength = false; // RLE4 or RLE8: pixels it skips are left to the caller
};

struct TBmpVerdict {
    std::string problem; // empty when the bitmap is sound, else why not, e.g. "its width is zero"
    TBmpLayout layout;
    bool Sound() const { return problem.empty(); }
};

// Enough of a file's start to hold every header, so that a file that can't be
// what its headers say is refused before the rest of it is read.
inline constexpr std::size_t kBmpHeadBytes = 4096;

// Checks a .bmp file of `fileSize` bytes from its first `size` bytes, which
// are the whole file or at least kBmpHeadBytes. Everything is judged from the
// headers and the file's size, but for run-length data, which is walked only
// when the whole file is there.
TBmpVerdict CheckBmp(const std::uint8_t* bytes, std::size_t size, std::uint64_t fileSize);
