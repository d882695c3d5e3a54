// Loading back.bmp: every corpus file and the tools' fixtures, the largest pictures we accept, the costliest refusals, and painting over the field.
// SPDX-License-Identifier: MIT
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BmpBuilder.h"
#include "BmpCheck.h"
#include "Platform.h"

namespace {

constexpr int kField = 289;
constexpr int kLargestSide = static_cast<int>(kMaxBitmapSide);
constexpr std::uint8_t kAbsoluteRun = 255;
constexpr int kFreshBlockBytes = 128 * 1024; // glibc's starting mmap threshold

// One load, as FormCreate does it; false when the file is refused.
bool LoadOnce(const QString& path, TPicture& picture)
{
    try {
        picture.LoadFromFile(path);
        return true;
    } catch (const EPlatformError&) {
        return false;
    }
}

void BM_Load(benchmark::State& state, const QString& path)
{
    TPicture picture;
    bool loaded = false;
    for (auto _ : state)
        loaded = LoadOnce(path, picture);
    state.SetLabel(loaded ? "shown" : "refused");
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_PaintStretched(benchmark::State& state, const QString& path)
{
    TImage image;
    image.resize(kField, kField);
    image.SetStretch(true);
    image.Picture()->LoadFromFile(path);
    QImage target(kField, kField, QImage::Format_RGB32);
    for (auto _ : state) {
        image.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}

// What this machine takes to hand out fresh memory and touch it once: most of
// what loading a large picture costs.
void BM_TouchFreshMemory(benchmark::State& state)
{
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    for (auto _ : state) {
        auto* block = static_cast<char*>(std::malloc(bytes));
        std::memset(block, 1, bytes);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_TouchFreshMemory)->Arg(16)->Arg(64)->ArgName("MiB")->Unit(benchmark::kMillisecond);

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("can't write %s", qPrintable(path));
}

TBmpFields Largest24Bit()
{
    TBmpFields s;
    s.width = s.height = kLargestSide;
    s.pixels.assign(static_cast<std::size_t>(kLargestSide) * kLargestSide * 3, 0x7F);
    return s;
}

// Every pixel given one by one: the most work for the run-length walk and the decoder.
TBmpFields LargestRunLength()
{
    std::vector<std::uint8_t> codes;
    for (int row = 0; row < kLargestSide; ++row) {
        for (int x = 0; x < kLargestSide;) {
            const int n = std::min<int>(kAbsoluteRun, kLargestSide - x);
            codes.push_back(0);
            codes.push_back(static_cast<std::uint8_t>(n));
            codes.insert(codes.end(), static_cast<std::size_t>(n + (n & 1)), static_cast<std::uint8_t>(row));
            x += n;
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    return Rle8(kLargestSide, kLargestSide, std::move(codes));
}

// The largest picture at 32 bits a pixel through 10-10-10 masks: every channel scaled pixel by pixel.
TBmpFields LargestWideMasks()
{
    TBmpFields s;
    s.width = s.height = kLargestSide;
    s.bitsPerPixel = 32;
    s.compression = 3;
    s.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
    s.pixels.assign(static_cast<std::size_t>(kLargestSide) * kLargestSide * 4, 0x5A);
    return s;
}

// The largest ARGB1555 picture in a 56-byte header: alpha to look at in every pixel.
TBmpFields LargestArgb1555()
{
    TBmpFields s;
    s.headerSize = 56;
    s.width = s.height = kLargestSide;
    s.bitsPerPixel = 16;
    s.compression = 3;
    s.masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
    s.pixels.assign(static_cast<std::size_t>(kLargestSide) * kLargestSide * 2, 0xA5);
    return s;
}

// Every row a run of 255 past the row's end and more runs after it, all to be dropped.
TBmpFields LargestRunsPastTheRow()
{
    std::vector<std::uint8_t> codes;
    for (int row = 0; row < kLargestSide; ++row) {
        for (int x = 0; x < kLargestSide + 2 * 255; x += 255)
            codes.insert(codes.end(), {255, static_cast<std::uint8_t>(row)});
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    return Rle8(kLargestSide, kLargestSide, std::move(codes));
}

// ---- The kinds few tools write, at the field's size and at the largest ------------

// Four colours, every pixel its neighbour's next.
TBmpFields Pal2(int side)
{
    TBmpFields s;
    s.width = s.height = side;
    s.bitsPerPixel = 2;
    s.palette = {0xFFF0C0, 0x2040A0, 0xC02060, 0x30A040};
    const auto rowBytes = static_cast<std::size_t>(BmpRowBytes(side, 2));
    s.pixels.assign(rowBytes * side, 0x1B); // 0 1 2 3
    return s;
}

// OS/2's 24-bit run-length data, every pixel given one by one: the most work a pixel.
TBmpFields Rle24Given(int side)
{
    std::vector<std::uint8_t> codes;
    for (int row = 0; row < side; ++row) {
        for (int x = 0; x < side;) {
            const int n = std::max(3, std::min<int>(kAbsoluteRun, side - x));
            codes.push_back(0);
            codes.push_back(static_cast<std::uint8_t>(n));
            for (int i = 0; i < n; ++i)
                codes.insert(codes.end(), {static_cast<std::uint8_t>(x + i), static_cast<std::uint8_t>(row), 0x80});
            if (n & 1)
                codes.push_back(0);
            x += n;
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    TBmpFields s;
    s.headerSize = 64;
    s.width = s.height = side;
    s.compression = 4;
    s.pixels = std::move(codes);
    return s;
}

// OS/2's Huffman 1D, white and black taking turns pixel by pixel: a code for every pixel.
TBmpFields HuffmanTakingTurns(int side)
{
    std::string bits;
    for (int row = 0; row < side; ++row) {
        bits += "000000000001"; // end of line
        for (int x = 0; x < side; ++x)
            bits += x % 2 ? "010" : "000111"; // black 1, white 1
    }
    bits.append(-bits.size() % 8, '0');
    TBmpFields s;
    s.headerSize = 64;
    s.width = s.height = side;
    s.bitsPerPixel = 1;
    s.compression = 3;
    s.palette = {0xFFFFFF, 0x000000};
    for (std::size_t i = 0; i < bits.size(); i += 8)
        s.pixels.push_back(static_cast<std::uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    return s;
}

// A PNG or JPEG file inside a bitmap, written by Qt from a photograph-like picture: smooth with detail.
TBmpFields Holding(const char* format, std::uint32_t compression, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb(x * 255 / side, y * 255 / side, (x ^ y) & 0xFF));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("can't write %s", format);
    TBmpFields s;
    s.headerSize = 124;
    s.width = s.height = side;
    s.bitsPerPixel = 0;
    s.compression = compression;
    s.pixels.assign(buffer.data().begin(), buffer.data().end());
    s.imageSize = static_cast<std::uint32_t>(s.pixels.size());
    return s;
}

void RegisterKinds(const QTemporaryDir& dir)
{
    for (int side : {kField, kLargestSide}) {
        const auto add = [&dir, side](const char* name, const TBmpFields& fields) {
            const std::string label = std::string(name) + "_" + std::to_string(side);
            const QString path = dir.filePath(QString::fromStdString(label) + QStringLiteral(".bmp"));
            Write(path, BuildBmp(fields));
            benchmark::RegisterBenchmark(("BM_Load/kinds/" + label).c_str(), BM_Load, path)
                ->Unit(side == kField ? benchmark::kMicrosecond : benchmark::kMillisecond);
        };
        add("Pal2", Pal2(side));
        add("Rle24", Rle24Given(side));
        add("Huffman1D", HuffmanTakingTurns(side));
        add("Png", Holding("PNG", 5, side));
        add("Jpeg", Holding("JPEG", 4, side));
    }
}

// The synthetic cases, written once into `dir`; each registers a load benchmark.
void RegisterWorstCases(const QTemporaryDir& dir)
{
    const auto add = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".bmp"));
        Write(path, bytes);
        benchmark::RegisterBenchmark((std::string("BM_Load/worst/") + name).c_str(), BM_Load, path)
            ->Unit(benchmark::kMillisecond);
        return path;
    };
    const QString largest = add("Largest24Bit", BuildBmp(Largest24Bit()));
    add("LargestRunLength", BuildBmp(LargestRunLength()));
    add("LargestRunLengthAllSkipped", BuildBmp(Rle8(kLargestSide, kLargestSide, {0, 1})));
    add("LargestRunsPastTheRow", BuildBmp(LargestRunsPastTheRow()));
    add("LargestWideMasks", BuildBmp(LargestWideMasks()));
    add("LargestArgb1555", BuildBmp(LargestArgb1555()));
    const QByteArray whole = BuildBmp(Largest24Bit());
    add("Largest24BitCutInHalf", whole.left(whole.size() / 2));
    add("HugeHeader", BuildBmp(With(Pal8(1, 1), [](TBmpFields& s) { s.width = s.height = 1 << 30; })));
    const QString sparse = add("TooLargeSparse", BuildBmp(Pal8(4, 4)));
    if (::truncate(sparse.toLocal8Bit().constData(), 100 * 1024 * 1024) != 0)
        qFatal("can't grow %s", qPrintable(sparse));
    const QString pipe = dir.filePath(QStringLiteral("NamedPipe.bmp"));
    if (::mkfifo(pipe.toLocal8Bit().constData(), 0644) != 0)
        qFatal("can't make %s", qPrintable(pipe));
    benchmark::RegisterBenchmark("BM_Load/worst/NamedPipe", BM_Load, pipe)->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("BM_PaintStretched/Largest24Bit", BM_PaintStretched, largest)
        ->Unit(benchmark::kMillisecond);
}

// A load benchmark for every bitmap in `dir`, named `prefix`/FILE.
void RegisterFolder(const QString& dir, const std::string& prefix)
{
    for (const QFileInfo& file : QDir(dir).entryInfoList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name))
        benchmark::RegisterBenchmark(("BM_Load/" + prefix + "/" + file.fileName().toStdString()).c_str(), BM_Load,
                                     file.absoluteFilePath())
            ->Unit(benchmark::kMicrosecond);
}

// The corpus's files, where a corpus was given, and the tools' fixtures.
void RegisterCorpus(const QString& corpus)
{
    if (corpus.isEmpty())
        std::fprintf(stderr, "no BMP corpus was given, so its files are left out: configure with "
                             "-DTAPPOMAT_BMP_CORPUS=/path/to/bmpsuite, the folder of its g, q and b folders\n");
    else
        for (const char* folder : {"g", "q", "b"})
            RegisterFolder(corpus + QLatin1Char('/') + QLatin1String(folder), folder);
    RegisterFolder(QStringLiteral(TAPPOMAT_BMP_FIXTURES), "tools");
    const QString pal8 = corpus + QStringLiteral("/g/pal8.bmp");
    if (!corpus.isEmpty() && QFileInfo::exists(pal8))
        benchmark::RegisterBenchmark("BM_PaintStretched/g/pal8.bmp", BM_PaintStretched, pal8)
            ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    // The game loads its picture once, into memory fresh from the system.
    // glibc would otherwise keep freed large blocks around after the first
    // iteration and hand them out again, already touched: pin its threshold
    // so every large block is fresh, as it is at start-up.
    mallopt(M_MMAP_THRESHOLD, kFreshBlockBytes);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    QTemporaryDir dir;
    RegisterCorpus(QStringLiteral(TAPPOMAT_BMP_CORPUS));
    RegisterWorstCases(dir);
    RegisterKinds(dir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
