// The fixture most tests share: a shown TForm1 on a scripted outside world.
// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "FakeServices.h"
#include "Unit1.h"

class GameTest : public ::testing::Test {
protected:
    GameTest()
    {
        Application->OnIdle = [this](TObject* Sender, bool& Done) { form.ApplicationIdle(Sender, Done); };
        form.show();
    }
    ~GameTest() override { Application->OnIdle = nullptr; }

    // One call of the idle handler at the clock's current reading.
    void Idle() { Application->Idle(); }
    // Moves the clock on by `ms` and makes one idle call.
    void IdleAfter(std::uint32_t ms)
    {
        world.clock += ms;
        Idle();
    }
    // One tick, the least time after the last.
    void Tick() { IdleAfter(kTickGapMs + 1); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    void Start() { form.Menu1->trigger(); }
    // A tick on which target k pops up.
    void TickSpawning(int k)
    {
        world.SpawnNext(k);
        Tick();
    }

    // A left click where the player sees `target`'s middle: it goes to
    // whatever is uppermost there, as a real click would.
    void ClickAt(QPoint where)
    {
        QWidget* hit = form.ClientArea->childAt(where);
        ASSERT_NE(hit, nullptr) << "nothing at " << where.x() << "," << where.y();
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(form.ClientArea, where));
    }
    void ClickMiddleOf(int target) { ClickAt(form.Targets[target]->geometry().center()); }

    int UpCount() const
    {
        int up = 0;
        for (TButton* t : form.Targets)
            up += t->Visible();
        return up;
    }

    TFakeServices world;
    TForm1 form;
};
