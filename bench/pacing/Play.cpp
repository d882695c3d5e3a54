// The measuring run: plays whole games on the real TForm1 and records every tick, beep, idle call and frame.
// SPDX-License-Identifier: MIT
#include "Play.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "Figures.h"
#include "Latency.h"
#include "Stats.h"
#include "Unit1.h"
#include "SeamForTests.h"

namespace pacing {
namespace {

constexpr int kSettleMs = 1000; // from showing the window to measuring the menu, and between games

// When the beep's worker took up each beep, on its own thread.
std::mutex beepPlaysMutex;
std::vector<std::int64_t> beepPlaysNs;

void RecordBeepPlay()
{
    const std::int64_t now = NowNs();
    std::lock_guard lock(beepPlaysMutex);
    beepPlaysNs.push_back(now);
}

// The system's clock, draws and beep, timed; the dialogs are counted, not
// shown, so that nobody has to dismiss them.
class TTimedWorld final : public TServices {
public:
    TTimedWorld() { previous_ = UseServices(this); }
    ~TTimedWorld() override { UseServices(previous_); }

    std::vector<double> beepNs;
    std::int64_t lastBeepEndNs = 0;
    int dialogs = 0;
    std::function<void()> onDialog;
    std::function<bool()> realBox;    // whether this dialog is shown for real, for as long as whileBoxUp wants
    std::function<void()> whileBoxUp; // called as the real box goes up; closes it in the end

    std::uint32_t Now() override { return SystemServices().Now(); }
    void Seed() override { SystemServices().Seed(); }
    int Draw(int n) override { return SystemServices().Draw(n); }
    void Beep() override
    {
        const std::int64_t from = NowNs();
        SystemServices().Beep();
        lastBeepEndNs = NowNs();
        beepNs.push_back(double(lastBeepEndNs - from));
    }
    void PrepareBeep() override { SystemServices().PrepareBeep(); }
    void ShowMessage(const QString& caption, const QString& text, TMsgDlgType type) override
    {
        ++dialogs;
        if (onDialog)
            onDialog();
        if (realBox && realBox()) {
            whileBoxUp();
            SystemServices().ShowMessage(caption, text, type);
        }
    }

private:
    TServices* previous_;
};

struct TTick {
    std::int64_t startNs;
    std::int64_t workNs;
    bool beeped;
    std::uint32_t clockMs; // the game's own reading, LastTickTime
};

class TRun {
public:
    TRun(const TPlayOptions& options, TTimedWorld& world) : options_(options), world_(world) {}

    // Wraps the game's idle handler to see each call and each tick.
    void Watch()
    {
        TIdleEvent game = Application->OnIdle;
        Application->OnIdle = [this, game](TObject* Sender, bool& Done) {
            ++calls_;
            const std::int64_t start = NowNs();
            const std::size_t beeps = world_.beepNs.size();
            const int ticksBefore = Form1->GameTicks;
            std::array<bool, kTargetCount> wasUp{};
            if (probe_)
                for (int i = 0; i < kTargetCount; ++i)
                    wasUp[i] = Form1->Targets[i]->Visible();
            game(Sender, Done);
            if (Form1->GameTicks == ticksBefore)
                return;
            if (probe_)
                for (int i = 0; i < kTargetCount; ++i)
                    if (!wasUp[i] && Form1->Targets[i]->Visible())
                        probe_->Shown(i, start);
            const bool beeped = world_.beepNs.size() != beeps;
            ticks_.push_back({start, NowNs() - start, beeped, Form1->LastTickTime});
            if (beeped)
                tickToBeepUs_.push_back(double(world_.lastBeepEndNs - start) / kNsPerUs);
        };
        world_.onDialog = [this] {
            if (world_.dialogs % 2 == 1) // the first of a game's two: its last tick has come
                GameOver();
        };
        world_.realBox = [this] { return lastGame_ && world_.dialogs % 2 == 1 && options_.boxSeconds > 0; };
        world_.whileBoxUp = [this] { MeasureBox(); };
        QTimer::singleShot(kSettleMs, [this] { MeasureMenu(); });
    }

