// TForm1: starting a game, hitting a target, and the game tick.
// SPDX-License-Identifier: MIT
#include "Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    Targets = {Bu01, Bu02, Bu03, Bu04, Bu05, Bu06, Bu07, Bu08, Bu09,
               Bu10, Bu11, Bu12, Bu13, Bu14, Bu15, Bu16, Bu17};
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    Application->OnIdle = [this](TObject* Sender, bool& Done) { ApplicationIdle(Sender, Done); };
    Randomize();
    Playing = false;
    Image1->Picture()->LoadFromFile(QStringLiteral("back.bmp"));
}

void TForm1::Menu1Click()
{
    Menu1->setEnabled(false);
    for (TButton* target : Targets)
        target->setVisible(false);
    Score = 0;
    GameTicks = 0;
    SpawnRange = kSpawnRangeAtStart;
    Playing = true;
}

void TForm1::Menu2Click() { Application->Terminate(); }

void TForm1::Hit(int target)
{
    if (!Playing)
        return;
    Targets[target]->setVisible(false);
    Score += kTargets[target].Points;
    SpawnRange -= kTargets[target].Points;
}

void TForm1::Bu01Click() { Hit(0); }
void TForm1::Bu02Click() { Hit(1); }
void TForm1::Bu03Click() { Hit(2); }
void TForm1::Bu04Click() { Hit(3); }
void TForm1::Bu05Click() { Hit(4); }
void TForm1::Bu06Click() { Hit(5); }
void TForm1::Bu07Click() { Hit(6); }
void TForm1::Bu08Click() { Hit(7); }
void TForm1::Bu09Click() { Hit(8); }
void TForm1::Bu10Click() { Hit(9); }
void TForm1::Bu11Click() { Hit(10); }
void TForm1::Bu12Click() { Hit(11); }
void TForm1::Bu13Click() { Hit(12); }
void TForm1::Bu14Click() { Hit(13); }
void TForm1::Bu15Click() { Hit(14); }
void TForm1::Bu16Click() { Hit(15); }
void TForm1::Bu17Click() { Hit(16); }

void TForm1::ApplicationIdle(TObject* /*Sender*/, bool& Done)
{
    // Between games the thread sleeps until an event, so LastTickTime is from
    // whenever the last call was: perhaps a whole turn of the clock (49.7
    // days) before Start, which the unsigned difference would take for a
    // moment ago. The first tick of the game is due at once.
    if (Playing && sleptUntilEvent_)
        LastTickTime = timeGetTime() - (kTickGapMs + 1); // wraps with the clock
    TickIfDue(Done);
    // In a game the next work is the next tick, the first reading more than
    // kTickGapMs past the last one: the thread sleeps until then instead of
    // waking every millisecond to find nothing to do. Without a game a tick
    // does nothing, so nothing is due until the player does something.
    sleptUntilEvent_ = !Playing;
    if (Playing)
        Application->IdleUntil(LastTickTime + kTickGapMs + 1); // wraps with the clock
    else
        Application->IdleUntilEvent();
}

void TForm1::TickIfDue(bool& Done)
{
    // Asks to be called again at once: the clock alone paces the game.
    Done = false;
    const std::uint32_t now = timeGetTime();
    if (static_cast<std::uint32_t>(now - LastTickTime) <= kTickGapMs) // unsigned: survives the wrap
        return;
    LastTickTime = now; // also while no game runs, so the first tick may come right after Start
    if (!Playing)
        return;
    Tick();
}

void TForm1::Tick()
{
    ++GameTicks;
    ProgressBar1->StepIt();
    Label1->SetCaption(QStringLiteral("Score = ") + IntToStr(Score));
    if (GameTicks == kGameTicks)
        EndGame(); // and the tick goes on: the last one counts, times out and rolls too

    // The clamp comes before the time-outs, so the roll can see more than
    // kSpawnRangeMax (one more per target left standing at its time-out), but
    // never less than kSpawnRangeMin.
    if (SpawnRange < kSpawnRangeMin)
        SpawnRange = kSpawnRangeMin;
    if (SpawnRange > kSpawnRangeMax)
        SpawnRange = kSpawnRangeMax;

    for (int i = 0; i < kTargetCount; ++i)
        if (Targets[i]->Visible())
            ++ShownTicks[i];

    // The count is left standing at the time-out, so a target that went down
    // unhit slows the spawns on every tick until it pops up again.
    for (int i = 0; i < kTargetCount; ++i) {
        if (ShownTicks[i] == kTargets[i].TimeOut) {
            Targets[i]->setVisible(false);
            ++SpawnRange;
        }
    }

    if (Random(SpawnRange) == 0) {
        const int k = Random(kTargetCount);
        Targets[k]->setVisible(true);
        ShownTicks[k] = 0;
        Beep();
    }
}

void TForm1::EndGame()
{
    // Playing goes false first: the dialogs' own event loops keep calling
    // ApplicationIdle, and those calls must leave the game alone.
    Playing = false;
    Beep();
    MessageDlg(QStringLiteral("Game Set!"), mtWarning, {mbOK});
    MessageDlg(QStringLiteral("Your Total Score is [") + IntToStr(Score) + QStringLiteral("]"), mtInformation,
               {mbOK});
    Menu1->setEnabled(true);
}
