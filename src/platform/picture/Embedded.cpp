// The structure of a PNG file (its chunks, each with its CRC) and of a JPEG file (its markers), and Qt's readers for their pixels.
// SPDX-License-Identifier: MIT
#include "Embedded.h"

#include <array>
#include <cstring>
#include <mutex>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QLoggingCategory>

#include "BmpCheck.h"
#include "Problems.h"

namespace {

std::uint32_t Big32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint32_t Big16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }

// ---- PNG ----------------------------------------------------------------------

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrame = 12; // length, type and CRC around a chunk's data
constexpr std::uint32_t kHeaderChunkBytes = 13;
constexpr std::uint32_t kMaxChunkBytes = 0x7FFFFFFF;
constexpr std::size_t kDepthAt = 8; // in the header chunk, after width and height
// Qt's reader keeps 16 bits a channel as it finds them, 8 bytes a pixel: a
// picture of such a PNG file may have half the pixels of any other.
constexpr std::uint8_t kWideDepth = 16;
constexpr std::uint64_t kMaxWidePixels = kMaxBitmapPixels / 2;

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ---- JPEG ---------------------------------------------------------------------

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kFirstRestart = 0xD0, kLastRestart = 0xD7;
constexpr std::uint8_t kTemporary = 0x01;

// The start-of-frame markers, C0 to CF but for C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding).
bool StartOfFrame(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Qt's JPEG reader tells the terminal of every flaw it finds in the data. We
// say what matters in the error box, or show what it could make of the
// picture, as other programs do; the terminal stays quiet.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void QuietJpegReader(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (std::strcmp(category->categoryName(), "qt.gui.imageio.jpeg") == 0)
        category->setEnabled(QtWarningMsg, false);
}

} // namespace

std::string CheckEmbeddedPng(const std::uint8_t* bytes, std::size_t size, std::int64_t width, std::int64_t height)
{
    const TPart& inside = part::kPng;
    if (size < sizeof kPngSignature)
        return EndsInside(inside);
    if (std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0)
        return Damaged(inside, kNotAPngStart);
    std::size_t at = sizeof kPngSignature;
    bool first = true;
    bool pixels = false;
    for (;;) {
        if (size - at < kChunkFrame)
            return EndsInside(inside);
        const std::uint32_t length = Big32(bytes + at);
        const std::uint8_t* type = bytes + at + 4;
        if (length > kMaxChunkBytes)
            return Damaged(inside, kChunkTooLong);
        if (size - at - kChunkFrame < length)
            return EndsInside(inside);
        if (Crc32(type, 4 + std::size_t{length}) != Big32(type + 4 + length))
            return Damaged(inside, kChecksumDiffers);
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != kHeaderChunkBytes)
                return Damaged(inside, kNoHeaderFirst);
            const std::int64_t w = Big32(type + 4);
            const std::int64_t h = Big32(type + 8);
            if (w != width || h != height)
                return SizeDiffers(inside, w, h, width, height);
            if (type[4 + kDepthAt] == kWideDepth && static_cast<std::uint64_t>(w * h) > kMaxWidePixels)
                return TooManyWidePixels(w, h, kMaxWidePixels);
            first = false;
        }
        pixels |= std::memcmp(type, "IDAT", 4) == 0;
        if (std::memcmp(type, "IEND", 4) == 0)
            return pixels ? std::string() : Damaged(inside, kNoPixels);
        at += kChunkFrame + length;
    }
}

std::string CheckEmbeddedJpeg(const std::uint8_t* bytes, std::size_t size, std::int64_t width, std::int64_t height)
{
    const TPart& inside = part::kJpeg;
    if (size < 2)
        return EndsInside(inside);
    if (bytes[0] != kMarker || bytes[1] != kStartOfImage)
        return Damaged(inside, kNotAJpegStart);
    std::size_t at = 2;
    bool frame = false;
    for (;;) {
        // A marker: FF, any fill bytes of FF, then its code.
        if (at >= size)
            return EndsInside(inside);
        if (bytes[at] != kMarker)
            return Damaged(inside, kNoMarker);
        while (at < size && bytes[at] == kMarker)
            ++at;
        if (at >= size)
            return EndsInside(inside);
        const std::uint8_t marker = bytes[at++];
        if (marker == kEndOfImage)
            return frame ? std::string() : Damaged(inside, kNoFrameHeader);
        if (marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart))
            continue;
        if (marker == kStartOfImage || marker == 0)
            return Damaged(inside, kMarkerOutOfPlace);
        if (size - at < 2)
            return EndsInside(inside);
        const std::uint32_t length = Big16(bytes + at);
        if (length < 2)
            return Damaged(inside, kImpossibleLength);
        if (size - at < length)
            return EndsInside(inside);
        if (StartOfFrame(marker)) {
            if (length < 8)
                return Damaged(inside, kShortFrameHeader);
            const std::int64_t h = Big16(bytes + at + 3);
            const std::int64_t w = Big16(bytes + at + 5);
            if (w != width || h != height)
                return SizeDiffers(inside, w, h, width, height);
            frame = true;
        }
        at += length;
        if (marker == kStartOfScan) {
            if (!frame)
                return Damaged(inside, kDataBeforeFrame);
            // The coded data runs to the next marker; FF 00 is a coded FF, and restarts belong to it.
            while (at + 1 < size && !(bytes[at] == kMarker && bytes[at + 1] != 0 &&
                                      !(bytes[at + 1] >= kFirstRestart && bytes[at + 1] <= kLastRestart)))
                ++at;
            if (at + 1 >= size)
                return EndsInside(inside);
        }
    }
}

QImage DecodeEmbedded(const std::uint8_t* bytes, std::size_t size, const char* format, std::int64_t width,
                      std::int64_t height, std::string& problem)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { previousFilter = QLoggingCategory::installFilter(QuietJpegReader); });

    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const TPart& inside = std::strcmp(format, "png") == 0 ? part::kPng : part::kJpeg;
    if (!reader.canRead()) {
        problem = NoReaderFor(inside);
        return {};
    }
    QImage image;
    if (!reader.read(&image)) {
        problem = Damaged(inside, kUndecodable);
        return {};
    }
    if (image.width() != width || image.height() != height) {
        problem = SizeDiffers(inside, image.width(), image.height(), width, height);
        return {};
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
