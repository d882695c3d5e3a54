// The desktop's settings when its portal answers only after the start has stopped waiting: taken then, whole, with the first frame not held up.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <unistd.h>

#include "Desktop.h"
#include "FakeServices.h"
#include "PrivateBus.h"
#include "Unit1.h"

namespace {

const QString kWm = QStringLiteral("org.gnome.desktop.wm.preferences");

// Whatever is written to stderr while it lives: what the terminal would show.
class TStderrCapture {
public:
    TStderrCapture()
    {
        if (!file_.open())
            return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~TStderrCapture() { Stop(); }

    QByteArray Stop()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        QFile written(file_.fileName());
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};

// Windows made while it lives draw their own title bars, which read the
// desktop's settings afresh; afterwards Qt's palette is back, and the bars
// read the session's settings afresh again.
struct OwnTitleBarsReadAfresh {
    OwnTitleBarsReadAfresh()
    {
        DrawOwnTitleBars(true);
        ReadTitleBarSettingsAgain();
    }
    ~OwnTitleBarsReadAfresh()
    {
        FollowColorScheme(TColorScheme::Unstated);
        ReadTitleBarSettingsAgain();
        DrawOwnTitleBars(std::nullopt);
    }
};

bool Dark(QRgb pixel) { return qGray(pixel) < 100; }

// As a cold start on a desktop that prefers dark, has minimise and close at
// the left and DejaVu Sans Bold 20 for titles, where the game's question
// starts the portal: the game starts as it would without the portal, and
// turns dark, moves its buttons and takes the title font once the answer
// comes, all of it, the window's height with the bar's.
TEST(LateAnswer, TheDesktopsSettingsAreTakenWhenThePortalAnswersAfterTheStart)
{
    // Long past the one wait for it.
    constexpr int kLateMs = 4 * kDesktopSettingTimeoutMs;
    OwnTitleBarsReadAfresh ownBars;
    TPrivateBus bus;
    if (!bus.Start())
        GTEST_SKIP() << bus.Why();
    ASSERT_TRUE(bus.StartPortal(
        false, kLateMs,
        {{{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")}, QVariant(1u)},
         {{kWm, QStringLiteral("button-layout")}, QVariant(QStringLiteral("close,minimize:"))},
         {{kWm, QStringLiteral("titlebar-font")}, QVariant(QStringLiteral("DejaVu Sans Bold 20"))}}));
    TStderrCapture terminal;

    // The start, as the program makes it: the look, then the window, shown.
    QElapsedTimer clock;
    clock.start();
    QObject application;
    FollowDesktopColorScheme(application);
    TFakeServices world;
    TForm1 form;
    // Nothing in the start runs the event loop, so the window as shown is
    // as the start left it: light, with GNOME's buttons, before any answer.
    // How long the start takes is the start-up benchmark's to show; a clock
    // here would measure the machine's load as much.
    form.show();

    QWidget* bar = TitleBarOf(form);
    ASSERT_NE(bar, nullptr);
    const QFont startFont = bar->font();
    const int startHeight = bar->height();
    const auto fill = [&] {
        return form.grab().toImage().pixel(QPoint(form.width() - 3, form.height() - 3) * form.devicePixelRatioF());
    };
    EXPECT_FALSE(Dark(fill())) << "light until the portal says otherwise";
    ASSERT_FALSE(TitleBarLayoutOf(form).close.isEmpty());
    EXPECT_GT(TitleBarLayoutOf(form).close.left(), form.width() / 2) << "GNOME's default: close at the right";
    EXPECT_TRUE(TitleBarLayoutOf(form).minimise.isEmpty());

    const QFont desktops = *ParseDesktopFont(u"DejaVu Sans Bold 20");
    const auto taken = [&] {
        const TTitleBarLayout layout = TitleBarLayoutOf(form);
        return form.palette().color(QPalette::Window).lightness() < 128 && !layout.minimise.isEmpty() &&
               layout.minimise.right() < form.width() / 2 && bar->font().families() == desktops.families() &&
               bar->font().pointSizeF() == desktops.pointSizeF();
    };
    ASSERT_TRUE(QTest::qWaitFor(taken, 10 * kLateMs)) << "the late answers taken";
    EXPECT_GE(clock.elapsed(), kLateMs) << "taken as they came, not before";

    // Whole: the window and its bar repainted dark, the buttons at the left
    // in order, the bar as high as the new font asks and the window grown by
    // as much, its menu and contents below the bar.
    EXPECT_PRED1(Dark, fill()) << "the window's fill";
    EXPECT_PRED1(Dark, form.grab().toImage().pixel(bar->mapTo(&form, QPoint(3, 3)) * form.devicePixelRatioF()))
        << "the title bar";
    const TTitleBarLayout layout = TitleBarLayoutOf(form);
    EXPECT_LT(layout.close.right(), layout.minimise.left()) << "close, then minimise";
    EXPECT_FALSE(layout.title.intersects(layout.minimise));
    EXPECT_NE(bar->font(), startFont);
    EXPECT_GT(bar->height(), startHeight) << "a larger title, a higher bar";
    EXPECT_GE(layout.title.height(), bar->fontMetrics().height());
    EXPECT_EQ(form.contentsMargins().top(), bar->height());
    EXPECT_EQ(form.MainMenu->geometry().top(), bar->height());

    EXPECT_EQ(terminal.Stop().toStdString(), "") << "nothing on the terminal";
}

} // namespace
