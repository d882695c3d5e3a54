// The bitmap header check: every field the decoder will trust, measured against the file.
// SPDX-License-Identifier: MIT
//
// A .bmp file is, in order: a 14-byte file header ("BM", file size, data
// offset), an info header whose first field is its own size, three colour
// masks after a 40-byte header that asks for bit fields, a colour table for
// pictures of up to 8 bits a pixel, and the pixel rows from the data offset on.
// All numbers are little-endian. The check takes them in that order, a step
// for each: the file header, the info header with its masks, the colour
// table, the data; the first problem found is the one given.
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

bool StartsWith(const std::uint8_t* bytes, std::size_t size, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return size >= n && std::memcmp(bytes, magic, n) == 0;
}

// Names the common picture types that get renamed to .bmp.
std::string NotABitmap(const std::uint8_t* bytes, std::size_t size)
{
    if (StartsWith(bytes, size, "\x89PNG"))
        return OtherKind(kPngKind);
    if (StartsWith(bytes, size, "\xFF\xD8\xFF"))
        return OtherKind(kJpegKind);
    if (StartsWith(bytes, size, "GIF8"))
        return OtherKind(kGifKind);
    return std::string(kNotABitmap);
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
        return ImpossibleDepth(bits);
    if (method > kLastKnownMethod)
        return UnknownMethod(method);
    if (method <= kPng)
        return MethodAndDepthDiffer(method, bits);
    return UnreadableMethod(method);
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
            return Damaged(part::kColourMasks, kChannelApart);
        if (mask & ~depthBits)
            return Damaged(part::kColourMasks, MaskPastDepth(bits));
    }
    if ((masks.red | masks.green | masks.blue) == 0)
        return Damaged(part::kColourMasks, kNoColour);
    return {};
}

// What the steps of the check read from the file and pass on to the later ones.
struct TReading {
    const std::uint8_t* bytes;
    std::size_t size;
    std::uint64_t fileSize;
    std::uint64_t dataAt = 0;     // the pixels, as the file header says
    std::uint32_t headerSize = 0; // the info header's, the kind of bitmap
    std::uint32_t method = kRgb;
    std::uint32_t coloursUsed = 0;
    std::uint32_t imageSize = 0;
    std::uint64_t headersEnd = 0; // everything up to the colour table
    std::uint64_t tableEnd = 0;   // the colour table's end, the headers' where there is none
};

// The file header: a bitmap's signature, with room for the header and the
// info header's size; where the pixels start.
std::string CheckFileHeader(TReading& r)
{
    if (r.fileSize == 0)
        return std::string(kEmpty);
    if (r.size < 2 ? r.bytes[0] != 'B' : !StartsWith(r.bytes, r.size, "BM"))
        return NotABitmap(r.bytes, r.size);
    if (r.fileSize < kFileHeaderBytes)
        return EndsInside(part::kFileHeader);
    r.dataAt = U32(r.bytes + kDataOffsetAt);
    return {};
}

// A depth we read, and a compression method that goes with it.
std::string DepthAndCoding(const TReading& r, TBmpLayout& l)
{
    const int bits = l.bitsPerPixel;
    if (bits == 0 || KnownDepth(bits))
        return Coding(r.method, bits, r.headerSize, l.coding);
    if (bits == 64)
        return UnreadableDepth(bits);
    return ImpossibleDepth(bits);
}

// A width and a height that make a picture, of no more pixels than we load.
std::string Dimensions(std::int64_t width, std::int64_t height, TBmpLayout& l)
{
    if (width == 0)
        return std::string(kZeroWidth);
    if (width < 0)
        return NegativeWidth(width);
    if (height == 0)
        return std::string(kZeroHeight);
    l.topDown = height < 0;
    if (l.topDown)
        height = -height; // fits: a 32-bit height was widened to 64 bits
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxBitmapPixels)
        return TooManyPixels(width, height, kMaxBitmapPixels, kMaxBitmapSide);
    l.width = static_cast<std::int32_t>(width);
    l.height = static_cast<std::int32_t>(height);
    return {};
}

// The colour masks after a 40-byte header held by the file, and any masks
// of 16 or 32 bits a pixel fit to use; where the headers end.
std::string ColourMasks(TReading& r, const std::uint8_t* info, TBmpLayout& l)
{
    r.headersEnd = kFileHeaderBytes + r.headerSize;
    if (r.headerSize == kInfoHeader && r.method == kBitFields) {
        r.headersEnd += kMaskBytes;
        if (r.fileSize < r.headersEnd)
            return EndsInside(part::kColourMasks);
    }
    if (l.bitsPerPixel == 16 || l.bitsPerPixel == 32)
        return ReadMasks(info, r.headerSize, r.method, l.bitsPerPixel, l.masks);
    return {};
}