    bool finished = false;

    void Report()
    {
        const auto put = Put;
        put("menu_cpu", menu_.cpu);
        put("menu_wakeups_per_s", menu_.wakeupsPerS);
        put("menu_gui_wakeups_per_s", menu_.threadWakeupsPerS);
        put("menu_calls_per_s", menu_.callsPerS);
        if (options_.boxSeconds > 0) {
            put("box_cpu", box_.cpu);
            put("box_wakeups_per_s", box_.wakeupsPerS);
            put("box_gui_wakeups_per_s", box_.threadWakeupsPerS);
            put("box_calls_per_s", box_.callsPerS);
        }
        TRate game{};
        for (const TRate& r : games_) {
            game.cpu += r.cpu / double(games_.size());
            game.wakeupsPerS += r.wakeupsPerS / double(games_.size());
            game.threadWakeupsPerS += r.threadWakeupsPerS / double(games_.size());
            game.callsPerS += r.callsPerS / double(games_.size());
        }
        put("game_cpu", game.cpu);
        put("game_wakeups_per_s", game.wakeupsPerS);
        put("game_gui_wakeups_per_s", game.threadWakeupsPerS);
        put("game_calls_per_s", game.callsPerS);

        double longest = 0;
        for (double s : lengthsS)
            longest = std::max(longest, s);
        put("game_length_s", longest);
        put("games", double(lengthsS.size()));

        std::vector<double> spacing, clockSpacing, afterBeep, work, beepWork, lateness;
        for (std::size_t i = 0; i < ticks_.size(); ++i) {
            (ticks_[i].beeped ? beepWork : work).push_back(double(ticks_[i].workNs) / kNsPerUs);
            if (i == 0 || gameStarts_.count(i))
                continue; // the first tick of a game has no tick before it
            const double gap = double(ticks_[i].startNs - ticks_[i - 1].startNs) / kNsPerMs;
            spacing.push_back(gap);
            clockSpacing.push_back(double(std::uint32_t(ticks_[i].clockMs - ticks_[i - 1].clockMs)));
            if (ticks_[i - 1].beeped)
                afterBeep.push_back(gap);
            // Due once the millisecond clock has gone 16 steps past the last tick's reading.
            const std::int64_t dueNs = (ticks_[i - 1].startNs / kMsNs + kTickGapMs + 1) * kMsNs;
            lateness.push_back(double(ticks_[i].startNs - dueNs) / kNsPerUs);
        }
        PutSpread("lateness_us", lateness);
        PutSpread("spacing_ms", spacing);
        put("clock_spacing_min_ms", Spread(clockSpacing).min);
        put("spacing_after_beep_max_ms", Spread(afterBeep).max);
        put("tick_work_p99_us", Spread(work).p99);
        put("tick_work_beep_p99_us", Spread(beepWork).p99);

        std::vector<double> beepUs;
        for (double ns : world_.beepNs)
            beepUs.push_back(ns / kNsPerUs);
        put("beeps", double(beepUs.size()));
        PutSpread("beep_us", beepUs);
        PutSpread("tick_to_beep_us", tickToBeepUs_);
        put("dialogs", world_.dialogs);
        PutSpread("tick_to_beep_play_us", TickToBeepPlayUs());

        if (!probe_)
            return;
        probe_->Stop();
        const TLatencyProbe::TResult latency = probe_->Result();
        put("clicks", latency.clicks);
        put("hits", latency.hits);
        put("click_frames", double(latency.clickMs.size()));
        put("popup_frames", double(latency.popUpMs.size()));
        put("unmatched", latency.unmatched);
        PutSpread("click_to_frame_ms", latency.clickMs);
        PutSpread("popup_to_frame_ms", latency.popUpMs);
    }

private:
    // From the start of each tick that beeped to the worker taking that beep
    // up; beeps that folded into one still waiting count once.
    std::vector<double> TickToBeepPlayUs() const
    {
        std::vector<std::int64_t> plays;
        {
            std::lock_guard lock(beepPlaysMutex);
            plays = beepPlaysNs;
        }
        std::vector<double> us;
        std::size_t tick = 0;
        std::int64_t lastBeepStart = -1;
        for (const std::int64_t play : plays) {
            for (; tick < ticks_.size() && ticks_[tick].startNs <= play; ++tick)
                if (ticks_[tick].beeped)
                    lastBeepStart = ticks_[tick].startNs;
            if (lastBeepStart >= 0)
                us.push_back(double(play - lastBeepStart) / kNsPerUs);
            lastBeepStart = -1;
        }
        return us;
    }

