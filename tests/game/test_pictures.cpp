// The pictures built into the program: the menu glyphs' and the application icon's file formats.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>

#include <QFile>
#include <QImage>
#include <QtEndian>

namespace {

// Checks the menu glyphs and the application icon byte by byte, then compares the icon and its
// enlargements as images. Resource() returns a file's raw bytes, or none if it can't be opened, so
// a missing file fails the size assertions before anything is read at an offset. Little-endian
// readers pick numbers out of those bytes, and the header and palette helpers serve both file
// formats. Loading the same files with QImage shows what Qt makes of them.
QByteArray Resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// These readers don't check bounds: the caller must first have asserted that the data reaches past
// `at` by the number's size.
quint16 U16(const QByteArray& data, int at) { return qFromLittleEndian<quint16>(data.constData() + at); }
quint32 U32(const QByteArray& data, int at) { return qFromLittleEndian<quint32>(data.constData() + at); }
qint32 I32(const QByteArray& data, int at) { return qFromLittleEndian<qint32>(data.constData() + at); }

constexpr int kFileHeader = 14;
constexpr int kInfoHeader = 40;
constexpr int kColours = 16;

// A BITMAPINFOHEADER at `at` for an uncompressed 16-colour bitmap of the given size.
void ExpectInfoHeader(const QByteArray& data, int at, int width, int height)
{
    EXPECT_EQ(U32(data, at), quint32(kInfoHeader));
    EXPECT_EQ(I32(data, at + 4), width);
    EXPECT_EQ(I32(data, at + 8), height);
    EXPECT_EQ(U16(data, at + 12), 1) << "planes";
    EXPECT_EQ(U16(data, at + 14), 4) << "bits per pixel";
    EXPECT_EQ(U32(data, at + 16), 0u) << "uncompressed";
    // A count of 0 means the full palette for the bit depth, 2 to the 4th or 16 colours, so both
    // forms are accepted.
    const quint32 used = U32(data, at + 32);
    EXPECT_TRUE(used == 0 || used == quint32(kColours)) << used;
}

std::array<QRgb, kColours> Palette(const QByteArray& data, int at)
{
    std::array<QRgb, kColours> colours{};
    for (int i = 0; i < kColours; ++i) {
        // Entries are four bytes long: blue, green, red and an unused one. The bytes are read as
        // unsigned, since 255 in a signed char would be -1.
        const auto* bgr = reinterpret_cast<const uchar*>(data.constData() + at + 4 * i);
        colours[i] = qRgb(bgr[2], bgr[1], bgr[0]);
    }
    return colours;
}

// The usual 16 colours.
constexpr std::array<QRgb, kColours> kUsual{
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// ---- The glyphs ----------------------------------------------------------------

class GlyphFile : public ::testing::TestWithParam<const char*> {};

TEST_P(GlyphFile, Is16By16At4BitsWithItsOwnPaletteOnOlive)
{
    constexpr int kSide = 16;
    const QByteArray bmp = Resource(QStringLiteral(":/%1.bmp").arg(QLatin1String(GetParam())));
    // 14 + 40 + 64 = 118 bytes come before the pixels.
    const int pixels = kFileHeader + kInfoHeader + 4 * kColours;
    // Two pixels share a byte, so a row takes 8 bytes, a multiple of 4 that needs no padding: 118
    // + 128 = 246 bytes in all.
    ASSERT_EQ(bmp.size(), pixels + kSide * kSide / 2);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bmp, 10), quint32(pixels)) << "pixels right after the palette";
    ExpectInfoHeader(bmp, kFileHeader, kSide, kSide);

    std::array<QRgb, kColours> own = kUsual;
    // The two greys differ from the usual ones: the darker comes first here, and both are one less
    // than the usual values.
    own[7] = qRgb(127, 127, 127);
    own[8] = qRgb(191, 191, 191);
    const std::array<QRgb, kColours> palette = Palette(bmp, kFileHeader + kInfoHeader);
    EXPECT_EQ(palette, own);

    // Rows are stored bottom-up: the first pixel is the bottom-left one,
    // whose colour the menu bar leaves transparent.
    const int bottomLeft = uchar(bmp[pixels]) >> 4;
    EXPECT_EQ(palette[bottomLeft], qRgb(128, 128, 0)) << "olive";

    const QImage read(QStringLiteral(":/%1.bmp").arg(QLatin1String(GetParam())));
    EXPECT_EQ(read.size(), QSize(kSide, kSide));
}

