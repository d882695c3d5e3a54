// The bitmap header check: every field the decoder will trust, measured against the file.
// SPDX-License-Identifier: MIT
//
// A .bmp file is, in order: a 14-byte file header ("BM", file size, data
// offset), an info header whose first field is its own size, three colour
// masks after a 40-byte header that asks for bit fields, a colour table for
// pictures of up to 8 bits a pixel, and the pixel rows from the data offset on.
// All numbers are little-endian.
#include "BmpCheck.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Embedded.h"
#include "Huffman1D.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kHeaderSizeField = 4;    // the info header's first field
constexpr std::size_t kDataOffsetAt = 10;      // in the file header

// Info header sizes we read.
constexpr std::uint32_t kCoreHeader = 12;      // OS/2 1.x: 16-bit sizes, 3-byte colours
constexpr std::uint32_t kInfoHeader = 40;      // Windows 3
constexpr std::uint32_t kV2Header = 52;        // 40 and the colour masks
constexpr std::uint32_t kV3Header = 56;        // 40 and the colour masks with alpha
constexpr std::uint32_t kOs2Header = 64;       // OS/2 2.x
constexpr std::uint32_t kShortOs2Header = 16;  // OS/2 2.x cut after its depth, the rest taken as zero
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;

// Compression methods. OS/2 2.x gives 3 and 4 meanings of its own.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kOs2Huffman1D = 3;
constexpr std::uint32_t kOs2Rle24 = 4;
constexpr std::uint32_t kLastKnownMethod = 13; // up to the CMYK ones of later Windows

constexpr std::size_t kMaskBytes = 3 * 4;       // red, green, blue after a 40-byte header
constexpr std::uint64_t kMaxColours = 256;      // what an 8-bit index can reach
constexpr std::size_t kCoreColourBytes = 3;
constexpr std::size_t kColourBytes = 4;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

std::string CutShort(const char* where) { return EndsInside(std::string("its ") + where); }

bool StartsWith(const std::uint8_t* bytes, std::size_t size, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return size >= n && std::memcmp(bytes, magic, n) == 0;
}

// Names the common picture types that get renamed to .bmp.
std::string NotABitmap(const std::uint8_t* bytes, std::size_t size)
{
    if (StartsWith(bytes, size, "\x89PNG"))
        return "it is a PNG picture, not a Windows bitmap";
    if (StartsWith(bytes, size, "\xFF\xD8\xFF"))
        return "it is a JPEG picture, not a Windows bitmap";
    if (StartsWith(bytes, size, "GIF8"))
        return "it is a GIF picture, not a Windows bitmap";
    return "it is not a Windows bitmap";
}

bool KnownDepth(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// How a compression method stores pixels of a depth; the problem if it can't.
// OS/2 2.x's own methods come in its 64-byte header, and in a 40-byte one,
// which Windows shares; at their depths Windows has no method of those numbers.
std::string Coding(std::uint32_t method, int bits, std::uint32_t headerSize, TBmpCoding& coding)
{
    const bool os2 = headerSize == kCoreHeader || headerSize == kOs2Header || headerSize == kShortOs2Header;
    const bool os2Methods = headerSize == kOs2Header || headerSize == kInfoHeader;
    const auto is = [&coding](TBmpCoding how) {
        coding = how;
        return std::string();
    };
    if (method == kRgb && bits > 0)
        return is(TBmpCoding::Plain);
    if (method == kBitFields && !os2 && (bits == 16 || bits == 32))
        return is(TBmpCoding::Plain);
    if ((method == kRle8 && bits == 8) || (method == kRle4 && bits == 4) ||
        (method == kOs2Rle24 && bits == 24 && os2Methods))
        return is(TBmpCoding::RunLength);
    if (method == kOs2Huffman1D && bits == 1 && os2Methods)
        return is(TBmpCoding::Huffman1D);
    if (method == kPng && bits == 0 && !os2)
        return is(TBmpCoding::Png);
    if (method == kJpeg && bits == 0 && !os2)
        return is(TBmpCoding::Jpeg);
    if (bits == 0)
        return "its colour depth of 0 bits per pixel is not possible";
    if (method > kLastKnownMethod)
        return "its compression method (" + std::to_string(method) + ") is not one a Windows bitmap can have";
    if (method <= kPng)
        return "its compression method (" + std::to_string(method) + ") doesn't go with its " + std::to_string(bits) +
               " bits per pixel";
    return "it is compressed in a way (method " + std::to_string(method) + ") this program can't read";
}

// Where a mask's channel starts and how many bits it has; false when its bits
// aren't side by side.
bool Contiguous(std::uint32_t mask)
{
    if (mask == 0)
        return true;
    const std::uint32_t low = mask >> std::countr_zero(mask);
    return (low & (low + 1)) == 0;
}

// The masks a file with bit fields gives, or, for plain 16 and 32 bits a
// pixel, the standard ones; the problem if they can't be used.
std::string ReadMasks(const std::uint8_t* info, std::uint32_t headerSize, std::uint32_t method, int bits,
                      TBmpMasks& masks)
{
    if (method != kBitFields) {
        masks = bits == 16 ? TBmpMasks{0x7C00, 0x03E0, 0x001F, 0} : TBmpMasks{0xFF0000, 0x00FF00, 0x0000FF, 0};
        return {};
    }
    // After a 40-byte header the three masks follow it; later headers hold them, with alpha from 56 bytes on.
    masks = {U32(info + kInfoHeader), U32(info + kInfoHeader + 4), U32(info + kInfoHeader + 8),
             headerSize >= kV3Header ? U32(info + kInfoHeader + 12) : 0};
    const std::uint64_t depthBits = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    for (std::uint32_t mask : {masks.red, masks.green, masks.blue, masks.alpha}) {
        if (!Contiguous(mask))
            return "its colour masks are damaged: the bits of a channel must sit side by side";
        if (mask & ~depthBits)
            return "its colour masks are damaged: one reaches past its " + std::to_string(bits) + " bits per pixel";
    }
    if ((masks.red | masks.green | masks.blue) == 0)
        return "its colour masks are damaged: they hold no colour at all";
    return {};
}

} // namespace

