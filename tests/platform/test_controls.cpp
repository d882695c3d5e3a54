// The platform's controls: the bar's step, the label's width, a button's up or down.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QWidget>

#include "Platform.h"

namespace {

// One move of the bar: it stands at `from`, takes a single step of `step` and must then show `to`.
// PrintTo gives a failing case its name in place of a dump of its bytes.
struct StepCase {
    const char* name;
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
    int from;
    int step;
    int to;
};

class StepItTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepItTest, StepsAndStartsOverPastTheMaximum)
{
    const StepCase& c = GetParam();
    TProgressBar bar;
    // The range goes in first, so that start values up to 3600 lie inside it by the time setValue
    // gets them.
    bar.setRange(0, 3600);
    bar.SetStep(c.step);
    bar.setValue(c.from);
    // Reaching the maximum exactly is no overrun: 3599 + 1 stays at 3600. Past it, only the excess
    // over 3600 is left: 3600 + 1 gives 1, and 3590 + 20 = 3610 gives 10.
    bar.StepIt();
    EXPECT_EQ(bar.value(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Bar, StepItTest,
                         ::testing::Values(StepCase{"FromEmpty", 0, 1, 1}, StepCase{"ToFull", 3599, 1, 3600},
                                           StepCase{"PastFull", 3600, 1, 1}, StepCase{"BigStepPastFull", 3590, 20, 10}),
                         [](const auto& info) { return info.param.name; });

TEST(Label, GrowsAndShrinksWithItsTextFromItsLeftEdge)
{
    QWidget parent;
    TLabel label(&parent);
    label.setGeometry(192, 288, 62, 17);
    label.SetCaption(QStringLiteral("Score = 1"));
    // Taken after a first SetCaption rather than from the 62 set above, so the last comparison is
    // between two widths worked out from the same text.
    const int narrow = label.width();
    label.SetCaption(QStringLiteral("Score = 10800"));
    EXPECT_GT(label.width(), narrow);
    label.SetCaption(QStringLiteral("Score = 1"));
    EXPECT_EQ(label.width(), narrow);
    EXPECT_EQ(label.x(), 192);
    EXPECT_EQ(label.y(), 288);
    EXPECT_EQ(label.height(), 17);
}

TEST(Label, IsAsWideAsQtsOwnSizeHintForEveryScore)
{
    // The label measures its text itself, in one layout; Qt's size hint is
    // the reference it must agree with, for every score a game can reach.
    constexpr int kMostPoints = 3 * 3600;
    QWidget parent;
    TLabel label(&parent);
    label.setGeometry(192, 288, 62, 17);
    QFont font = label.font();
    font.setPixelSize(17);
    label.setFont(font);
    for (int score = 0; score <= kMostPoints; ++score) {
        label.SetCaption(QStringLiteral("Score = ") + QString::number(score));
        // A fatal check, as one wrong measurement could otherwise be reported for up to 10801
        // scores.
        ASSERT_EQ(label.width(), label.sizeHint().width()) << "score " << score;
    }
}

TEST(Button, UpOrDownIsItsOwnFlagEvenWhileTheWindowIsHidden)
{
    // Qt's isVisible() is true only when the ancestors are shown too, so a hidden parent tells the
    // two flags apart.
    QWidget window; // never shown
    TButton button(&window);
    EXPECT_TRUE(button.Visible());
    EXPECT_FALSE(button.isVisible()) << "why Visible() doesn't use isVisible()";
    button.setVisible(false);
    EXPECT_FALSE(button.Visible());
    button.setVisible(true);
    EXPECT_TRUE(button.Visible());
}

} // namespace
