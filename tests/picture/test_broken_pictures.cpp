// Broken back.bmp files of every kind: each gives one error box saying what is wrong, or shows a sane picture.
// SPDX-License-Identifier: MIT
#include <climits>
#include <functional>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>

#include "BmpBuilder.h"
#include "BmpCheck.h"
#include "StartUpFixture.h"

namespace {

// A relative name, so the makers, the links and the system calls below all act in the current
// working folder.
constexpr const char* kBackBmp = "back.bmp";
// The user id that file access is switched to for the permission case; it must not be 0, which
// could read the file in spite of its mode.
constexpr uid_t kNobody = 65534;

// With a reason, the test looks for an error box and leaves shownSize and check alone; without
// one, it looks for a picture of that size and no box. The name is a std::string because some
// names are put together at run time.
struct BrokenCase {
    std::string name;
    std::function<void()> make; // puts back.bmp into the working folder
    const char* reason;         // what the error box says; nullptr where the picture shows
    QSize shownSize = {};
    // May stay empty: then only the picture's size is compared.
    std::function<void(const QImage&)> check = {};
    bool asOtherUser = false; // load without root's right to read anything
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Its assertions end this function alone. Makers that call it as a last step rely on the test body
// asking HasFatalFailure().
void Write(const QByteArray& bytes)
{
    QFile file(QString::fromLatin1(kBackBmp));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes are captured by value, since the argument is long gone when the test runs. They are
// built along with the list of cases, but reach the disk only when the maker is called.
std::function<void()> File(const QByteArray& bytes)
{
    return [bytes] { Write(bytes); };
}

std::function<void()> Bmp(const TBmpFields& fields) { return File(BuildBmp(fields)); }

// The headers still promise the whole file; only the bytes from length on are missing.
std::function<void()> CutAt(const TBmpFields& fields, int length) { return File(BuildBmp(fields).left(length)); }

// A picture saved by Qt's own writer: yellow, or with `noise`, pixels that differ.
QByteArray Saved(const char* format, int width = 8, int height = 8, bool noise = false)
{
    // A format without alpha, so the saved picture is opaque.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    if (noise)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y * 53) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Not an ASSERT, because those can only be used in functions that return void.
    EXPECT_TRUE(image.save(&buffer, format));
    return buffer.data();
}

// A bitmap said to be `width` x `height` that holds `data` in place of its
// pixels: a PNG file for compression 5, a JPEG file for 4.
TBmpFields Holding(std::uint32_t compression, const QByteArray& data, int width, int height)
{
    TBmpFields s;
    // The size of a version 5 header, in which compression 4 and 5 mean an embedded JPEG or PNG
    // file. With the 64 bytes of an OS/2 header the same fields are refused, as
    // EmbeddedPngInAnOs2Header shows.
    s.headerSize = 124;
    s.width = width;
    s.height = height;
    // The depth is left to the embedded file, so the bitmap has to say 0; EmbeddedPngAt24Bits
    // shows another value refused.
    s.bitsPerPixel = 0;
    s.compression = compression;
    s.pixels.assign(data.begin(), data.end());
    // Tells how long the embedded file is. Raising it by one, with no byte added, makes the case
    // of a PNG longer than the file.
    s.imageSize = static_cast<std::uint32_t>(data.size());
    return s;
}

// The start of a PNG file of `width` x `height`, `depth` bits a channel, in
// red, green, blue and alpha: its signature and header, enough for a check.
QByteArray PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth)
{
    // Starts with the chunk's type because the checksum covers type and data, but not the length
    // in front of them.
    QByteArray chunk("IHDR");
    // PNG numbers have their highest byte first: 4096 becomes 00 00 10 00.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(static_cast<char>(v >> shift & 0xFF));
    // Colour type 6 is red, green, blue and alpha. The three zeros are the compression, the filter
    // and no interlacing.
    chunk.append(static_cast<char>(depth)).append('\6').append(3, '\0');
    // The CRC-32 that PNG uses, worked out bit by bit: it starts from all ones and is inverted at
    // the end. With a wrong sum the header would be reported as damaged, and the cases on its size
    // would test nothing.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : chunk) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // The length is given because the literal holds zero bytes. It is 8 bytes of signature and 4
    // of chunk length, 13: two sizes of 4 bytes and 5 single bytes.
    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12);
    png.append(chunk);
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(static_cast<char>(crc >> shift & 0xFF));
    return png;
}

constexpr std::uint32_t kJpegInside = 4;
constexpr std::uint32_t kPngInside = 5;

// Works on its own copy. The exclusive or always changes the byte and never the length, so only a
// look at the content can find the damage. The index must lie inside the bytes.
QByteArray Flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

// Where a JPEG file's coded data starts: after its start-of-scan header.
qsizetype ScanData(const QByteArray& jpeg)
{
    // FF DA starts the scan header, and the two bytes after it give its length, high byte first.
    // That length counts itself but not the marker: with the marker at 600 and a length of 12, the
    // data starts at 614. The marker has to be there.
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    return scan + 2 + (static_cast<unsigned char>(jpeg[scan + 2]) << 8 | static_cast<unsigned char>(jpeg[scan + 3]));
}

// An OS/2 2.x bitmap, its pixels stored by one of OS/2's own methods.
TBmpFields Os2(int width, int height, std::uint16_t bitsPerPixel, std::uint32_t compression)
{
    TBmpFields s;
    // The 64-byte header gives the compression numbers another meaning: 3 is Huffman 1D and 4 is
    // 24-bit run length, where Windows headers have colour masks and an embedded JPEG.
    s.headerSize = 64;
    s.width = width;
    s.height = height;
    s.bitsPerPixel = bitsPerPixel;
    s.compression = compression;
    return s;
}

// An OS/2 bitmap in 24-bit run-length data.
TBmpFields Rle24(int width, int height, std::vector<std::uint8_t> codes)
{
    // In the codes, a count above 0 is followed by one colour as blue, green, red. A 0 leads in
    // the rest: 0 0 ends the row, 0 1 ends the picture, 0 2 x y jumps, and 0 with 3 or more gives
    // that many separate pixels.
    TBmpFields s = Os2(width, height, 24, 4);
    s.pixels = std::move(codes);
    return s;
}

// An OS/2 bitmap in Huffman 1D from its bits, "1000 000000000001 ...", spaces
// left out and zeros added to fill the last byte. White shows white, black black.
TBmpFields Huffman(int width, int height, const char* bits)
{
    TBmpFields s = Os2(width, height, 1, 3);
    // A white run stores bit 0 and a black run bit 1, so the table has white first.
    s.palette = {0xFFFFFF, 0x000000};
    int count = 0;
    for (const char* c = bits; *c; ++c) {
        if (*c == ' ')
            continue;
        // A new byte begins at every eighth digit. Spaces don't count, so they may stand anywhere
        // between the codes.
        if (count % 8 == 0)
            s.pixels.push_back(0);
        // The first digit goes into the highest bit: "10011" alone gives 10011000, the byte 0x98.
        s.pixels.back() |= static_cast<std::uint8_t>((*c - '0') << (7 - count % 8));
        ++count;
    }
    return s;
}

// The target needn't exist, since symlink() only stores the name; dangling links and loops are
// made this way. Only the pointer is kept, so pass a literal.
std::function<void()> Link(const char* target)
{
    return [target] { ASSERT_EQ(::symlink(target, kBackBmp), 0); };
}

// Wraps the makers below, which return 0 when they succeed, as the system calls do.
std::function<void()> Made(int (*make)(const char* path))
{
    return [make] { ASSERT_EQ(make(kBackBmp), 0); };
}

int MakeFolder(const char* path) { return ::mkdir(path, 0755); }
int MakePipe(const char* path) { return ::mkfifo(path, 0644); }
int MakeSocket(const char* path)
{
    // The socket lives as long as the name does: closing the descriptor is fine.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Cleared first, as the whole structure is handed to bind().
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Cuts a name that is too long and always ends it with a zero; the short relative name fits.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    // If socket() failed, fd is -1 and bind() fails too, so the caller's check for 0 covers both
    // calls.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return bound;
}

// A picture of 16 x 8 at 8 bits a pixel: 54 bytes of headers, 1024 of colour
// table, 128 of pixels. The one the cuts are made in.
const TBmpFields kPal8 = Pal8(16, 8);
// The table follows the headers at byte 54, the pixels follow the table at 54 + 256 × 4 = 1078,
// and the whole file has 1078 + 128 = 1206 bytes. The cuts below are reckoned from these.
constexpr int kPal8TableAt = kBmpInfoHeaderEnd;
constexpr int kPal8PixelsAt = kPal8TableAt + 256 * 4;

// Builds the whole list. Each entry has a name, a maker and a reason, or nullptr and then the size
// and perhaps a check. The names become parts of test names, so they must be unique and hold only
// letters, digits and underscores.
std::vector<BrokenCase> Cases()
{
    const char* cut = "the file is cut short";
    const char* tooLarge = "more than this program can load";
    const char* badJump = "a jump leads out of the picture";
    const QSize pal8Size(16, 8);

    std::vector<BrokenCase> cases;
    // One case for each header field, the file ending after the field's first byte, so a reader
    // can't get by with checking only where a field starts.
    for (const TBmpField& field : kBmpFields)
        cases.push_back({std::string("CutInside") + field.name, CutAt(kPal8, field.offset + 1), cut});
    // A 16-bit bitmap whose colours are told by masks, 5 bits red, 6 green and 5 blue. The mask
    // cases below each change one thing in it.
    const TBmpFields bitFields16 = With(Rgb24(4, 4, [](int, int) { return QColor(Qt::red); }), [](TBmpFields& s) {
        s.bitsPerPixel = 16;
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
        // Four rows of four pixels at 2 bytes each, 32 bytes. The 24-bit pixels took 48, and the
        // rows need no padding in either form.
        s.pixels.resize(4 * 2 * 4);
    });
    // The 12-byte header of OS/2 1.x. It has only 16 bits for the width and the height, which is
    // why 0x8000 reads as a negative width below.
    const TBmpFields core = With(kPal8, [](TBmpFields& s) { s.headerSize = 12; });
    const TBmpFields v5 = With(kPal8, [](TBmpFields& s) { s.headerSize = 124; });
    // A case that shows a picture in spite of odd fields matters as much as one that is refused:
    // it keeps the decoder from growing stricter than it should be.
    cases.insert(cases.end(), {
        {"CutBeforeTheColourTable", CutAt(kPal8, kPal8TableAt), cut},
        {"CutInsideTheColourTable", CutAt(kPal8, kPal8TableAt + 512), cut},
        {"CutBeforeThePixels", CutAt(kPal8, kPal8PixelsAt), cut},
        {"CutInsideThePixels", CutAt(kPal8, kPal8PixelsAt + 64), cut},
        {"CutOneByteShort", CutAt(kPal8, kPal8PixelsAt + 127), cut},
        {"CutInsideTheMasks", CutAt(bitFields16, kBmpInfoHeaderEnd + 6), cut},
        {"CutInsideAVersion5Header", CutAt(v5, 14 + 60), cut},
        {"CutInsideAnOs2Header", CutAt(core, 14 + 6), cut},
        {"CutInsideRunLengthData", Bmp(Rle8(8, 4, {8, 1, 0, 0, 8, 2})), cut},
        {"CutInsideAnAbsoluteRun", Bmp(Rle8(8, 4, {0, 5, 1, 2})), cut},

        {"ZeroWidth", Bmp(With(kPal8, [](TBmpFields& s) { s.width = 0; })), "its width is zero"},
        {"ZeroHeight", Bmp(With(kPal8, [](TBmpFields& s) { s.height = 0; })), "its height is zero"},
        {"NegativeWidth", Bmp(With(kPal8, [](TBmpFields& s) { s.width = -16; })), "its width is negative"},
        {"Os2WidthPast32767", Bmp(With(core, [](TBmpFields& s) { s.width = 0x8000; })), "its width is negative"},
        {"HugeWidthAndHeight", Bmp(With(kPal8, [](TBmpFields& s) { s.width = s.height = 1 << 20; })), tooLarge},
        {"WidthOfInt32Max", Bmp(With(kPal8, [](TBmpFields& s) { s.width = INT32_MAX; s.height = 1; })), tooLarge},
        {"HeightOfInt32Min", Bmp(With(kPal8, [](TBmpFields& s) { s.height = INT32_MIN; })), tooLarge},
        {"OnePixelOverTheLimit", Bmp(With(kPal8, [](TBmpFields& s) { s.width = static_cast<std::int32_t>(kMaxBitmapPixels) + 1; s.height = 1; })), tooLarge},
        {"TopDown", Bmp(With(kPal8, [](TBmpFields& s) { s.height = -8; })), nullptr, pal8Size,
         [](const QImage& shown) {
             // Stored first, shown on top: index x + row, a grey of that value.
             EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
             // The last row stored, row 7, lands at the bottom: index 0 + 7. With the rows turned
             // over it would be 0.
             EXPECT_EQ(shown.pixel(0, 7), qRgb(7, 7, 7));
         }},

        {"Depth0", Bmp(With(kPal8, [](TBmpFields& s) { s.bitsPerPixel = 0; })), "0 bits per pixel is not possible"},
        {"Depth3", Bmp(With(kPal8, [](TBmpFields& s) { s.bitsPerPixel = 3; })), "3 bits per pixel is not possible"},
        {"Depth77", Bmp(With(kPal8, [](TBmpFields& s) { s.bitsPerPixel = 77; })), "77 bits per pixel is not possible"},
        {"Depth2", Bmp(With(kPal8, [](TBmpFields& s) { s.bitsPerPixel = 2; })), nullptr, pal8Size,
         [](const QImage& shown) {
             // The first byte, index 0 + 0 = 0, holds the bottom row's first four pixels: all colour 0.
             EXPECT_EQ(shown.pixel(3, 7), qRgb(0, 0, 0));
             // At 2 bits, 16 pixels take 4 bytes, so 8 rows need 32 of the 128 bytes stored; the
             // rest is ignored. The case after this one keeps 31 and is cut short.
             EXPECT_EQ(shown.pixel(4, 7), qRgb(0, 0, 0)) << "the second byte, index 1, holds 0 0 0 1";
             EXPECT_EQ(shown.pixel(7, 7), qRgb(1, 1, 1));
         }},
        {"TwoBitsCutShort", CutAt(With(kPal8, [](TBmpFields& s) { s.bitsPerPixel = 2; s.pixels.resize(32); }),
                                  kPal8PixelsAt + 31),
         cut},
        // Other decoders pay no heed to the count of planes, always 1 in a bitmap; nor do we.
        {"ZeroPlanes", Bmp(With(kPal8, [](TBmpFields& s) { s.planes = 0; })), nullptr, pal8Size},
        {"TwoPlanes", Bmp(With(kPal8, [](TBmpFields& s) { s.planes = 2; })), nullptr, pal8Size},
        {"Planes65535", Bmp(With(core, [](TBmpFields& s) { s.planes = 65535; })), nullptr, pal8Size},
        {"UnknownHeaderSize", Bmp(With(kPal8, [](TBmpFields& s) { s.headerSize = 66; })), "66 bytes long"},

        {"ColourTableLargerThanTheFile", Bmp(With(kPal8, [](TBmpFields& s) { s.coloursUsed = 0x10000000; })),
         "is larger than the file"},
        {"ColourTableOf300", Bmp(With(kPal8, [](TBmpFields& s) {
             // The table really holds 300 entries, so nothing is missing from the file and only
             // the count is wrong: 8 bits can tell 256 colours apart.
             s.coloursUsed = 300;
             s.palette.resize(300);
         })),
         "more than the 256"},
        {"IndicesPastTheColourTable", Bmp(With(kPal8, [](TBmpFields& s) {
             // The pixels' indices go up to 15 + 7 = 22, far past these four colours. The picture
             // must still load, without a read outside the table.
             s.coloursUsed = 4;
             s.palette.resize(4);
         })),
         nullptr, pal8Size},

        {"Compression7", Bmp(With(kPal8, [](TBmpFields& s) { s.compression = 7; })), "(method 7) this program can't read"},
        {"CompressionUInt32Max", Bmp(With(kPal8, [](TBmpFields& s) { s.compression = UINT32_MAX; })),
         "is not one a Windows bitmap can have"},
        {"EmbeddedJpegOfGreys", Bmp(With(kPal8, [](TBmpFields& s) { s.compression = 4; s.bitsPerPixel = 0; })),
         "the JPEG picture inside it is damaged: it doesn't start as a JPEG file does"},
        {"EmbeddedPngOfGreys", Bmp(With(kPal8, [](TBmpFields& s) { s.compression = 5; s.bitsPerPixel = 0; })),
         "the PNG picture inside it is damaged: it doesn't start as a PNG file does"},
        {"EmbeddedPngOfAnotherSize", Bmp(Holding(kPngInside, Saved("PNG", 9, 9), 16, 8)),
         "the PNG picture inside it is 9 × 9 pixels, where its headers say 16 × 8"},
        // 16 bits a channel: Qt's reader makes 8 bytes a pixel of them.
        {"EmbeddedPngOf16BitsAtHalfTheLimit",
         Bmp(Holding(kPngInside, PngHeader(4096, 2048, 16), 4096, 2048)), cut},
        {"EmbeddedPngOf16BitsPastHalfTheLimit",
         Bmp(Holding(kPngInside, PngHeader(4096, 2049, 16), 4096, 2049)),
         "has 16 bits a colour, which at 4096 × 2049 pixels is more than this program can load"},
        {"EmbeddedPngLongerThanTheFile", Bmp(With(Holding(kPngInside, Saved("PNG", 16, 8), 16, 8),
                                                  [](TBmpFields& s) { s.imageSize += 1; })),
         "the file is cut short: it ends inside the PNG picture it holds"},
        {"EmbeddedPngCutShort", Bmp(Holding(kPngInside, Saved("PNG", 16, 8, true).chopped(20), 16, 8)),
         "the file is cut short: it ends inside the PNG picture it holds"},
        {"EmbeddedPngDamaged", Bmp(Holding(kPngInside, Flipped(Saved("PNG", 16, 8, true), 60), 16, 8)),
         "the PNG picture inside it is damaged: a part of it doesn't match its checksum"},
        {"EmbeddedPngAt24Bits", Bmp(With(Holding(kPngInside, Saved("PNG", 16, 8), 16, 8),
                                         [](TBmpFields& s) { s.bitsPerPixel = 24; })),
         "its compression method (5) doesn't go with its 24 bits per pixel"},
        {"EmbeddedPngInAnOs2Header", Bmp(With(Holding(kPngInside, Saved("PNG", 16, 8), 16, 8),
                                              [](TBmpFields& s) { s.headerSize = 64; })),
         "its colour depth of 0 bits per pixel is not possible"},
        {"EmbeddedPng", Bmp(Holding(kPngInside, Saved("PNG", 16, 8), 16, 8)), nullptr, pal8Size,
         [](const QImage& shown) { EXPECT_EQ(shown.pixel(15, 7), qRgb(255, 255, 0)); }},
        {"EmbeddedJpegOfAnotherSize", Bmp(Holding(kJpegInside, Saved("JPEG", 16, 9), 16, 8)),
         "the JPEG picture inside it is 16 × 9 pixels, where its headers say 16 × 8"},
        {"EmbeddedJpegCutShort", Bmp(Holding(kJpegInside, Saved("JPEG", 16, 8, true).chopped(40), 16, 8)),
         "the file is cut short: it ends inside the JPEG picture it holds"},
        {"EmbeddedJpegWithoutItsEnd", Bmp(Holding(kJpegInside, Saved("JPEG", 16, 8, true).chopped(2), 16, 8)),
         "the file is cut short: it ends inside the JPEG picture it holds"},
        {"EmbeddedPngForAJpeg", Bmp(Holding(kJpegInside, Saved("PNG", 16, 8), 16, 8)),
         "the JPEG picture inside it is damaged: it doesn't start as a JPEG file does"},
        // Damaged coded data in a whole file: shown as the reader makes it out, with nothing on the terminal.
        {"EmbeddedJpegWithDamagedData",
         [] {
             // Noise gives enough coded data to damage; a plain yellow picture has very little.
             const QByteArray jpeg = Saved("JPEG", 16, 8, true);
             QByteArray damaged = jpeg;
             // Changes every third byte, starting a little after the scan header and stopping
             // before the end, so that the closing marker stays whole.
             for (qsizetype at = ScanData(jpeg) + 2; at < jpeg.size() - 4; at += 3) {
                 // Worked out first because the result matters as well: 0xA5 would turn into 0xFF,
                 // which starts a marker, so such a byte is left alone.
                 const char flipped = static_cast<char>(damaged[at] ^ 0x5A);
                 // No marker made or unmade: FF, and the 00 that follows a coded FF, stay.
                 if (damaged[at] != '\xFF' && damaged[at] != '\0' && flipped != '\xFF')
                     damaged[at] = flipped;
             }
             Write(BuildBmp(Holding(kJpegInside, damaged, 16, 8)));
         },
         nullptr, pal8Size},
        {"EmbeddedJpeg", Bmp(Holding(kJpegInside, Saved("JPEG", 16, 8), 16, 8)), nullptr, pal8Size,
         [](const QImage& shown) {
             // JPEG doesn't keep colours exactly, so the pixel only has to be near yellow.
             const QRgb c = shown.pixel(15, 7);
             EXPECT_TRUE(qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) < 20) << std::hex << c << " is not yellow";
         }},

        {"Rle24CutInsideARun", Bmp(Rle24(4, 2, {4, 0x10, 0x20})), cut},
        {"Rle24CutInsideAStretch", Bmp(Rle24(4, 2, {0, 3, 1, 2, 3, 4, 5, 6, 7, 8})), cut},
        {"Rle24RunPastTheRow", Bmp(Rle24(4, 2, {6, 0x10, 0x20, 0x30, 0, 0, 1, 0x40, 0x50, 0x60, 0, 1})), nullptr,
         {4, 2},
         [](const QImage& shown) {
             // The run has six pixels for a row of four: four are drawn, two dropped. Its bytes 10
             // 20 30 are blue, green and red, hence the turned order here.
             EXPECT_EQ(shown.pixel(3, 1), qRgb(0x30, 0x20, 0x10));
             EXPECT_EQ(shown.pixel(0, 0), qRgb(0x60, 0x50, 0x40)) << "the next row starts where its codes say";
             EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 0, 0)) << "skipped pixels show black";
         }},
        {"Rle24JumpPastTheRow", Bmp(Rle24(4, 2, {0, 2, 5, 0, 0, 1})), badJump},
        {"Rle24InAVersion5Header", Bmp(With(Rle24(4, 2, {0, 1}), [](TBmpFields& s) { s.headerSize = 124; })),
         "its compression method (4) doesn't go with its 24 bits per pixel"},

