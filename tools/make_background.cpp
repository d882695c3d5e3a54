// Draws the sample background, a sunny meadow under a rainbow, and writes it as a 24-bit Windows bitmap.
// SPDX-License-Identifier: MIT
//
// Usage: make_background OUTPUT.bmp
// The picture is the same on every run, so the committed data/back.bmp can be
// checked against a fresh one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr int kSize = 289;       // the play field, in pixels
constexpr int kSamples = 4;      // per pixel and axis, for smooth edges
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb under, Rgb over, double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    return {under.r + (over.r - under.r) * alpha, under.g + (over.g - under.g) * alpha,
            under.b + (over.b - under.b) * alpha};
}

constexpr Rgb Hex(std::uint32_t rgb)
{
    return {double((rgb >> 16) & 0xff), double((rgb >> 8) & 0xff), double(rgb & 0xff)};
}

// How far inside an edge a point is, as an opacity over one sample's width.
double Inside(double distanceOutside) { return std::clamp(0.5 - distanceOutside * kSamples, 0.0, 1.0); }

double Smooth(double from, double to, double t) { return std::clamp((t - from) / (to - from), 0.0, 1.0); }

// ---- The parts of the scene, back to front --------------------------------

Rgb Sky(double /*x*/, double y)
{
    return Mix(Hex(0x3d9cf0), Hex(0xc9ecff), Smooth(0, 200, y));
}

constexpr double kSunX = 226, kSunY = 62, kSunRadius = 27, kRayLength = 26;
constexpr int kRays = 12;

Rgb Sun(Rgb under, double x, double y)
{
    const double dx = x - kSunX, dy = y - kSunY;
    const double d = std::hypot(dx, dy);
    // A soft glow, then rays that taper as they leave the disc, then the disc.
    under = Mix(under, Hex(0xfff6c4), 0.55 * (1 - Smooth(kSunRadius, kSunRadius + 2.2 * kRayLength, d)));
    const double angle = std::atan2(dy, dx) * kRays / (2 * kPi);
    const double wedge = std::abs(angle - std::round(angle)); // 0 on a ray's middle, 0.5 between rays
    const double reach = kSunRadius + kRayLength;
    const double rayWidth = 0.22 * (1 - Smooth(kSunRadius, reach, d));
    if (d < reach)
        under = Mix(under, Hex(0xffc933), Inside((wedge - rayWidth) * d * 2 * kPi / kRays));
    under = Mix(under, Hex(0xff9f1c), Inside(d - kSunRadius));
    under = Mix(under, Hex(0xffe14d), Inside(d - (kSunRadius - 3)));
    // A friendly face: two eyes and a smile.
    for (double side : {-1.0, 1.0})
        under = Mix(under, Hex(0x8a4b08), Inside(std::hypot(x - (kSunX + 9 * side), y - (kSunY - 6)) - 3));
    const double smile = std::hypot(x - kSunX, y - (kSunY - 2));
    if (y > kSunY + 4)
        under = Mix(under, Hex(0x8a4b08), Inside(std::abs(smile - 13) - 1.6));
    return under;
}

struct Circle {
    double x, y, r;
};

// A cloud is a few overlapping discs with a flat-ish bottom.
constexpr std::array<std::array<Circle, 4>, 3> kClouds{{
    {{{40, 52, 13}, {56, 43, 17}, {75, 48, 14}, {88, 56, 9}}},
    {{{128, 98, 10}, {142, 89, 14}, {158, 95, 11}, {169, 101, 7}}},
    {{{236, 136, 8}, {248, 129, 11}, {262, 134, 9}, {271, 139, 6}}},
}};

Rgb Clouds(Rgb under, double x, double y)
{
    for (const auto& cloud : kClouds) {
        double outside = 1e9;
        for (const Circle& c : cloud)
            outside = std::min(outside, std::hypot(x - c.x, y - c.y) - c.r);
        // Shaded a little towards the bottom, where the sun doesn't reach.
        const double shade = Smooth(cloud[1].y - cloud[1].r, cloud[1].y + cloud[0].r, y);
        under = Mix(under, Mix(Hex(0xffffff), Hex(0xdbe9f5), shade), Inside(outside));
    }
    return under;
}

constexpr double kBowX = 70, kBowY = 250, kBowInner = 118, kBand = 7;
constexpr std::array<Rgb, 7> kBowColours{Hex(0x8f5bd9), Hex(0x4f6de0), Hex(0x3fb6e8), Hex(0x5cc94a),
                                         Hex(0xffd93b), Hex(0xff9d2e), Hex(0xf5484a)};

Rgb Rainbow(Rgb under, double x, double y)
{
    const double band = (std::hypot(x - kBowX, y - kBowY) - kBowInner) / kBand;
    if (band < -1 || band > double(kBowColours.size()) + 1)
        return under;
    const int i = std::clamp(int(std::floor(band)), 0, int(kBowColours.size()) - 1);
    const double edge = std::max(-band, band - double(kBowColours.size())) * kBand; // outside the whole bow
    return Mix(under, kBowColours[i], 0.8 * Inside(edge));
}

