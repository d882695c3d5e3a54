// TPicture::LoadFromFile in the image control: the extension picks the format, a failed load keeps the old picture.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "BmpBuilder.h"
#include "Platform.h"

namespace {

// Writes `bytes` under `name` in `dir` and returns the full path. The QFile closes as it leaves
// scope, so the data is flushed before the caller opens the path. The open is checked with EXPECT
// because gtest's ASSERT macros need a function returning void.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A file name and the outcome it must lead to. The content is the same for each case, so only the
// name can decide between loading and the given reason.
struct ExtensionCase {
    const char* name;
    const char* fileName; // holds a sound bitmap
    const char* reason;   // nullptr: it loads
};

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, PicksTheFormat)
{
    const ExtensionCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = WriteFile(dir, c.fileName, BuildBmp(Pal8(4, 4)));
    TPicture picture;
    if (!c.reason) {
        picture.LoadFromFile(path);
        EXPECT_EQ(picture.Image().size(), QSize(4, 4));
        return;
    }
    try {
        picture.LoadFromFile(path);
        // Reached only if nothing was thrown; the check for an empty picture below still runs.
        ADD_FAILURE() << "loaded";
    } catch (const EPlatformError& error) {
        const QString message = QString::fromUtf8(error.what());
        // The message has to name the file as well as the reason, so a user can tell which picture
        // failed.
        EXPECT_TRUE(message.contains(path)) << error.what();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << error.what();
    }
    EXPECT_TRUE(picture.Empty());
}

// Case doesn't matter, and only the last extension counts: "back.bmp.txt" is refused as ".txt"
// although ".bmp" is in its name.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionTest,
    ::testing::Values(ExtensionCase{"Bmp", "back.bmp", nullptr}, ExtensionCase{"UpperCase", "BACK.BMP", nullptr},
                      ExtensionCase{"MixedCase", "back.Bmp", nullptr},
                      ExtensionCase{"Png", "back.png", "pictures of the kind \".png\" can't be loaded"},
                      ExtensionCase{"BmpInsideTheName", "back.bmp.txt", "pictures of the kind \".txt\" can't be loaded"},
                      ExtensionCase{"None", "back", "its name has no extension"}),
    [](const auto& info) { return info.param.name; });

TEST(Picture, AFailedLoadKeepsThePictureThereWas)
{
    QTemporaryDir dir;
    TPicture picture;
    picture.LoadFromFile(WriteFile(dir, "good.bmp", BuildBmp(Pal8(4, 4))));
    // QImage shares its pixels until one side writes, so this copy keeps the old content even if
    // the picture's own image is changed later.
    const QImage before = picture.Image();
    // The first 100 bytes of a larger bitmap, so the load fails on the content, whereas the
    // missing file below fails on opening. The size differs from the good 4 by 4 picture, so one
    // let in by mistake would not compare equal.
    EXPECT_THROW(picture.LoadFromFile(WriteFile(dir, "short.bmp", BuildBmp(Pal8(8, 8)).left(100))), EPlatformError);
    EXPECT_THROW(picture.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp"))), EPlatformError);
    EXPECT_EQ(picture.Image(), before);
}

} // namespace