// The info header, and the colour masks after it: a kind of header we read,
// held whole by the file; a depth and a compression method that go together;
// a picture of a size we load; masks we can use.
std::string CheckInfoHeader(TReading& r, TBmpLayout& l)
{
    if (r.fileSize < kFileHeaderBytes + kHeaderSizeField)
        return EndsInside(part::kInfoHeader);
    const std::uint8_t* info = r.bytes + kFileHeaderBytes;
    r.headerSize = U32(info);
    if (r.headerSize != kCoreHeader && r.headerSize != kShortOs2Header && r.headerSize != kInfoHeader &&
        r.headerSize != kV2Header && r.headerSize != kV3Header && r.headerSize != kOs2Header &&
        r.headerSize != kV4Header && r.headerSize != kV5Header)
        return UnreadableHeader(r.headerSize);
    if (r.fileSize - kFileHeaderBytes < r.headerSize)
        return EndsInside(part::kInfoHeader);

    std::int64_t width;
    std::int64_t height;
    // The count of colour planes, always 1 in a bitmap, goes unread: other
    // decoders pay no heed to a file that says otherwise, nor do we.
    if (r.headerSize == kCoreHeader) {
        // Read as signed, as Windows reads them: a width past 32767 is negative.
        width = static_cast<std::int16_t>(U16(info + 4));
        height = static_cast<std::int16_t>(U16(info + 6));
        l.bitsPerPixel = U16(info + 10);
    } else {
        width = I32(info + 4);
        height = I32(info + 8);
        l.bitsPerPixel = U16(info + 14);
        if (r.headerSize != kShortOs2Header) {
            r.method = U32(info + 16);
            r.imageSize = U32(info + 20);
            r.coloursUsed = U32(info + 32);
        }
    }
    if (std::string problem = DepthAndCoding(r, l); !problem.empty())
        return problem;
    if (std::string problem = Dimensions(width, height, l); !problem.empty())
        return problem;
    return ColourMasks(r, info, l);
}

// The colour table, up to 8 bits a pixel: no more colours than an index
// reaches, all of them in the file. Pictures of more bits a pixel may carry
// one, but nothing reads it.
std::string CheckColourTable(TReading& r, TBmpLayout& l)
{
    r.tableEnd = r.headersEnd;
    const int bits = l.bitsPerPixel;
    if (bits > 8 || l.coding == TBmpCoding::Png || l.coding == TBmpCoding::Jpeg)
        return {};
    const bool core = r.headerSize == kCoreHeader;
    std::uint64_t colours = r.coloursUsed ? r.coloursUsed : 1ull << bits;
    // OS/2 1.x gives no count of colours: a shorter table ends where the pixels start.
    if (core && r.dataAt > r.headersEnd)
        colours = std::min<std::uint64_t>(colours, (r.dataAt - r.headersEnd) / kCoreColourBytes);
    r.tableEnd += colours * (core ? kCoreColourBytes : kColourBytes);
    if (colours > kMaxColours)
        return r.tableEnd > r.fileSize ? TableLargerThanFile(colours) : TooManyColours(colours);
    if (r.tableEnd > r.fileSize)
        return EndsInside(part::kColourTable);
    l.tableAt = r.headersEnd;
    l.colours = static_cast<std::uint32_t>(colours);
    l.colourBytes = static_cast<int>(core ? kCoreColourBytes : kColourBytes);
    return {};
}

// The pixels: starting after the headers and the colour table, inside the
// file, and as many as the headers promise. Compressed data is walked and a
// picture inside checked only once the whole file is there.
std::string CheckData(const TReading& r, TBmpLayout& l)
{
    if (r.dataAt > r.fileSize)
        return std::string(kDataAfterEnd);
    if (r.dataAt < r.headersEnd)
        return std::string(kDataInHeaders);
    if (r.dataAt < r.tableEnd)
        return std::string(kDataInTable);
    l.dataAt = r.dataAt;

    const bool png = l.coding == TBmpCoding::Png;
    if (png || l.coding == TBmpCoding::Jpeg) {
        // The picture inside takes the bytes its headers say, else the rest of the file.
        l.dataBytes = r.imageSize ? r.imageSize : r.fileSize - r.dataAt;
        if (l.dataBytes > r.fileSize - r.dataAt)
            return EndsInside(png ? part::kPng : part::kJpeg);
    }
    if (l.JudgedWhole() && r.size < r.fileSize)
        return {}; // the rest is judged once it has been read
    const std::uint8_t* data = r.bytes + r.dataAt;
    switch (l.coding) {
    case TBmpCoding::RunLength:
        return WalkRunLength(r.bytes, r.size, l, [](std::int64_t, std::int64_t, std::uint32_t) {});
    case TBmpCoding::Huffman1D:
        return WalkHuffman1D(r.bytes, r.size, l, [](std::int64_t, std::int64_t, std::int64_t, bool) {});
    case TBmpCoding::Png:
        return CheckEmbeddedPng(data, static_cast<std::size_t>(l.dataBytes), l.width, l.height);
    case TBmpCoding::Jpeg:
        return CheckEmbeddedJpeg(data, static_cast<std::size_t>(l.dataBytes), l.width, l.height);
    case TBmpCoding::Plain:
        break;
    }
    const std::uint64_t promised = BmpRowBytes(l.width, l.bitsPerPixel) * static_cast<std::uint64_t>(l.height);
    if (r.fileSize - r.dataAt < promised)
        return HoldsTooFewBytes(r.fileSize - r.dataAt, promised);
    return {};
}

} // namespace

TBmpVerdict CheckBmp(const std::uint8_t* bytes, std::size_t size, std::uint64_t fileSize)
{
    if (size < fileSize && size < kBmpHeadBytes)
        fileSize = size; // the file ended sooner than its size said: what is there is all there is
    TReading reading{bytes, size, fileSize};
    TBmpVerdict v;
    v.problem = CheckFileHeader(reading);
    if (v.Sound())
        v.problem = CheckInfoHeader(reading, v.layout);
    if (v.Sound())
        v.problem = CheckColourTable(reading, v.layout);
    if (v.Sound())
        v.problem = CheckData(reading, v.layout);
    return v;
}