INSTANTIATE_TEST_SUITE_P(Pictures, GlyphFile, ::testing::Values("start", "exit"),
                         [](const auto& info) { return std::string(info.param); });

// ---- The application icon --------------------------------------------------------

constexpr int kIconSide = 32;

// Tells whether the icon is transparent at (x, y), counted from the top left. Rows are stored
// bottom-up with the leftmost pixel in the highest bit, so (10, 31) is in the first row, byte 1,
// bit 0x20.
bool MaskSet(const QByteArray& mask, int x, int y)
{
    constexpr int kStride = kIconSide / 8; // already a multiple of 4 bytes
    const uchar row = uchar(mask[(kIconSide - 1 - y) * kStride + x / 8]);
    return row & (0x80 >> (x % 8));
}

TEST(IconFile, Is32By32In16ColoursWithATransparencyMask)
{
    const QByteArray ico = Resource(QStringLiteral(":/MAINICON.ico"));
    // A 6-byte header and one 16-byte directory entry; the last field read from them ends at byte
    // 22.
    ASSERT_GE(ico.size(), 22);
    EXPECT_EQ(U16(ico, 0), 0);
    EXPECT_EQ(U16(ico, 2), 1) << "an icon, not a cursor";
    ASSERT_EQ(U16(ico, 4), 1) << "one image";
    EXPECT_EQ(uchar(ico[6]), kIconSide);
    EXPECT_EQ(uchar(ico[7]), kIconSide);
    EXPECT_EQ(uchar(ico[8]), kColours);
    EXPECT_EQ(U16(ico, 12), 4) << "bits per pixel";

    // Offsets within the image: colour pixels at 40 + 64 = 104, the mask at 104 + 512 = 616, and
    // the end at 616 + 128 = 744.
    const int colour = kInfoHeader + 4 * kColours;
    const int mask = colour + kIconSide * kIconSide / 2;
    const int size = mask + kIconSide * kIconSide / 8;
    const int at = int(U32(ico, 18));
    ASSERT_EQ(U32(ico, 14), quint32(size));
    // The image must run exactly to the end of the file, so the reads below stay inside it.
    ASSERT_EQ(ico.size(), at + size);
    const QByteArray image = ico.mid(at);
    ExpectInfoHeader(image, 0, kIconSide, 2 * kIconSide); // colour and mask bitmaps together
    EXPECT_EQ(Palette(image, kInfoHeader), kUsual);

    // What the icon reader makes of it: transparent exactly where the mask is set.
    const QImage read = QImage(QStringLiteral(":/MAINICON.ico")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), QSize(kIconSide, kIconSide));
    const QByteArray bits = image.mid(mask);
    int clear = 0;
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            clear += MaskSet(bits, x, y);
            EXPECT_EQ(qAlpha(read.pixel(x, y)), MaskSet(bits, x, y) ? 0 : 255) << x << "," << y;
        }
    }
    // With a mask wholly set or wholly clear, the comparison above would say little, so there must
    // be pixels of both sorts.
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, kIconSide * kIconSide);
}

class LargerIcon : public ::testing::TestWithParam<int> {};

TEST_P(LargerIcon, IsTheIconEnlargedPixelForPixel)
{
    const int side = GetParam();
    const QImage icon = QImage(QStringLiteral(":/MAINICON.ico")).convertToFormat(QImage::Format_ARGB32);
    const QImage large =
        QImage(QStringLiteral(":/MAINICON-%1.png").arg(side)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(large.size(), QSize(side, side));
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Rounding down picks the source pixel. At side 64 each one becomes a 2 by 2 block; at
            // side 48 columns 0, 1 and 2 read source columns 0, 0 and 1.
            const QRgb want = icon.pixel(x * kIconSide / side, y * kIconSide / side);
            const QRgb got = large.pixel(x, y);
            // Where the icon is fully transparent its colour can't be seen, so only alpha has to
            // agree there. Counting the mismatches gives one failure instead of up to 65536.
            wrong += qAlpha(got) != qAlpha(want) || (qAlpha(want) != 0 && got != want);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// 32: the copy the window's icon is made from, the icon file's own picture.
INSTANTIATE_TEST_SUITE_P(Pictures, LargerIcon, ::testing::Values(32, 48, 64, 128, 256),
                         [](const auto& info) { return "Side" + std::to_string(info.param); });

} // namespace