    void MeasureMenu()
    {
        const TUsage from = UsageNow(calls_);
        QTimer::singleShot(int(options_.menuSeconds * 1000), [this, from] {
            menu_ = RateBetween(from, UsageNow(calls_));
            StartGame();
        });
    }

    void StartGame()
    {
        gameStarts_.insert(ticks_.size());
        gameFrom_ = UsageNow(calls_);
        Form1->Menu1->trigger();
        if (options_.clicks && !probe_) {
            probe_ = std::make_unique<TLatencyProbe>();
            if (!probe_->Start())
                std::fprintf(stderr, "no X display with DAMAGE and XTEST: nothing clicked\n");
        }
    }

    void GameOver()
    {
        const TUsage to = UsageNow(calls_);
        games_.push_back(RateBetween(gameFrom_, to));
        // The last tick has only just begun: it is the one that called us.
        lengthsS.push_back(double(NowNs() - gameFrom_.wallNs) / kNsPerS);
        if (int(games_.size()) < options_.games)
            QTimer::singleShot(kSettleMs, [this] { StartGame(); });
        else if (options_.boxSeconds > 0)
            lastGame_ = true; // the box comes next, and the end after it
        else
            Finish();
    }

    void Finish()
    {
        QTimer::singleShot(0, [this] { finished = true; Application->Terminate(); });
    }

    // Behind the real box, from when it has settled until it is closed.
    void MeasureBox()
    {
        QTimer::singleShot(kSettleMs, [this] {
            const TUsage from = UsageNow(calls_);
            QTimer::singleShot(int(options_.boxSeconds * 1000), [this, from] {
                box_ = RateBetween(from, UsageNow(calls_));
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    box->accept();
                Finish();
            });
        });
    }

    const TPlayOptions& options_;
    TTimedWorld& world_;
    long calls_ = 0;
    std::vector<TTick> ticks_;
    std::vector<double> tickToBeepUs_; // from a tick's start to its Beep() returning (the last one, at the game's end)
    std::set<std::size_t> gameStarts_;
    std::unique_ptr<TLatencyProbe> probe_; // when clicking
    TUsage gameFrom_;
    TRate menu_;
    TRate box_;
    bool lastGame_ = false; // its "Game Set!" box is to be shown for real
    std::vector<TRate> games_;
    std::vector<double> lengthsS;
};

// The busy-polling loop: handle what is queued, then call the idle handler,
// and unless it left Done true, go round again at once.
void RunBusy(const TRun& run)
{
    Application->MainForm->show();
    while (!run.finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (Application->Idle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

int Play(int& argc, char** argv, const TPlayOptions& options)
{
    TApplication app(argc, argv);
    TTimedWorld world;
    SetBeepPlayHook(&RecordBeepPlay);
    if (options.platform == TPlatform::Idle)
        Application->Initialize(); // starts the program's idle pump
    Application->CreateForm(Form1);
    TRun run(options, world);
    run.Watch();
    if (options.platform == TPlatform::Idle)
        Application->Run();
    else
        RunBusy(run);
    run.Report();
    SetBeepPlayHook(nullptr);
    return 0;
}

} // namespace pacing
