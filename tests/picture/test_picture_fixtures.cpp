// Bitmaps written by real tools: each shows as the reference decoder decodes it, pixel for pixel.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>

#include "ReferenceDecodes.h"
#include "Platform.h"

namespace {

constexpr int kField = 289;
// Bounds the average difference, while each fixture's own slack bounds its largest one.
constexpr double kMostMeanDifference = 2.0;

QString FixtureDir() { return QStringLiteral(TAPPOMAT_BMP_FIXTURES); }

struct Fixture {
    std::string name; // the file's, as a test name can have it
    QString file;
    TReferenceDecode reference;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> fixtures;
    for (const auto& [file, reference] : ReadReferences(FixtureDir())) {
        // Only the last suffix goes, so a.b.bmp becomes a_b. Names must stay unique after the
        // replacement: a-b.bmp and a_b.bmp would clash, and GoogleTest refuses duplicates.
        std::string name = QFileInfo(file).completeBaseName().toStdString();
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        fixtures.push_back({name, file, reference});
    }
    // With no parameters the test body would never run; this entry's empty file name makes it run
    // once and fail at its first assertion.
    if (fixtures.empty())
        fixtures.push_back({"NoFixtures", {}, {}});
    return fixtures;
}

class FixtureTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureTest, ShowsAsTheReferenceDecodes)
{
    const Fixture& f = GetParam();
    ASSERT_FALSE(f.file.isEmpty()) << "no references.txt in " << FixtureDir().toStdString();
    const QImage reference = ReferenceImage(FixtureDir() + QStringLiteral("/ref"), f.file);
    ASSERT_FALSE(reference.isNull()) << "no reference decode for " << f.file.toStdString();
    TPicture picture;
    picture.LoadFromFile(QDir(FixtureDir()).filePath(f.file));
    const QImage& shown = picture.Image();
    ASSERT_EQ(shown.size(), reference.size());

    QPoint where;
    // The comparison is evaluated before the message is built, so the message can use the position
    // in where.
    EXPECT_LE(LargestDifference(shown, reference, where), f.reference.slack)
        << "against " << f.reference.decoder.toStdString() << "'s decode, at (" << where.x() << ", " << where.y()
        << "): " << std::hex << shown.pixel(where) << " instead of " << reference.pixel(where);
    // Differences that each stay within the slack can still fail here if they are widespread.
    const double mean = MeanStretchedDifference(shown, reference, kField);
    RecordProperty("MeanStretchedDifference", std::to_string(mean));
    EXPECT_LE(mean, kMostMeanDifference);
}

// The list is read while tests are being registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(Tools, FixtureTest, ::testing::ValuesIn(Fixtures()),
                         [](const auto& info) { return info.param.name; });

} // namespace