        // Rows of 8: an end of line, then white 8 (10011); black 8 is 000101.
        {"HuffmanCutShort", Bmp(Huffman(8, 2, "000000000001 10011")), cut},
        {"HuffmanCutInsideACode", Bmp(Huffman(8, 2, "000000000001 10011 000000000001 010")), cut}, // the last byte full
        {"HuffmanNotACode", Bmp(Huffman(8, 2, "000000000001 10011 000000001 1111111")),
         "it holds a code that is not a run of white or black"},
        {"HuffmanRunPastTheRow", Bmp(Huffman(8, 2, "000000000001 10011 000000000001 000011")),
         "a run goes past the end of its row"},
        {"HuffmanRowEndsEarly", Bmp(Huffman(8, 2, "000000000001 1000 000000000001 10011")),
         "a row ends before it is full"},
        {"HuffmanAt4Bits", Bmp(With(Huffman(8, 2, "10011 10011"), [](TBmpFields& s) { s.bitsPerPixel = 4; })),
         "its compression method (3) doesn't go with its 4 bits per pixel"},
        {"HuffmanRows", Bmp(Huffman(8, 2, "000000000001 00110101 000101 000000000001 0111 010 1000 11 000000000001")),
         nullptr, {8, 2},
         [](const QImage& shown) {
             // Stored bottom row first: all black; then white 2, black 1, white 3, black 2.
             EXPECT_EQ(shown.pixel(0, 1), qRgb(0, 0, 0));
             // Row 0 is white at 0 and 1, black at 2, white from 3 to 5, black at 6 and 7. The
             // four pixels read are the last of each run, where a length wrong by one shows. Each
             // row starts with a white run, so the all-black row before it starts with white 0,
             // 00110101.
             EXPECT_EQ(shown.pixel(1, 0), qRgb(255, 255, 255));
             EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 0));
             EXPECT_EQ(shown.pixel(5, 0), qRgb(255, 255, 255));
             EXPECT_EQ(shown.pixel(7, 0), qRgb(0, 0, 0));
         }},
        {"RunLength8At24Bits", Bmp(With(kPal8, [](TBmpFields& s) { s.compression = 1; s.bitsPerPixel = 24; })),
         "doesn't go with its 24 bits per pixel"},
        {"Os2Huffman1DOfGreys", Bmp(With(kPal8, [](TBmpFields& s) {
             // With this header size, compression 3 means Huffman data, so the bytes meant as
             // greys are read as codes and don't make sense as such. Depth and table are set to
             // suit, or another error would come first.
             s.headerSize = 64;
             s.bitsPerPixel = 1;
             s.compression = 3;
             s.palette.resize(2);
         })),
         "its compressed picture data is damaged"},
        {"MaskWithAGap", Bmp(With(bitFields16, [](TBmpFields& s) { s.masks[1] = 0x0660; })), "must sit side by side"},
        {"MaskPastTheDepth", Bmp(With(bitFields16, [](TBmpFields& s) { s.masks[0] = 0x1F0000; })),
         "reaches past its 16 bits per pixel"},
        {"NoColourMasks", Bmp(With(bitFields16, [](TBmpFields& s) { s.masks = {0, 0, 0}; })), "hold no colour at all"},
        {"Argb1555InA56ByteHeader", Bmp(With(bitFields16, [](TBmpFields& s) {
             // This header size has room for a fourth mask, the one for alpha.
             s.headerSize = 56;
             s.width = 2;
             s.height = 1;
             s.masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
             // Pairs of bytes, low one first: 00 FC is 0xFC00, the alpha bit and all of red; E0 03
             // is 0x03E0, all of green with the alpha bit clear.
             s.pixels = {0x00, 0xFC, 0xE0, 0x03}; // opaque red, transparent green
         })),
         nullptr, {2, 1},
         [](const QImage& shown) {
             EXPECT_EQ(shown.pixel(0, 0), qRgba(255, 0, 0, 255)) << "a full 5-bit channel and a set alpha bit are full";
             EXPECT_EQ(qAlpha(shown.pixel(1, 0)), 0);
         }},
        {"ChannelsRoundToNearest", Bmp(With(bitFields16, [](TBmpFields& s) {
             s.width = 1;
             s.height = 1;
             // 10 84 is 0x8410, in bits 10000 100000 10000. The two zeros fill the row up to 4
             // bytes.
             s.pixels = {0x10, 0x84, 0, 0}; // 5-6-5: red 16, green 32, blue 16
         })),
         nullptr, {1, 1},
         [](const QImage& shown) {
             // 16 × 255 / 31 = 131.6 and 32 × 255 / 63 = 129.5: rounded down they would be 131 and 129.
             EXPECT_EQ(shown.pixel(0, 0), qRgb(132, 130, 132));
         }},
        {"AlphaZeroThroughout", Bmp(With(bitFields16, [](TBmpFields& s) {
             s.headerSize = 56;
             s.bitsPerPixel = 32;
             s.width = 1;
             s.height = 1;
             s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
             // The one pixel has alpha 0, so the whole picture would be invisible; the colours are
             // then shown opaque. In the 1-5-5-5 case one pixel has its alpha bit set, so there
             // the clear bit of the other counts.
             s.pixels = {0x30, 0x20, 0x10, 0x00};
         })),
         nullptr, {1, 1},
         [](const QImage& shown) { EXPECT_EQ(shown.pixel(0, 0), qRgb(0x10, 0x20, 0x30)) << "shown opaque"; }},
        {"BitFieldsAt8Bits", Bmp(With(kPal8, [](TBmpFields& s) { s.compression = 3; })),
         "doesn't go with its 8 bits per pixel"},

        // Runs past a row's end, as ImageMagick writes each row's padding: cut at the end, nothing wraps.
        {"RunPastTheRow", Bmp(Rle8(8, 2, {9, 50, 0, 0, 3, 100, 0, 1})), nullptr, {8, 2},
         [](const QImage& shown) {
             // Nine pixels of colour 50 for a row of eight: the ninth is dropped. Then 0 0 moves
             // to the row above, where three pixels of 100 follow, and pixel 3 is left unset.
             EXPECT_EQ(shown.pixel(7, 1), qRgb(50, 50, 50));
             EXPECT_EQ(shown.pixel(0, 0), qRgb(100, 100, 100)) << "the next row starts where its codes say";
             EXPECT_EQ(shown.pixel(3, 0), qRgb(0, 0, 0));
         }},
        {"AbsoluteRunPastTheRow", Bmp(Rle8(8, 2, {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1})), nullptr, {8, 2},
         [](const QImage& shown) {
             // Ten separate pixels, 1 to 10, of which the row takes 8. All ten bytes must still be
             // read, or 9 and 10 would be taken for the next code.
             EXPECT_EQ(shown.pixel(7, 1), qRgb(8, 8, 8));
             EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0)) << "the dropped pixels wrap into the next row";
         }},
        {"Rle4RunPastTheRow", Bmp(With(Rle8(4, 2, {5, 0x12, 0, 1}), [](TBmpFields& s) {
             // At 4 bits a run alternates between the two halves of its byte: 5 times 0x12 is 1 2
             // 1 2 1, and the fifth pixel is past the row.
             s.bitsPerPixel = 4;
             s.compression = 2;
             s.palette.resize(16);
         })),
         nullptr, {4, 2},
         [](const QImage& shown) {
             EXPECT_EQ(shown.pixel(0, 1), qRgb(1, 1, 1));
             EXPECT_EQ(shown.pixel(3, 1), qRgb(2, 2, 2));
             EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0)) << "the dropped pixel wraps into the next row";
         }},
        {"JumpJustPastTheLastRowThenEnd", Bmp(Rle8(8, 2, {8, 30, 0, 0, 2, 60, 0, 2, 0, 1, 0, 1})), nullptr, {8, 2},
         [](const QImage& shown) {
             // After the two pixels of 60, the jump goes 0 across and 1 up, to the row just above
             // the picture. Standing there is allowed as long as the end comes next; the jump of
             // five rows in the next case is refused.
             EXPECT_EQ(shown.pixel(1, 0), qRgb(60, 60, 60));
             EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 0));
         }},
        {"JumpPastTheBottom", Bmp(Rle8(8, 2, {0, 2, 0, 5, 0, 1})), badJump},
        {"JumpPastTheRow", Bmp(Rle8(8, 2, {0, 2, 9, 0, 0, 1})), badJump},
        {"RowsPastThePicture", Bmp(Rle8(8, 2, {8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 0, 8, 1, 0, 1})), nullptr, {8, 2}},
        {"RunLengthWithGaps", Bmp(Rle8(8, 4, {0, 2, 2, 1, 3, 200, 0, 1})), nullptr, {8, 4},
         [](const QImage& shown) {
             // A jump to (2, 1) from the bottom, three pixels of grey 200, the end.
             EXPECT_EQ(shown.pixel(3, 2), qRgb(200, 200, 200));
             // One pixel in a row that was jumped over, one on each side of the run from 2 to 4,
             // and one in a row never reached.
             for (QPoint skipped : {QPoint(0, 3), QPoint(1, 2), QPoint(5, 2), QPoint(7, 0)})
                 EXPECT_EQ(shown.pixel(skipped), qRgb(0, 0, 0)) << "skipped pixels show the first colour";
         }},

        {"DataOffsetPastTheEnd", Bmp(With(kPal8, [](TBmpFields& s) { s.dataOffset = 5000; })),
         "would start after the end of the file"},
        {"Os2ShortColourTable", Bmp(With(core, [](TBmpFields& s) { s.palette.resize(16); })), nullptr, pal8Size,
         [](const QImage& shown) {
             // OS/2 1.x has no count of colours: the table ends where the pixels start.
             EXPECT_EQ(shown.pixel(15, 7), qRgb(15, 15, 15));
             // Row 3 from the top is the fifth one stored, number 4, so the index is 14 + 4 = 18,
             // where the table ends at 15.
             EXPECT_EQ(shown.pixel(14, 3), qRgb(0, 0, 0)) << "index 18 is past the table";
         }},
        {"DataOffsetZero", Bmp(With(kPal8, [](TBmpFields& s) { s.dataOffset = 0; })), "would start inside its headers"},
        {"DataOffsetInsideTheColourTable", Bmp(With(kPal8, [](TBmpFields& s) { s.dataOffset = kPal8TableAt + 40; })),
         "would start inside its colour table"},
        {"WrongFileSizeField", Bmp(With(kPal8, [](TBmpFields& s) { s.fileSize = 0x7FFFFFFF; })), nullptr, pal8Size},
        {"WrongImageSizeField", Bmp(With(kPal8, [](TBmpFields& s) { s.imageSize = 0xFFFFFFF0; })), nullptr, pal8Size},
        {"BytesAfterThePixels", Bmp(With(kPal8, [](TBmpFields& s) { s.pixels.resize(s.pixels.size() + 999, 0x5A); })),
         nullptr, pal8Size},

        {"PngRenamed", [] { Write(Saved("PNG")); }, "it is a PNG picture, not a Windows bitmap"},
        {"JpegRenamed", [] { Write(Saved("JPEG")); }, "it is a JPEG picture, not a Windows bitmap"},
        {"EmptyFile", File({}), "the file is empty"},
        {"Text", File("Hello, world!\n"), "it is not a Windows bitmap"},
        {"TooLarge",
         [] {
             // A good bitmap made longer, so nothing but its size can be the reason for turning it
             // down.
             Write(BuildBmp(kPal8));
             ASSERT_EQ(::truncate(kBackBmp, 100 * 1024 * 1024), 0); // sparse: costs nothing
         },
         "the file is too large (100 MB"},

        {"Folder", Made(MakeFolder), "it is a folder, not a file"},
        {"NamedPipe", Made(MakePipe), "it is a named pipe, not a file"},
        {"Socket", Made(MakeSocket), "it is a socket, not a file"},
        {"LinkToADevice", Link("/dev/zero"), "it is a device, not a file"},
        {"DanglingLink", Link("gone.bmp"), "it is a link to \"gone.bmp\", which isn't there"},
        {"LinkLoop", Link(kBackBmp), "leads round in a circle"},
        {"LinkToAGoodFile",
         [] {
             // Clears away what an earlier run may have left under this name.
             QFile::remove(QStringLiteral("good.bmp"));
             QFile good(QStringLiteral("good.bmp"));
             ASSERT_TRUE(good.open(QIODevice::WriteOnly));
             good.write(BuildBmp(kPal8));
             // Closed now, so that the bytes are in the file before it is loaded through the link.
             good.close();
             // Link() only returns a maker; the second pair of brackets runs it.
             Link("good.bmp")();
         },
         nullptr, pal8Size},
        {"NoReadPermission",
         [] {
             Write(BuildBmp(kPal8));
             // The mode is taken away after writing, since opening the file for writing would need
             // it.
             ASSERT_EQ(::chmod(kBackBmp, 0), 0);
             ASSERT_EQ(::chmod(".", 0755), 0); // the other user must be able to look into the folder
         },
         "you have no permission to read it", {}, {}, true},
    });
    return cases;
}

