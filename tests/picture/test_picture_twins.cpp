// Bitmaps in the kinds no ordinary tool writes, made by hand at awkward widths: each shows exactly as its plain twin.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDir>

#include "ReferenceDecodes.h"
#include "Platform.h"

namespace {

QString TwinDir() { return QStringLiteral(TAPPOMAT_BMP_FIXTURES "/twins"); }

struct Twins {
    std::string name;
    std::string file; // NAME.bmp, beside NAME-plain.bmp
    int slack = 0;    // how far a channel may be from the twin
};

void PrintTo(const Twins& t, std::ostream* os) { *os << t.name; }

class TwinTest : public ::testing::TestWithParam<Twins> {};

TEST_P(TwinTest, ShowsAsItsPlainTwin)
{
    const Twins& t = GetParam();
    const QString file = QDir(TwinDir()).filePath(QString::fromStdString(t.file) + QStringLiteral(".bmp"));
    const QString twin = QDir(TwinDir()).filePath(QString::fromStdString(t.file) + QStringLiteral("-plain.bmp"));
    TPicture picture, plain;
    picture.LoadFromFile(file);
    plain.LoadFromFile(twin);
    ASSERT_EQ(picture.Image().size(), plain.Image().size());
    EXPECT_EQ(picture.Image().hasAlphaChannel(), plain.Image().hasAlphaChannel());
    QPoint where;
    EXPECT_LE(LargestDifference(picture.Image(), plain.Image(), where), t.slack)
        << "at (" << where.x() << ", " << where.y() << "): " << std::hex << picture.Image().pixel(where)
        << " instead of " << plain.Image().pixel(where);
}

INSTANTIATE_TEST_SUITE_P(
    HandMade, TwinTest,
    ::testing::Values(
        // Four pixels a byte: a row of one, and rows that end inside a byte and pad past a word.
        Twins{"TwoBitsWidth1", "pal2-1"}, Twins{"TwoBitsWidth5", "pal2-5"}, Twins{"TwoBitsWidth13", "pal2-13"},
        Twins{"TwoBitsWidth17", "pal2-17"},
        // Run-length stretches of odd length, each followed by a byte of padding.
        Twins{"Rle8OddStretches13", "rle8-odd-13"}, Twins{"Rle8OddStretches31", "rle8-odd-31"},
        Twins{"Rle4OddStretches13", "rle4-odd-13"}, Twins{"Rle4OddStretches31", "rle4-odd-31"},
        // OS/2's 24-bit run-length data, in its own header and in the 40-byte one; a jump leaves black.
        Twins{"Rle24Width1", "rle24-1"}, Twins{"Rle24Width7", "rle24-7"}, Twins{"Rle24In40ByteHeader", "rle24-33"},
        Twins{"Rle24Jump", "rle24-jump-9"},
        // OS/2's Huffman 1D: fill to the byte before each end of line, none, no ends of line at all;
        // runs up to the long make-up codes of 2560.
        Twins{"HuffmanWidth1", "huff-1"}, Twins{"HuffmanFilledEndsOfLine", "huff-13"},
        Twins{"HuffmanMakeUpCodes", "huff-301"}, Twins{"HuffmanLongMakeUpCodes", "huff-2700"},
        Twins{"HuffmanWithoutEndsOfLine", "huff-noeol-29"},
        // A PNG file inside, in a 124-byte header and a 40-byte one, one with alpha.
        Twins{"PngWidth5", "png-5"}, Twins{"PngWithAlpha", "png-31"}, Twins{"PngIn40ByteHeader", "png-17"},
        // A JPEG file inside, twinned with libjpeg's own decode of it.
        Twins{"JpegWidth5", "jpeg-5", 2}, Twins{"JpegWidth31", "jpeg-31", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// OS/2's Huffman 1D, one make-up code at a time: a row per length, each a
// run of white and a run of black that need it, ending on it and past it.
// Up to 1728 each colour has its own; from 1792 on both share them.
std::vector<Twins> MakeUpCodes()
{
    std::vector<Twins> rows;
    for (int run = 64; run <= 2560; run += 64)
        rows.push_back({(run <= 1728 ? "HuffmanMakeUp" : "HuffmanSharedMakeUp") + std::to_string(run),
                        "huff-band-" + std::to_string(run)});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(MakeUpCodes, TwinTest, ::testing::ValuesIn(MakeUpCodes()),
                         [](const auto& info) { return info.param.name; });

} // namespace
