// Builds Windows bitmap files byte by byte, sound or broken on purpose, for tests and benchmarks.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QColor>

// Every field as it goes into the file, whether it makes sense or not.
struct TBmpFields {
    std::uint32_t headerSize = 40; // 12 writes the OS/2 header with 16-bit sizes
    std::int32_t width = 4;
    std::int32_t height = 4;       // negative: rows stored top-down
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> palette;        // 0x00RRGGBB, as many as given
    std::vector<std::uint32_t> masks;          // after a 40-byte info header; inside a longer one
    std::optional<std::uint32_t> dataOffset;   // default: where the pixels really start
    std::optional<std::uint32_t> fileSize;     // default: the real size
    std::uint32_t imageSize = 0;
    std::vector<std::uint8_t> pixels;          // as stored: bottom row first unless top-down
};

// Where the fields of the file header and a 40-byte info header start, and the name of each.
struct TBmpField {
    const char* name;
    int offset;
};
inline constexpr TBmpField kBmpFields[] = {
    {"Signature", 0},    {"FileSize", 2},      {"Reserved", 6},       {"DataOffset", 10},
    {"HeaderSize", 14},  {"Width", 18},        {"Height", 22},        {"Planes", 26},
    {"BitsPerPixel", 28}, {"Compression", 30}, {"ImageSize", 34},     {"XResolution", 38},
    {"YResolution", 42}, {"ColoursUsed", 46},  {"ColoursImportant", 50},
};
inline constexpr int kBmpInfoHeaderEnd = 54;

inline QByteArray BuildBmp(const TBmpFields& s)
{
    QByteArray out;
    const auto u16 = [&out](std::uint32_t v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8 & 0xFF));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const bool core = s.headerSize == 12;
    const std::size_t colourBytes = core ? 3 : 4;
    const bool masksInside = s.headerSize > 40 && !core;
    const std::uint32_t pixelsAt = static_cast<std::uint32_t>(14 + s.headerSize + (masksInside ? 0 : 4 * s.masks.size()) +
                                                              colourBytes * s.palette.size());
    const std::uint32_t realSize = pixelsAt + static_cast<std::uint32_t>(s.pixels.size());

    out.append("BM");
    u32(s.fileSize.value_or(realSize));
    u32(0);
    u32(s.dataOffset.value_or(pixelsAt));
    u32(s.headerSize);
    if (core) {
        u16(static_cast<std::uint16_t>(s.width));
        u16(static_cast<std::uint16_t>(s.height));
        u16(s.planes);
        u16(s.bitsPerPixel);
    } else {
        u32(static_cast<std::uint32_t>(s.width));
        u32(static_cast<std::uint32_t>(s.height));
        u16(s.planes);
        u16(s.bitsPerPixel);
        u32(s.compression);
        u32(s.imageSize);
        u32(2835); // 72 dpi
        u32(2835);
        u32(s.coloursUsed);
        u32(0);
        const qsizetype laterFields = static_cast<qsizetype>(s.headerSize) - 40;
        if (masksInside)
            for (std::uint32_t m : s.masks)
                u32(m);
        out.append(QByteArray(laterFields - (masksInside ? 4 * static_cast<qsizetype>(s.masks.size()) : 0), '\0'));
    }
    if (!masksInside)
        for (std::uint32_t m : s.masks)
            u32(m);
    for (std::uint32_t c : s.palette) {
        out.append(static_cast<char>(c & 0xFF));
        out.append(static_cast<char>(c >> 8 & 0xFF));
        out.append(static_cast<char>(c >> 16 & 0xFF));
        if (!core)
            out.append('\0');
    }
    out.append(reinterpret_cast<const char*>(s.pixels.data()), static_cast<qsizetype>(s.pixels.size()));
    return out;
}

// `fields` changed by `edit`, e.g. With(Pal8(4, 4), [](TBmpFields& s) { s.width = 0; }).
template <class Edit>
TBmpFields With(TBmpFields fields, Edit edit)
{
    edit(fields);
    return fields;
}

// A 24-bit picture, `colourAt(x, y)` with y counted from the top.
template <class ColourAt>
TBmpFields Rgb24(int width, int height, ColourAt colourAt)
{
    TBmpFields s;
    s.width = width;
    s.height = height;
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    s.pixels.assign(static_cast<std::size_t>(rowBytes) * height, 0);
    for (int row = 0; row < height; ++row) { // bottom row first
        std::uint8_t* p = s.pixels.data() + static_cast<std::size_t>(row) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const QColor c = colourAt(x, height - 1 - row);
            *p++ = static_cast<std::uint8_t>(c.blue());
            *p++ = static_cast<std::uint8_t>(c.green());
            *p++ = static_cast<std::uint8_t>(c.red());
        }
    }
    return s;
}

// An 8-bit picture with a grey ramp for its colour table, pixel index = x + y.
inline TBmpFields Pal8(int width, int height)
{
    TBmpFields s;
    s.width = width;
    s.height = height;
    s.bitsPerPixel = 8;
    for (std::uint32_t i = 0; i < 256; ++i)
        s.palette.push_back(i << 16 | i << 8 | i);
    const int rowBytes = (width + 3) / 4 * 4;
    s.pixels.assign(static_cast<std::size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.pixels[static_cast<std::size_t>(y) * rowBytes + x] = static_cast<std::uint8_t>(x + y);
    return s;
}

// An 8-bit run-length picture from its raw code stream.
inline TBmpFields Rle8(int width, int height, std::vector<std::uint8_t> codes)
{
    TBmpFields s = Pal8(width, height);
    s.compression = 1;
    s.pixels = std::move(codes);
    s.imageSize = static_cast<std::uint32_t>(s.pixels.size());
    return s;
}
