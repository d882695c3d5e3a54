// Real-world bitmaps as back.bmp: every good one shows as other decoders show it; no other brings more than an error box.
// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <QDir>

#include "ReferenceDecodes.h"
#include "StartUpFixture.h"

namespace {

QString ReferenceDir() { return QStringLiteral(TAPPOMAT_BMP_FIXTURES "/../bmpsuite"); }

struct CorpusFile {
    std::string name; // folder and file, as a test name can have it
    QString path;     // empty: there is no corpus to read
    bool good;        // from the g folder
};

void PrintTo(const CorpusFile& f, std::ostream* os) { *os << f.name; }

std::vector<CorpusFile> CorpusFiles()
{
    std::vector<CorpusFile> files;
    if (CorpusDir().isEmpty())
        return {{"NoCorpus", {}, false}};
    for (const char* folder : {"g", "q", "b"}) {
        const QDir dir(CorpusDir() + QLatin1Char('/') + QLatin1String(folder));
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name)) {
            std::string name = std::string(folder) + "_" + file.completeBaseName().toStdString();
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c)))
                    c = '_';
            files.push_back({name, file.absoluteFilePath(), folder[0] == 'g'});
        }
    }
    return files;
}

class CorpusTest : public StartUpTest, public ::testing::WithParamInterface<CorpusFile> {};

TEST_P(CorpusTest, ShowsOrGivesOneErrorBox)
{
    const CorpusFile& f = GetParam();
    if (f.path.isEmpty())
        GTEST_SKIP() << NoCorpus();
    ASSERT_EQ(::symlink(f.path.toLocal8Bit().constData(), "back.bmp"), 0);
    CreateForm();

    const QImage& loaded = Form1->Image1->Picture()->Image();
    // The good files, and the questionable ones we read, show as their reference decodes.
    const QString file = QFileInfo(f.path).fileName();
    const auto references = ReadReferences(ReferenceDir());
    const auto reference = references.find(file);
    const bool compared = f.good || (f.path.contains(QStringLiteral("/q/")) && reference != references.end());
    if (!compared && !world.dialogs.empty()) {
        ExpectOneErrorBox("Can't load the picture");
        EXPECT_TRUE(loaded.isNull());
        return;
    }
    ASSERT_TRUE(world.dialogs.empty()) << world.dialogs[0].text.toStdString();
    ASSERT_FALSE(loaded.isNull());
    if (compared) {
        ASSERT_NE(reference, references.end()) << "no reference decode for " << file.toStdString();
        const QImage expected = ReferenceImage(ReferenceDir(), file);
        ASSERT_EQ(loaded.size(), expected.size());
        QPoint where;
        EXPECT_LE(LargestDifference(loaded, expected, where), reference->second.slack)
            << "against " << reference->second.decoder.toStdString() << "'s decode, at (" << where.x() << ", "
            << where.y() << ")";
    }

    QImage shown;
    Run([&] { shown = Form1->Image1->grab().toImage(); });
    // Corners meet corners. (A picture with alpha blends with the window's colour.)
    const QImage opaque = loaded.convertToFormat(QImage::Format_RGB32);
    if (!loaded.hasAlphaChannel()) {
        EXPECT_EQ(shown.pixel(0, 0), opaque.pixel(0, 0));
        EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1),
                  opaque.pixel(opaque.width() - 1, opaque.height() - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Bmpsuite, CorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return info.param.name; });

} // namespace