// The file-access id belongs to the thread and not to the test, so a case that changes it would
// spoil the ones after it; the fixture remembers the change and undoes it.
class BrokenBackgroundTest : public StartUpTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    // Root reads any file: for the permission case drop the right to, as far
    // as file access goes, and only for this thread, which does the loading.
    bool BecomeSomeoneElse()
    {
        // An ordinary user is already kept out by the file's mode 0, so there is nothing to drop.
        if (::geteuid() != 0)
            return true;
        ::setfsuid(kNobody);
        // setfsuid() reports the id before the call, so ask again to learn whether it took.
        if (static_cast<uid_t>(::setfsuid(kNobody)) != kNobody)
            return false;
        // Noted only once the change has been confirmed; if it didn't take, the id is still 0 and
        // nothing has to be put back.
        droppedRights_ = true;
        return true;
    }
    // Runs after a failed or skipped test too, and before the destructor of StartUpTest, which
    // then has root's rights again.
    ~BrokenBackgroundTest() override
    {
        if (droppedRights_)
            ::setfsuid(0);
    }

private:
    bool droppedRights_ = false;
};

// The order matters: the file is made with full rights, the fonts are found, then the rights are
// dropped, and only then is the form created that loads the file.
TEST_P(BrokenBackgroundTest, GivesOneErrorBoxOrASanePicture)
{
    const BrokenCase& c = GetParam();
    // Writes the file into the working folder. An assertion that fails in there only ends the
    // maker, hence the question after it.
    c.make();
    if (HasFatalFailure())
        return;
    if (c.asOtherUser) {
        // Lives only to the end of this block, so it is gone before the form under test is made.
        TForm1 warmUp; // Qt finds its fonts now, while it may still read the user's files
    }
    if (c.asOtherUser && !BecomeSomeoneElse())
        GTEST_SKIP() << "running as root without the right to drop file access rights, so a file without read "
                        "permission can't be tested here";
    // Make what the memory held before show, should the decoder leave any
    // pixel unset.
    mallopt(M_PERTURB, 0xA5);
    // While the setting is on, glibc fills the blocks malloc() hands out with a pattern that isn't
    // zero. A skipped pixel the decoder forgot to clear then fails the checks for black, instead
    // of passing by luck.
    CreateForm();
    // Turned off at once, so that only the loading runs with it.
    mallopt(M_PERTURB, 0);

    const TPicture& picture = *Form1->Image1->Picture();
    if (c.reason) {
        ExpectOneErrorBox(c.reason);
        // The box alone isn't enough: no half-read picture may stay in the form.
        EXPECT_TRUE(picture.Empty());
        return;
    }
    // The text after the arrows is only worked out when the check fails, and then there is at
    // least one dialog to read.
    EXPECT_TRUE(world.dialogs.empty()) << world.dialogs[0].text.toStdString();
    // Ends the test when the size is wrong, since the checks read fixed positions that might lie
    // outside a smaller picture.
    ASSERT_EQ(picture.Image().size(), c.shownSize);
    // Calling an empty std::function would throw.
    if (c.check)
        c.check(picture.Image());
}

// Every entry of the list becomes a test of its own, which can be run alone by its name.
INSTANTIATE_TEST_SUITE_P(BackBmp, BrokenBackgroundTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