// The two hills' tops.
double BackHill(double x) { return 196 + 14 * std::sin(x / 38 + 0.6) + 6 * std::sin(x / 17); }
double FrontHill(double x) { return 232 + 11 * std::sin(x / 46 + 2.4) + 4 * std::sin(x / 13 + 1); }

Rgb Hills(Rgb under, double x, double y)
{
    under = Mix(under, Mix(Hex(0x8fdc5a), Hex(0x6cc04a), Smooth(190, 250, y)), Inside(BackHill(x) - y));
    return Mix(under, Mix(Hex(0x52b548), Hex(0x2f8f3a), Smooth(225, 289, y)), Inside(FrontHill(x) - y));
}

struct Flower {
    double x, y, r;
    Rgb petals;
};

// Flowers dotted over both hills from a fixed little generator, so every run
// draws the same meadow.
std::vector<Flower> MakeFlowers()
{
    constexpr std::array<Rgb, 5> kPetals{Hex(0xffffff), Hex(0xff6fa8), Hex(0xffe14d), Hex(0xb07cff), Hex(0xff8a3d)};
    std::uint32_t state = 20240611;
    const auto next = [&state](double from, double to) {
        state = state * 1664525u + 1013904223u;
        return from + (to - from) * double(state >> 8) / double(1u << 24);
    };
    std::vector<Flower> flowers;
    while (flowers.size() < 46) {
        const double x = next(4, kSize - 4);
        const double y = next(BackHill(x) + 8, kSize - 4);
        const double nearness = Smooth(190, 289, y); // nearer flowers are bigger
        flowers.push_back({x, y, 2.2 + 2.6 * nearness, kPetals[std::size_t(next(0, kPetals.size()))]});
    }
    std::sort(flowers.begin(), flowers.end(), [](const Flower& a, const Flower& b) { return a.y < b.y; });
    return flowers;
}

Rgb Flowers(Rgb under, double x, double y, const std::vector<Flower>& flowers)
{
    for (const Flower& f : flowers) {
        if (std::abs(x - f.x) > 3 * f.r || std::abs(y - f.y) > 3 * f.r)
            continue;
        for (int p = 0; p < 5; ++p) {
            const double a = 2 * kPi * p / 5 - kPi / 2;
            under = Mix(under, f.petals,
                        Inside(std::hypot(x - (f.x + f.r * std::cos(a)), y - (f.y + f.r * std::sin(a))) - 0.8 * f.r));
        }
        under = Mix(under, Hex(0xf2a900), Inside(std::hypot(x - f.x, y - f.y) - 0.6 * f.r));
    }
    return under;
}

Rgb Scene(double x, double y, const std::vector<Flower>& flowers)
{
    Rgb c = Sky(x, y);
    c = Rainbow(c, x, y);
    c = Sun(c, x, y);
    c = Clouds(c, x, y);
    c = Hills(c, x, y);
    return Flowers(c, x, y, flowers);
}

// ---- The file -------------------------------------------------------------

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// A bottom-up, uncompressed 24-bit bitmap with the common 40-byte header.
std::vector<std::uint8_t> Bitmap(const std::vector<Rgb>& pixels)
{
    constexpr std::uint32_t kHeaders = 14 + 40;
    constexpr std::uint32_t kRow = (kSize * 3 + 3) / 4 * 4;
    constexpr std::uint32_t kPixelsPerMetre = 3780; // 96 dpi
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, kHeaders + kRow * kSize);
    Put32(out, 0);
    Put32(out, kHeaders);
    Put32(out, 40);
    Put32(out, kSize);
    Put32(out, kSize);
    Put16(out, 1);  // planes
    Put16(out, 24); // bits per pixel
    Put32(out, 0);  // no compression
    Put32(out, kRow * kSize);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0);
    Put32(out, 0);
    const auto channel = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgb& c = pixels[std::size_t(y) * kSize + std::size_t(x)];
            out.push_back(channel(c.b));
            out.push_back(channel(c.g));
            out.push_back(channel(c.r));
        }
        out.resize(out.size() + (kRow - kSize * 3), 0);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_background OUTPUT.bmp\n";
        return 2;
    }
    const std::vector<Flower> flowers = MakeFlowers();
    std::vector<Rgb> pixels;
    pixels.reserve(std::size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgb c = Scene(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, flowers);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            constexpr double n = kSamples * kSamples;
            pixels.push_back({sum.r / n, sum.g / n, sum.b / n});
        }
    const std::vector<std::uint8_t> bytes = Bitmap(pixels);
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file.flush()) {
        std::cerr << "make_background: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
