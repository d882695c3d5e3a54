// Bitmaps written by real tools: each shows as the reference decoder decodes it, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "platform/Platform.h"

namespace {

constexpr int kField = 289;
constexpr double kMostMeanDifference = 2.0;

QString FixtureDir() { return QStringLiteral(TAPPOMAT_BMP_FIXTURES); }

struct Fixture {
    std::string name; // the file's, as a test name can have it
    QString file;
    std::string reference; // the decoder whose decode is ref/NAME.png
    int slack;             // how far a channel may be from the reference's
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

// references.txt: a line for each fixture, "FILE DECODER SLACK".
std::vector<Fixture> Fixtures()
{
    QFile list(FixtureDir() + QStringLiteral("/references.txt"));
    if (!list.open(QIODevice::ReadOnly))
        return {{"NoFixtures", {}, {}, 0}};
    std::vector<Fixture> fixtures;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3)
            continue;
        std::string name = QFileInfo(QString::fromUtf8(fields[0])).completeBaseName().toStdString();
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        fixtures.push_back({name, QString::fromUtf8(fields[0]), fields[1].toStdString(), fields[2].toInt()});
    }
    return fixtures;
}

// The largest difference in any channel, alpha included, and where it is.
int LargestDifference(const QImage& a, const QImage& b, QPoint& where)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > largest) {
                largest = d;
                where = QPoint(x, y);
            }
        }
    return largest;
}

// The mean difference per colour channel once both are stretched over the field, as the game shows them.
double MeanStretchedDifference(const QImage& a, const QImage& b)
{
    const auto stretched = [](const QImage& image) {
        return image.scaled(kField, kField, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    const QImage s = stretched(a);
    const QImage t = stretched(b);
    double sum = 0;
    for (int y = 0; y < kField; ++y)
        for (int x = 0; x < kField; ++x) {
            const QRgb p = s.pixel(x, y);
            const QRgb q = t.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * kField * kField);
}

class FixtureTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureTest, ShowsAsTheReferenceDecodes)
{
    const Fixture& f = GetParam();
    ASSERT_FALSE(f.file.isEmpty()) << "no references.txt in " << FixtureDir().toStdString();
    const QDir dir(FixtureDir());
    const QImage reference =
        QImage(dir.filePath(QStringLiteral("ref/") + QFileInfo(f.file).completeBaseName() + QStringLiteral(".png")))
            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull()) << "no reference decode for " << f.file.toStdString();
    TPicture picture;
    picture.LoadFromFile(dir.filePath(f.file));
    const QImage shown = picture.Image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), reference.size());

    QPoint where;
    EXPECT_LE(LargestDifference(shown, reference, where), f.slack)
        << "against " << f.reference << "'s decode, at (" << where.x() << ", " << where.y() << "): " << std::hex << shown.pixel(where) << " instead of "
        << reference.pixel(where);
    const double mean = MeanStretchedDifference(shown, reference);
    RecordProperty("MeanStretchedDifference", std::to_string(mean));
    EXPECT_LE(mean, kMostMeanDifference);
}

INSTANTIATE_TEST_SUITE_P(Tools, FixtureTest, ::testing::ValuesIn(Fixtures()),
                         [](const auto& info) { return info.param.name; });

} // namespace