TBmpVerdict CheckBmp(const std::uint8_t* bytes, std::size_t size, std::uint64_t fileSize)
{
    TBmpVerdict v;
    TBmpLayout& l = v.layout;
    if (size < fileSize && size < kBmpHeadBytes)
        fileSize = size; // the file ended sooner than its size said: what is there is all there is
    if (fileSize == 0)
        return {"the file is empty", l};
    if (size < 2 ? bytes[0] != 'B' : !StartsWith(bytes, size, "BM"))
        return {NotABitmap(bytes, size), l};
    if (fileSize < kFileHeaderBytes)
        return {CutShort("file header"), l};
    if (fileSize < kFileHeaderBytes + kHeaderSizeField)
        return {CutShort("info header"), l};

    const std::uint8_t* info = bytes + kFileHeaderBytes;
    const std::uint32_t headerSize = U32(info);
    if (headerSize != kCoreHeader && headerSize != kShortOs2Header && headerSize != kInfoHeader &&
        headerSize != kV2Header && headerSize != kV3Header && headerSize != kOs2Header && headerSize != kV4Header &&
        headerSize != kV5Header)
        return {"its info header is " + std::to_string(headerSize) +
                    " bytes long, which is not a kind of Windows bitmap this program can read",
                l};
    if (fileSize - kFileHeaderBytes < headerSize)
        return {CutShort("info header"), l};

    std::int64_t width;
    std::int64_t height;
    std::uint32_t method = kRgb;
    std::uint32_t coloursUsed = 0;
    std::uint32_t imageSize = 0;
    // The count of colour planes, always 1 in a bitmap, goes unread: other
    // decoders pay no heed to a file that says otherwise, nor do we.
    if (headerSize == kCoreHeader) {
        // Read as signed, as Windows reads them: a width past 32767 is negative.
        width = static_cast<std::int16_t>(U16(info + 4));
        height = static_cast<std::int16_t>(U16(info + 6));
        l.bitsPerPixel = U16(info + 10);
    } else {
        width = I32(info + 4);
        height = I32(info + 8);
        l.bitsPerPixel = U16(info + 14);
        if (headerSize != kShortOs2Header) {
            method = U32(info + 16);
            imageSize = U32(info + 20);
            coloursUsed = U32(info + 32);
        }
    }
    const int bits = l.bitsPerPixel;

    if (bits == 0 || KnownDepth(bits)) {
        if (std::string problem = Coding(method, bits, headerSize, l.coding); !problem.empty())
            return {problem, l};
    } else if (bits == 64) {
        return {"its colour depth of " + std::to_string(bits) + " bits per pixel is one this program can't read", l};
    } else {
        return {"its colour depth of " + std::to_string(bits) + " bits per pixel is not possible", l};
    }

    if (width == 0)
        return {"its width is zero", l};
    if (width < 0)
        return {"its width is negative (" + std::to_string(width) + ")", l};
    if (height == 0)
        return {"its height is zero", l};
    l.topDown = height < 0;
    if (l.topDown)
        height = -height; // fits: a 32-bit height was widened to 64 bits
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxBitmapPixels)
        return {"it is " + std::to_string(width) + " × " + std::to_string(height) +
                    " pixels, more than this program can load (at most " + std::to_string(kMaxBitmapPixels) +
                    " pixels, such as " + std::to_string(kMaxBitmapSide) + " × " + std::to_string(kMaxBitmapSide) + ")",
                l};
    l.width = static_cast<std::int32_t>(width);
    l.height = static_cast<std::int32_t>(height);

    // Everything up to the colour table.
    std::uint64_t headersEnd = kFileHeaderBytes + headerSize;
    if (headerSize == kInfoHeader && method == kBitFields) {
        headersEnd += kMaskBytes;
        if (fileSize < headersEnd)
            return {CutShort("colour masks"), l};
    }
    if (bits == 16 || bits == 32)
        if (std::string problem = ReadMasks(info, headerSize, method, bits, l.masks); !problem.empty())
            return {problem, l};

    // The colour table; pictures of more than 8 bits a pixel may carry one,
    // but nothing reads it.
    const std::uint64_t dataAt = U32(bytes + kDataOffsetAt);
    std::uint64_t tableEnd = headersEnd;
    const bool embedded = l.coding == TBmpCoding::Png || l.coding == TBmpCoding::Jpeg;
    if (bits <= 8 && !embedded) {
        std::uint64_t colours = coloursUsed ? coloursUsed : 1ull << bits;
        // OS/2 1.x gives no count of colours: a shorter table ends where the pixels start.
        if (headerSize == kCoreHeader && dataAt > headersEnd)
            colours = std::min<std::uint64_t>(colours, (dataAt - headersEnd) / kCoreColourBytes);
        tableEnd += colours * (headerSize == kCoreHeader ? kCoreColourBytes : kColourBytes);
        if (colours > kMaxColours)
            return {tableEnd > fileSize ? "its colour table (" + std::to_string(colours) + " colours) is larger than the file"
                                    : "its colour table has " + std::to_string(colours) +
                                          " colours, more than the 256 a Windows bitmap can use",
                    l};
        if (tableEnd > fileSize)
            return {CutShort("colour table"), l};
        l.tableAt = headersEnd;
        l.colours = static_cast<std::uint32_t>(colours);
        l.colourBytes = static_cast<int>(headerSize == kCoreHeader ? kCoreColourBytes : kColourBytes);
    }

    if (dataAt > fileSize)
        return {"its picture data would start after the end of the file", l};
    if (dataAt < headersEnd)
        return {"its picture data would start inside its headers", l};
    if (dataAt < tableEnd)
        return {"its picture data would start inside its colour table", l};
    l.dataAt = dataAt;

    if (embedded) {
        // The picture inside takes the bytes its headers say, else the rest of the file.
        l.dataBytes = imageSize ? imageSize : fileSize - dataAt;
        if (l.dataBytes > fileSize - dataAt)
            return {EndsInside(l.coding == TBmpCoding::Png ? "the PNG picture it holds" : "the JPEG picture it holds"), l};
    }
    if (l.JudgedWhole() && size < fileSize)
        return v; // the rest is judged once it has been read
    switch (l.coding) {
    case TBmpCoding::RunLength:
        v.problem = WalkRunLength(bytes, size, l, [](std::int64_t, std::int64_t, std::uint32_t) {});
        return v;
    case TBmpCoding::Huffman1D:
        v.problem = WalkHuffman1D(bytes, size, l, [](std::int64_t, std::int64_t, std::int64_t, bool) {});
        return v;
    case TBmpCoding::Png:
        v.problem = CheckEmbeddedPng(bytes + dataAt, static_cast<std::size_t>(l.dataBytes), l.width, l.height);
        return v;
    case TBmpCoding::Jpeg:
        v.problem = CheckEmbeddedJpeg(bytes + dataAt, static_cast<std::size_t>(l.dataBytes), l.width, l.height);
        return v;
    case TBmpCoding::Plain:
        break;
    }
    const std::uint64_t promised = BmpRowBytes(width, bits) * static_cast<std::uint64_t>(height);
    if (fileSize - dataAt < promised)
        return {HoldsTooFewBytes(fileSize - dataAt, promised), l};
    return v;
}

