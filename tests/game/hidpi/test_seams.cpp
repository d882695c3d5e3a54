// At the scale the program runs at, fractional too: the targets cover the whole field, so no line of background shows
// between or beside them. SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <QApplication>
#include <QBackingStore>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "Unit1.h"

namespace {

constexpr int kLargeTargets = 9; // Bu01 - Bu09, which tile the field

// Waits until the window has repainted what the last change made dirty.
// Widgets repaint on the window's next update request; one delivered after
// the change has repainted it by the time it has been handled. Qt hands it
// to the window's widget, or (in some releases) to its QWindow first.
class TRepainted : public QObject {
public:
    explicit TRepainted(QWidget& window)
        : window_(window)
        , handle_(window.windowHandle())
    {
        window_.installEventFilter(this);
        handle_->installEventFilter(this);
    }
    ~TRepainted() override
    {
        window_.removeEventFilter(this);
        if (handle_)
            handle_->removeEventFilter(this);
    }
    // Whatever changed since the last wait is on the window's image.
    bool Wait()
    {
        requested_ = false;
        return QTest::qWaitFor([this] { return requested_; });
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        requested_ |= event->type() == QEvent::UpdateRequest;
        return false;
    }

private:
    QWidget& window_;
    QPointer<QWindow> handle_;
    bool requested_ = false;
};

// The game's window over a background all of one colour, as the window's
// image holds it: what the display is handed, not a fresh rendering.
class TWindowOver {
public:
    explicit TWindowOver(QColor colour)
    {
        QImage background(289, 289, QImage::Format_RGB32);
        background.fill(colour);
        const QString file = dir_.filePath(QStringLiteral("back.bmp"));
        EXPECT_TRUE(background.save(file, "BMP"));
        form.Image1->Picture()->LoadFromFile(file);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        repainted_.emplace(form);
        form.update();
        EXPECT_TRUE(repainted_->Wait());
    }
    void Change(const std::function<void(TForm1&)>& change)
    {
        change(form);
        EXPECT_TRUE(repainted_->Wait());
    }
    QImage Shot() const
    {
        // The offscreen platform's window image is one in memory.
        const auto* image = dynamic_cast<const QImage*>(form.backingStore()->paintDevice());
        return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
    }

    TForm1 form;

private:
    QTemporaryDir dir_;
    std::optional<TRepainted> repainted_;
};

std::string Box(const QRect& box)
{
    return QStringLiteral("%1x%2+%3+%4").arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y()).toStdString();
}

// Where two shots differ, and how many pixels.
struct TDifference {
    QRect box;
    int pixels = 0;
};

TDifference Compare(const QImage& a, const QImage& b)
{
    TDifference difference;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++difference.pixels;
                difference.box |= QRect(x, y, 1, 1);
            }
    return difference;
}

void HideAll(TForm1& form)
{
    for (TButton* target : form.Targets)
        target->setVisible(false);
}

void ShowAll(TForm1& form)
{
    for (TButton* target : form.Targets)
        target->setVisible(true);
}

// The field's rectangle in the window's device pixels: from its left and top
// edges, rounded, to its right and bottom ones, rounded.
QRect FieldOnDevice(const TForm1& form, qreal scale)
{
    const QRect field(form.Image1->mapTo(&form, QPoint()), form.Image1->size());
    const auto rounded = [scale](int logical) { return int(std::lround(logical * scale)); };
    return QRect(QPoint(rounded(field.left()), rounded(field.top())),
        QPoint(rounded(field.right() + 1) - 1, rounded(field.bottom() + 1) - 1));
}

// The same window over a magenta and over a green background: wherever the
// background shows, the two shots differ.
TEST(SeenOverTwoBackgrounds, WithEveryTargetDownTheWholeFieldShows)
{
    TWindowOver magenta(Qt::magenta);
    TWindowOver green(Qt::green);
    magenta.Change(HideAll);
    green.Change(HideAll);
    EXPECT_EQ(
        Box(Compare(magenta.Shot(), green.Shot()).box), Box(FieldOnDevice(magenta.form, qApp->devicePixelRatio())));
}

// Ways the large targets come to cover the field; each step is repainted
// before the next, so a step repaints only what it changed.
struct TTiling {
    const char* name;
    std::vector<std::function<void(TForm1&)>> steps;
};

void PrintTo(const TTiling& row, std::ostream* out) { *out << row.name; }

class TargetsTileTheField : public ::testing::TestWithParam<TTiling> { };

TEST_P(TargetsTileTheField, NoBackgroundShowsBetweenOrBesideThem)
{
    TWindowOver magenta(Qt::magenta);
    TWindowOver green(Qt::green);
    for (const auto& step : GetParam().steps) {
        magenta.Change(step);
        green.Change(step);
    }
    const QImage a = magenta.Shot();
    const QImage b = green.Shot();
    ASSERT_FALSE(a.isNull()) << "no window image to look at";
    ASSERT_EQ(a.size(), b.size());
    const TDifference seam = Compare(a, b);
    EXPECT_EQ(seam.pixels, 0) << "at scale " << qApp->devicePixelRatio() << ", the background shows on " << seam.pixels
                              << " pixels, within " << Box(seam.box) << " of the " << a.width() << "x" << a.height()
                              << " window";
}

std::vector<std::function<void(TForm1&)>> LargeUpOneByOne()
{
    std::vector<std::function<void(TForm1&)>> steps { HideAll };
    for (int i = 0; i < kLargeTargets; ++i)
        steps.push_back([i](TForm1& form) { form.Targets[i]->setVisible(true); });
    return steps;
}

INSTANTIATE_TEST_SUITE_P(Seams, TargetsTileTheField,
    ::testing::Values(TTiling { "AsTheWindowOpens", {} }, TTiling { "AllUpAgainAtOnce", { HideAll, ShowAll } },
        TTiling { "LargeOnesUpAgainOneByOne", LargeUpOneByOne() }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
