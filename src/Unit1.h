// TForm1, the game's one window: the state of a game and the handlers that drive it.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "Platform.h"
#include "ui_Unit1.h"

// The rules that stay fixed.
inline constexpr int kTargetCount = 17;
inline constexpr int kGameTicks = 3600;             // a game's length, also the time bar's maximum
inline constexpr std::uint32_t kTickGapMs = 15;     // a tick needs more than this since the last one
inline constexpr int kSpawnRangeAtStart = 60;
inline constexpr int kSpawnRangeMin = 10;
inline constexpr int kSpawnRangeMax = 60;

// What a target is worth and how long it stays up, by target index. A hit
// scores Points and takes as much off SpawnRange.
struct TTargetRule {
    int Points;
    std::uint8_t TimeOut; // ticks up before it goes down unhit
};

inline constexpr TTargetRule kLarge{1, 90};
inline constexpr TTargetRule kMedium{2, 60};
inline constexpr TTargetRule kSmall{3, 30};

inline constexpr std::array<TTargetRule, kTargetCount> kTargets{
    kLarge,  kLarge,  kLarge,  kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, // Bu01 - Bu09
    kMedium, kMedium, kMedium, kMedium,                                        // Bu10 - Bu13
    kSmall,  kSmall,  kSmall,  kSmall,                                         // Bu14 - Bu17
};

class TForm1 : public TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The game state; the targets' up or down is their buttons' visibility.
    std::uint32_t LastTickTime = 0;
    std::int32_t GameTicks = 0;
    std::int32_t Score = 0;
    std::int32_t SpawnRange = 0;
    bool Playing = false;
    std::array<std::uint8_t, kTargetCount> ShownTicks{};

    // The 17 targets, by index.
    std::array<TButton*, kTargetCount> Targets{};

    void FormCreate(TObject* Sender);
    void ApplicationIdle(TObject* Sender, bool& Done);

public slots:
    void Menu1Click();
    void Menu2Click();
    void Bu01Click();
    void Bu02Click();
    void Bu03Click();
    void Bu04Click();
    void Bu05Click();
    void Bu06Click();
    void Bu07Click();
    void Bu08Click();
    void Bu09Click();
    void Bu10Click();
    void Bu11Click();
    void Bu12Click();
    void Bu13Click();
    void Bu14Click();
    void Bu15Click();
    void Bu16Click();
    void Bu17Click();

private:
    void Hit(int target);
    void TickIfDue(bool& Done);
    void Tick();
    void EndGame();

    bool sleptUntilEvent_ = false; // the last idle call found no game and let the thread sleep
};

extern TForm1* Form1;
