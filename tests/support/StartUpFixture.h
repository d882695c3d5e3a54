// The fixture for start-up tests: a fresh working folder, and the real TForm1 made as the program makes it.
// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FakeServices.h"
#include "Unit1.h"

// Where the BMP test corpus is (its g, q and b folders), or empty.
inline QString CorpusDir()
{
    const QString dir = QStringLiteral(TAPPOMAT_BMP_CORPUS);
    return !dir.isEmpty() && QFileInfo(dir + QStringLiteral("/g")).isDir() ? dir : QString();
}

// Why a test that reads the corpus is skipped, and what to pass.
inline std::string NoCorpus()
{
    const std::string given = TAPPOMAT_BMP_CORPUS;
    return (given.empty() ? std::string("no BMP corpus was given") : "no BMP corpus at " + given) +
           ": configure with -DTAPPOMAT_BMP_CORPUS=/path/to/bmpsuite, the folder of its g, q and b folders";
}

class StartUpTest : public ::testing::Test {
protected:
    StartUpTest() : previousDir_(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        // While an error box is up: is the window already on the screen?
        world.whileDialogUp = [this] { shownUnderBox.push_back(Form1 && Form1->isVisible()); };
    }
    ~StartUpTest() override
    {
        Application->OnIdle = nullptr;
        delete Application->MainForm;
        Application->MainForm = nullptr;
        Form1 = nullptr;
        QDir::setCurrent(previousDir_);
    }

    // What the program's entry does before its event loop.
    void CreateForm() { Application->CreateForm(Form1); }
    // Runs the program's event loop, which shows the main window, and
    // `whileRunning` inside it; then ends the loop.
    void Run(const std::function<void()>& whileRunning)
    {
        bool ran = false;
        QTimer::singleShot(0, Application, [&] {
            whileRunning();
            ran = true;
            Application->Terminate();
        });
        Application->Run();
        EXPECT_TRUE(ran) << "the event loop ended before it got round to the test";
    }
    QString BackBmp() const { return dir.filePath(QStringLiteral("back.bmp")); }
    // The caption the error box must have: the application's title, which
    // nobody sets, so it is the executable's name.
    static QString ExecutableName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

    // Exactly one error box, with the executable's name as caption, naming
    // back.bmp and saying `reason`.
    void ExpectOneErrorBox(const char* reason)
    {
        ASSERT_EQ(world.dialogs.size(), 1u);
        const TFakeServices::Dialog& box = world.dialogs[0];
        EXPECT_EQ(box.type, mtError);
        EXPECT_EQ(box.caption, ExecutableName());
        EXPECT_TRUE(box.text.contains(QStringLiteral("\"") + BackBmp() + QStringLiteral("\""))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(reason))) << box.text.toStdString();
    }

    // A game starts, ticks, and scores a hit.
    void ExpectPlayable()
    {
        ASSERT_NE(Form1, nullptr);
        Form1->Menu1->trigger();
        ASSERT_TRUE(Form1->Playing);
        world.SpawnNext(0);
        world.clock += kTickGapMs + 1;
        Application->Idle();
        EXPECT_EQ(Form1->GameTicks, 1);
        ASSERT_TRUE(Form1->Bu01->Visible());
        QTest::mouseClick(Form1->Bu01, Qt::LeftButton);
        EXPECT_EQ(Form1->Score, 1);
        EXPECT_FALSE(Form1->Bu01->Visible());
    }

    TFakeServices world;
    QTemporaryDir dir;
    std::vector<bool> shownUnderBox;

private:
    QString previousDir_;
};
