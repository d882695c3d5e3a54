// Decoding a Windows bitmap: only bytes our check found sound reach the pixel decoder.
// SPDX-License-Identifier: MIT
//
// We decode every kind ourselves rather than hand the bytes to Qt: Qt refuses
// the 56-byte header, scales channels wider than 8 bits by a multiply that
// overflows, maps a 5-bit channel's top value to 248, and draws a 1-bit alpha
// mask at half strength. One decoder behind one check is also what the
// fuzzer covers. Only a PNG or JPEG file inside goes to Qt's readers for
// those formats, once our check has found it whole and of the right size.
#include "BitmapDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "BmpCheck.h"
#include "Embedded.h"
#include "Huffman1D.h"
#include "Problems.h"

namespace {

constexpr QRgb kOpaque = 0xFF000000;
constexpr std::uint32_t kMaxTableChannel = 4095; // wider channels are scaled pixel by pixel

// One colour channel of a 16- or 32-bit pixel, scaled so that its top value is
// 255 and every value v of a channel whose top value is M is round(v * 255 / M).
class TChannel {
public:
    explicit TChannel(std::uint32_t mask)
        : shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_)
    {
        if (max_ > 0 && max_ <= kMaxTableChannel) {
            table_.resize(max_ + 1);
            for (std::uint32_t v = 0; v <= max_; ++v)
                table_[v] = Scale(v);
        }
    }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = pixel >> shift_ & max_;
        return table_.empty() ? Scale(v) : table_[v];
    }
    bool Present() const { return max_ > 0; }

private:
    std::uint8_t Scale(std::uint32_t v) const
    {
        if (max_ == 0)
            return 0;
        return static_cast<std::uint8_t>((std::uint64_t{v} * 255 * 2 + max_) / (std::uint64_t{max_} * 2));
    }
    int shift_;
    std::uint32_t max_;
    std::vector<std::uint8_t> table_;
};

// Where stored row `row` goes in the picture.
int ShownRow(const TBmpLayout& l, std::int64_t row)
{
    return static_cast<int>(l.topDown ? row : l.height - 1 - row);
}

// The colour table, always 256 entries: indices past the file's table are black.
std::array<QRgb, 256> Palette(const std::uint8_t* bytes, const TBmpLayout& l)
{
    std::array<QRgb, 256> colours;
    colours.fill(kOpaque);
    for (std::uint32_t i = 0; i < l.colours; ++i) {
        const std::uint8_t* c = bytes + l.tableAt + static_cast<std::uint64_t>(i) * l.colourBytes;
        colours[i] = qRgb(c[2], c[1], c[0]);
    }
    return colours;
}

void DecodeIndexed(const std::uint8_t* bytes, const TBmpLayout& l, QImage& image)
{
    const std::array<QRgb, 256> colours = Palette(bytes, l);
    const int bits = l.bitsPerPixel;
    const auto rowBytes = static_cast<std::size_t>(BmpRowBytes(l.width, bits));
    const unsigned mask = (1u << bits) - 1;
    const int perByte = 8 / bits;
    for (std::int64_t row = 0; row < l.height; ++row) {
        const std::uint8_t* p = bytes + l.dataAt + static_cast<std::size_t>(row) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(ShownRow(l, row)));
        if (bits == 8) { // the common case, a byte a pixel
            for (int x = 0; x < l.width; ++x)
                out[x] = colours[p[x]];
            continue;
        }
        for (int x = 0; x < l.width; ++p) { // the leftmost pixel in a byte's top bits
            unsigned byte = *p;
            for (int k = 0; k < perByte && x < l.width; ++k, ++x, byte <<= bits)
                out[x] = colours[byte >> (8 - bits) & mask];
        }
    }
}

// The background is such a picture and is decoded before the first frame, so
// on a little-endian machine each pixel but a row's last is one 4-byte load:
// blue, green, red and the next pixel's blue read as 0x..RRGGBB, which is a
// QRgb once the top byte is made opaque. The last would read past its row.
void Decode24(const std::uint8_t* bytes, const TBmpLayout& l, QImage& image)
{
    const auto rowBytes = static_cast<std::size_t>(BmpRowBytes(l.width, 24));
    auto* first = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(QRgb));
    for (std::int64_t row = 0; row < l.height; ++row) {
        const std::uint8_t* p = bytes + l.dataAt + static_cast<std::size_t>(row) * rowBytes;
        QRgb* out = first + ShownRow(l, row) * stride;
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; x + 1 < l.width; ++x, p += 3) {
                std::uint32_t v;
                std::memcpy(&v, p, sizeof v);
                out[x] = kOpaque | (v & 0x00FFFFFF);
            }
        }
        for (; x < l.width; ++x, p += 3)
            out[x] = qRgb(p[2], p[1], p[0]);
    }
}

