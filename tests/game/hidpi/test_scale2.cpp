// At scale 2: the background keeps every pixel of a picture twice the field's size, and the boxes' icons are sharp.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include "Dialogs.h"
#include "SeamForTests.h"

namespace {

constexpr int kField = 289;
constexpr int kScale = 2;

struct TStripes {
    const char* name;
    bool vertical;
};

class StretchedAtScale2 : public ::testing::TestWithParam<TStripes> {};

// 1-px stripes, black and white, across or down a picture of the field's
// device pixels: stretched onto the field they must all still be there.
TEST_P(StretchedAtScale2, KeepsOnePixelStripes)
{
    ASSERT_EQ(qApp->devicePixelRatio(), kScale);
    const int side = kField * kScale;
    QImage stripes(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            stripes.setPixel(x, y, ((GetParam().vertical ? x : y) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("back.bmp"));
    ASSERT_TRUE(stripes.save(file, "BMP"));

    TImage image;
    image.setGeometry(0, 0, kField, kField);
    image.SetStretch(true);
    image.Picture()->LoadFromFile(file);
    image.show();
    const QImage shown = image.grab().toImage().convertToFormat(QImage::Format_RGB32);

    ASSERT_EQ(shown.size(), QSize(side, side));
    int wrong = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            wrong += shown.pixel(x, y) != stripes.pixel(x, y);
    EXPECT_EQ(wrong, 0) << "of " << side * side << " device pixels";
}

INSTANTIATE_TEST_SUITE_P(Stripes, StretchedAtScale2,
                         ::testing::Values(TStripes{"Vertical", true}, TStripes{"Horizontal", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxAtScale2, ItsIconHasADevicePixelForEachOfTheScreens)
{
    TForm window;
    window.resize(200, 200);
    window.show();
    QWidget* previous = BoxOwner();
    OwnBoxesBy(&window);
    QPixmap icon;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icon = box->iconPixmap();
            box->accept();
        }
    });
    SystemServices().ShowMessage(QStringLiteral("警告"), QStringLiteral("Game Set!"), mtWarning);
    OwnBoxesBy(previous);

    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.devicePixelRatio(), kScale);
    EXPECT_EQ(icon.width(), QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize) * kScale);
}

} // namespace
