// A scripted outside world: a settable clock, scripted draws, a beep counter and a recorder of dialogs and error boxes.
// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "SeamForTests.h"

class TFakeServices final : public TServices {
public:
    struct Dialog {
        QString text;
        TMsgDlgType type;
        QString caption;
    };

    TFakeServices() { previous_ = UseServices(this); }
    ~TFakeServices() override { UseServices(previous_); }
    TFakeServices(const TFakeServices&) = delete;
    TFakeServices& operator=(const TFakeServices&) = delete;

    std::uint32_t clock = 0;
    // When set, the clock follows it on every read (a real clock, say).
    std::function<std::uint32_t()> follow;
    // Answers for Random, in order; once they run out every draw is
    // otherDraws(n), or without it n - 1, which never makes a target pop up.
    std::deque<int> draws;
    std::function<int(int n)> otherDraws;
    std::vector<int> ranges; // the n of every draw, in order
    int beeps = 0;
    int seeds = 0;
    std::vector<Dialog> dialogs;
    // Runs while each recorded dialog is up, as a modal loop would: by default
    // 20 ms pass and the idle handler is called twice.
    std::function<void()> whileDialogUp = [this] {
        for (int i = 0; i < 2; ++i) {
            clock += 20;
            Application->Idle();
        }
    };
    std::function<void()> whenSeeded; // runs inside each Randomize
    int beepPreparations = 0;
    std::function<void()> whenBeepPrepared;
    // Show real modal boxes instead of recording them.
    bool realDialogs = false;

    // Scripts the next tick's roll: target k pops up, or nothing does.
    void SpawnNext(int k) { draws.insert(draws.end(), {0, k}); }
    void NoSpawnNext() { draws.push_back(1); }

    std::uint32_t Now() override
    {
        if (follow)
            clock = follow();
        return clock;
    }
    void Seed() override
    {
        ++seeds;
        if (whenSeeded)
            whenSeeded();
    }
    int Draw(int n) override
    {
        ranges.push_back(n);
        if (draws.empty())
            return otherDraws ? otherDraws(n) : n - 1;
        const int d = draws.front();
        draws.pop_front();
        return d;
    }
    void Beep() override { ++beeps; }
    void PrepareBeep() override // tests keep away from any sound server
    {
        ++beepPreparations;
        if (whenBeepPrepared)
            whenBeepPrepared();
    }
    void ShowMessage(const QString& caption, const QString& text, TMsgDlgType type) override
    {
        dialogs.push_back({text, type, caption});
        if (realDialogs)
            SystemServices().ShowMessage(caption, text, type);
        else if (whileDialogUp)
            whileDialogUp();
    }

private:
    TServices* previous_;
};