// 16 and 32 bits a pixel through their masks. A file whose alpha is zero
// throughout meant none: such a picture shows opaque.
void DecodeMasked(const std::uint8_t* bytes, const TBmpLayout& l, QImage& image)
{
    const TChannel red(l.masks.red), green(l.masks.green), blue(l.masks.blue), alpha(l.masks.alpha);
    const std::size_t pixelBytes = static_cast<std::size_t>(l.bitsPerPixel) / 8;
    const auto rowBytes = static_cast<std::size_t>(BmpRowBytes(l.width, l.bitsPerPixel));
    std::uint32_t anyAlpha = 0;
    for (std::int64_t row = 0; row < l.height; ++row) {
        const std::uint8_t* p = bytes + l.dataAt + static_cast<std::size_t>(row) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(ShownRow(l, row)));
        for (int x = 0; x < l.width; ++x, p += pixelBytes) {
            std::uint32_t v = p[0] | static_cast<std::uint32_t>(p[1]) << 8;
            if (pixelBytes == 4)
                v |= static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
            const std::uint8_t a = alpha.Present() ? alpha(v) : 0xFF;
            anyAlpha |= a;
            out[x] = qRgba(red(v), green(v), blue(v), a);
        }
    }
    if (alpha.Present() && anyAlpha == 0) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= kOpaque;
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
}

// Pixels that run-length data skips show the first colour, as other decoders
// show them; black at 24 bits a pixel, which has no colour table.
std::string DecodeRunLength(const std::uint8_t* bytes, std::size_t size, const TBmpLayout& l, QImage& image)
{
    auto* first = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(QRgb));
    if (l.bitsPerPixel == 24) {
        image.fill(kOpaque);
        return WalkRunLength(bytes, size, l, [&](std::int64_t x, std::int64_t row, std::uint32_t rgb) {
            first[ShownRow(l, row) * stride + x] = kOpaque | rgb;
        });
    }
    const std::array<QRgb, 256> colours = Palette(bytes, l);
    image.fill(colours[0]);
    return WalkRunLength(bytes, size, l, [&](std::int64_t x, std::int64_t row, std::uint32_t index) {
        first[ShownRow(l, row) * stride + x] = colours[index];
    });
}

std::string DecodeHuffman1D(const std::uint8_t* bytes, std::size_t size, const TBmpLayout& l, QImage& image)
{
    const std::array<QRgb, 256> colours = Palette(bytes, l);
    auto* first = reinterpret_cast<QRgb*>(image.bits());
    const auto stride = static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(QRgb));
    return WalkHuffman1D(bytes, size, l, [&](std::int64_t x, std::int64_t row, std::int64_t length, bool black) {
        std::fill_n(first + ShownRow(l, row) * stride + x, length, colours[black ? 1 : 0]);
    });
}

} // namespace

TLoadedPicture DecodeBitmap(QByteArray bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const TBmpVerdict verdict = CheckBmp(data, size, size);
    if (!verdict.Sound())
        return {{}, verdict.problem};
    const TBmpLayout& l = verdict.layout;
    if (l.coding == TBmpCoding::Png || l.coding == TBmpCoding::Jpeg) {
        std::string problem;
        QImage image = DecodeEmbedded(data + l.dataAt, static_cast<std::size_t>(l.dataBytes),
                                      l.coding == TBmpCoding::Png ? "png" : "jpeg", l.width, l.height, problem);
        return {std::move(image), problem};
    }

    const bool withAlpha = (l.bitsPerPixel == 16 || l.bitsPerPixel == 32) && l.masks.alpha != 0;
    QImage image(l.width, l.height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {{}, std::string(kNoMemory)};
    if (l.coding == TBmpCoding::RunLength) {
        if (std::string problem = DecodeRunLength(data, size, l, image); !problem.empty())
            return {{}, problem};
    } else if (l.coding == TBmpCoding::Huffman1D) {
        if (std::string problem = DecodeHuffman1D(data, size, l, image); !problem.empty())
            return {{}, problem};
    } else if (l.bitsPerPixel <= 8) {
        DecodeIndexed(data, l, image);
    } else if (l.bitsPerPixel == 24) {
        Decode24(data, l, image);
    } else {
        DecodeMasked(data, l, image);
    }
    return {std::move(image), {}};
}
