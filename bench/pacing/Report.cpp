// The pacing benchmark's report, printed as Markdown tables.
// SPDX-License-Identifier: MIT
#include "Report.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "Stats.h"
#include "Unit1.h"

namespace pacing {
namespace {

// From Start to the last tick at the least spacing, the first tick coming at once.
constexpr double kIdealGameS = (kGameTicks - 1) * (kTickGapMs + 1) / 1000.0;

// A figure not measured on one side is NaN, and left blank.
void Row(const char* what, const char* goal, const char* format, double idle, double busy)
{
    // An empty buffer still goes through %14s below, so an unmeasured cell comes out as 14 blanks
    // and the columns stay aligned.
    char a[32] = "", b[32] = "";
    if (!std::isnan(idle))
        std::snprintf(a, sizeof a, format, idle);
    if (!std::isnan(busy))
        std::snprintf(b, sizeof b, format, busy);
    // The widths are minimums: a label longer than 34 characters pushes its row out of line but
    // isn't cut.
    std::printf("| %-34s | %-14s | %14s | %14s |\n", what, goal, a, b);
}

void Header(const char* left, const char* right)
{
    std::printf("| %-34s | %-14s | %14s | %14s |\n", "figure", "goal", left, right);
    // Each run of dashes is the column's width plus the blank on either side, 34 + 2 and 14 + 2,
    // so a width changed in Row has to change here too.
    std::printf("|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(16, '-').c_str(),
                std::string(16, '-').c_str(), std::string(16, '-').c_str());
}

} // namespace

// Joins the runs' figures by key. The keys are plain strings that must match those Play prints,
// and a misspelt or renamed one raises no error: its cell just turns blank. Nothing is measured
// here, though the spreads of the launch and exit times are worked out on the spot.
void Report(const TFigures& idle, const TFigures& busy, const TFigures& latency, const TFigures& floor,
            const TLaunchResult& launch, const TExitResult& exits)
{
    // NaN stands for a missing figure because it survives the scaling and the percentage sums
    // below, so Row can still recognise it. A 0 would look like a measurement.
    auto get = [](const TFigures& f, const char* key) {
        const auto it = f.find(key);
        return it == f.end() ? std::nan("") : it->second; // left blank
    };
    // The scale turns a fraction into the unit of the label: a CPU share of 0.0075 with scale 100
    // prints as 0.75.
    auto both = [&](const char* what, const char* goal, const char* format, const char* key, double scale = 1) {
        Row(what, goal, format, get(idle, key) * scale, get(busy, key) * scale);
    };
    std::printf("\n");
    Header("idle pump", "busy polling");
    both("games played", "", "%.0f", "games");
    // Play gives the longest of its games here, not their mean.
    Row("game length, Start to last tick (s)", "<= 57.7", "%.3f", get(idle, "game_length_s"),
        get(busy, "game_length_s"));
    // A game of 57.7 s gives (57.7 / 57.584 - 1) * 100 = 0.20. The 57.584 in the label is fixed
    // text, while the sum uses kIdealGameS, so a new tick count or gap needs the label edited as
    // well.
    Row("  over the ideal 57.584 s (%)", "<= 1", "%.2f", (get(idle, "game_length_s") / kIdealGameS - 1) * 100,
        (get(busy, "game_length_s") / kIdealGameS - 1) * 100);
    both("tick spacing min (ms)", ">= 16", "%.3f", "spacing_ms_min");
    // Differences of whole-millisecond readings, hence no decimals. They can disagree with the row
    // above: ticks at 10.9 and 26.0 ms are 15.1 ms apart, yet read 10 and 26, a gap of 16.
    both("  on the game's ms clock, min (ms)", ">= 16", "%.0f", "clock_spacing_min_ms");
    both("tick spacing median (ms)", "", "%.3f", "spacing_ms_median");
    both("tick spacing p99 (ms)", "<= 16.6", "%.3f", "spacing_ms_p99");
    both("tick spacing max (ms)", "<= 20", "%.3f", "spacing_ms_max");
    both("spacing after a beep, max (ms)", "", "%.3f", "spacing_after_beep_max_ms");
    // Due time counts from the last tick's start cut to a whole millisecond: after a tick at 100.7
    // ms the next is due at 116, so one starting at 116.08 is 80 us late.
    both("tick late after due, median (us)", "", "%.0f", "lateness_us_median");
    both("tick late after due, p99 (us)", "", "%.0f", "lateness_us_p99");
    both("tick late after due, max (us)", "", "%.0f", "lateness_us_max");
    both("CPU at the menu (% of a core)", "<= 1", "%.2f", "menu_cpu", 100);
    both("CPU in a game (% of a core)", "<= 1", "%.2f", "game_cpu", 100);
    both("GUI thread wake-ups/s, menu", "<= 1", "%.2f", "menu_gui_wakeups_per_s");
    // Play puts out the box figures only when boxSeconds is above 0; otherwise the box rows are
    // blank.
    both("GUI thread wake-ups/s, box", "<= 1", "%.2f", "box_gui_wakeups_per_s");
    // One wake-up per tick at 16 ms spacing is already 1000 / 16 = 62.5 a second, so the goal
    // leaves room for only a few more.
    both("GUI thread wake-ups/s, game", "<= 66", "%.0f", "game_gui_wakeups_per_s");
    both("all threads' wake-ups/s, menu", "<= 3", "%.2f", "menu_wakeups_per_s");
    both("all threads' wake-ups/s, box", "<= 3", "%.2f", "box_wakeups_per_s");
    both("all threads' wake-ups/s, game", "", "%.0f", "game_wakeups_per_s");
    both("CPU behind the box (% of a core)", "", "%.3f", "box_cpu", 100);
    both("idle calls/s at the menu", "", "%.2f", "menu_calls_per_s");
    both("idle calls/s behind the box", "", "%.2f", "box_calls_per_s");
    both("idle calls/s in a game", "", "%.0f", "game_calls_per_s");
    both("tick work p99, no beep (us)", "", "%.1f", "tick_work_p99_us");
    both("tick work p99, with beep (us)", "", "%.1f", "tick_work_beep_p99_us");
    both("beeps", "", "%.0f", "beeps");
    both("Beep() cost median (us)", "", "%.1f", "beep_us_median");
    both("Beep() cost p99 (us)", "<= 50", "%.1f", "beep_us_p99");
    both("Beep() cost max (us)", "", "%.1f", "beep_us_max");
    both("tick to Beep() return, median (us)", "", "%.1f", "tick_to_beep_us_median");
    both("tick to Beep() return, p99 (us)", "", "%.1f", "tick_to_beep_us_p99");
    both("tick to Beep() return, max (us)", "", "%.1f", "tick_to_beep_us_max");
    // Ends when the beep's worker takes the beep up on its own thread, whereas the rows above end
    // when Beep() returns to the tick.
    both("tick to worker's play, median (us)", "", "%.1f", "tick_to_beep_play_us_median");
    both("tick to worker's play, p99 (us)", "", "%.1f", "tick_to_beep_play_us_p99");
    both("tick to worker's play, max (us)", "", "%.1f", "tick_to_beep_play_us_max");
    both("dialogs", "2 a game", "%.0f", "dialogs");

    // Like Row, but for figures that have a single side.
    const auto one = [](const char* what, const char* goal, const char* format, double value) {
        char a[32] = "";
        if (!std::isnan(value))
            std::snprintf(a, sizeof a, format, value);
        std::printf("| %-34s | %-14s | %14s |\n", what, goal, a);
    };
    std::printf("\nFrames on the idle pump, clicked through XTEST, drawn as DAMAGE reports:\n");
    // The key serves as the row's label too.
    for (const char* key : {"clicks", "hits", "click_frames", "popup_frames", "unmatched"})
        one(key, "", "%.0f", get(latency, key));
    one("click to frame, median (ms)", "", "%.3f", get(latency, "click_to_frame_ms_median"));
    one("click to frame, p99 (ms)", "<= 2", "%.3f", get(latency, "click_to_frame_ms_p99"));
    one("click to frame, max (ms)", "", "%.3f", get(latency, "click_to_frame_ms_max"));
    one("pop-up to frame, median (ms)", "", "%.3f", get(latency, "popup_to_frame_ms_median"));
    one("pop-up to frame, p99 (ms)", "<= 2", "%.3f", get(latency, "popup_to_frame_ms_p99"));
    one("pop-up to frame, max (ms)", "", "%.3f", get(latency, "popup_to_frame_ms_max"));

    // The game's figure beside the same path's on a bare window and timer;
    // a row without a game key is the floor's alone, and a figure that
    // wasn't measured is left blank. A spread's row names its figures with
    // a %s for the statistic and has a goal for each.
    struct TFloorRow {
        const char* what;
        // In the order of kStatistics. A row that isn't a spread uses just the first, and goals
        // left out of the braces are null pointers.
        std::array<const char*, 3> goals;
        const char* format;
        const TFigures& game;
        const char* gameKey;
        const char* floorKey;
        // When false, the names are taken literally and never used as a format, which is why "(%
        // of core)" can stand in such a label.
        bool spread = true;
        double scale = 1;
    };
    constexpr std::array<const char*, 3> kStatistics{"median", "p99", "max"};
    constexpr std::array<const char*, 3> kNoGoal{"", "", ""}, kLatencyGoal{"", "<= 2", ""};
    const TFloorRow floorRows[] = {
        {"clicks", kNoGoal, "%.0f", latency, "clicks", "floor_clicks", false},
        {"  framed", kNoGoal, "%.0f", latency, "click_frames", "floor_click_frames", false},
        {"click to frame, %s (ms)", kLatencyGoal, "%.3f", latency, "click_to_frame_ms_%s",
         "floor_click_to_frame_ms_%s"},
        {"timed draws", kNoGoal, "%.0f", latency, nullptr, "floor_draws", false},
        {"  framed", kNoGoal, "%.0f", latency, "popup_frames", "floor_draw_frames", false},
        {"pop-up to frame, %s (ms)", kLatencyGoal, "%.3f", latency, "popup_to_frame_ms_%s",
         "floor_wake_to_frame_ms_%s"},
        {"  from the due time, %s (ms)", kNoGoal, "%.3f", latency, nullptr, "floor_due_to_frame_ms_%s"},
        {"wake late after due, %s (us)", kNoGoal, "%.0f", idle, "lateness_us_%s", "floor_draw_wake_late_us_%s"},
        {"  timer alone, %s (us)", kNoGoal, "%.0f", idle, nullptr, "floor_idle_wake_late_us_%s"},
        {"CPU, waking each tick (% of core)", {"<= 1"}, "%.2f", idle, "game_cpu", "floor_idle_cpu", false, 100},
        {"  by a QTimer alone", kNoGoal, "%.2f", idle, nullptr, "floor_qt_cpu", false, 100},
        {"wake-ups/s, waking each tick", {"<= 70"}, "%.0f", idle, "game_gui_wakeups_per_s", "floor_idle_wakeups_per_s",
         false},
        {"  by a QTimer alone", kNoGoal, "%.0f", idle, nullptr, "floor_qt_wakeups_per_s", false},
        {"tick / QTimer spacing, %s (ms)", {"", "<= 16.6", "<= 20"}, "%.3f", idle, "spacing_ms_%s",
         "floor_qt_spacing_ms_%s"},
    };
    std::printf("\nThe floor: the same paths on a bare xcb window and a timerfd, no Qt and no game;"
                " and a QTimer alone:\n");
    Header("game", "floor");
    // An empty key comes from a null one in the table and means that this side has no such figure.
    const auto measured = [](const TFigures& f, const std::string& key) {
        const auto it = key.empty() ? f.end() : f.find(key);
        return it == f.end() ? std::nan("") : it->second;
    };
    for (const TFloorRow& r : floorRows)
        for (std::size_t i = 0; i < (r.spread ? kStatistics.size() : 1); ++i) {
            // With i = 1, "click_to_frame_ms_%s" becomes "click_to_frame_ms_p99". A name of 64
            // characters or more would be cut short and its lookup would fail.
            const auto named = [&](const char* pattern) {
                if (!pattern || !r.spread)
                    return std::string(pattern ? pattern : "");
                char name[64];
                std::snprintf(name, sizeof name, pattern, kStatistics[i]);
                return std::string(name);
            };
            Row(named(r.what).c_str(), r.goals[i] ? r.goals[i] : "", r.format,
                measured(r.game, named(r.gameKey)) * r.scale, measured(floor, named(r.floorKey)) * r.scale);
        }

    // A default result, neither ok nor carrying an error, prints nothing.
    if (exits.ok || !exits.error.empty())
        std::printf("\nThe real program, ended in a game whose sound server has just frozen (%s):\n",
                    exits.ok ? "ok" : exits.error.c_str());
    if (exits.ok) {
        const auto spread = [&](const char* what, const std::vector<double>& ms) {
            const TSpread s = Spread(ms);
            char a[64];
            std::snprintf(a, sizeof a, "%.1f / %.1f", s.median, s.max);
            std::printf("| %-34s | %-14s | %14s |\n", what, "<= 200", a);
        };
        spread("Alt+E to its end, median / max (ms)", exits.exitMs);
        spread("close button to it (ms)", exits.closeMs);
        spread("SIGTERM to it (ms)", exits.termMs);
        // Counts over all three ways of ending, so 5 runs make 15 endings. A process killed by
        // SIGTERM itself counts as unclean: it has to catch the signal and exit with 0.
        std::printf("| %-34s | %-14s | %14d |\n", "runs not ending with exit code 0", "0", exits.unclean);
    }

    if (launch.ok || !launch.error.empty())
        std::printf("\nThe real program (%s):\n", launch.ok ? "ok" : launch.error.c_str());
    // Must come before the lines below, which take the first element and begin() + 1.
    if (launch.firstFrameMs.empty())
        return;
    // Six launches give one cold time and five warm ones.
    std::vector<double> warm(launch.firstFrameMs.begin() + 1, launch.firstFrameMs.end());
    const TSpread w = Spread(warm);
    std::printf("| %-34s | %-14s | %14.1f |\n", "launch to first frame, cold (ms)", "", launch.firstFrameMs[0]);
    std::printf("| %-34s | %-14s | %14.1f |\n", "  warm, median (ms)", "<= 150", w.median);
    std::printf("| %-34s | %-14s | %14.1f |\n", "  warm, max (ms)", "", w.max);
    // If a later launch failed, the rows from here on show the defaults: zeros, and -1 as the exit
    // code.
    std::printf("| %-34s | %-14s | %14.1f |\n", "resident memory in play (MB)", "<= 50", launch.rssPlayMb);
    std::printf("| %-34s | %-14s | %14.1f |\n", "  peak (MB)", "", launch.peakRssMb);
    std::printf("| %-34s | %-14s | %14.2f |\n", "CPU in play (% of a core)", "<= 1", launch.playCpu * 100);
    std::printf("| %-34s | %-14s | %14.0f |\n", "wake-ups/s in play", "", launch.playWakeupsPerS);
    std::printf("| %-34s | %-14s | %14d |\n", "screen updates in play", "> 0", launch.frameUpdatesInPlay);
    std::printf("| %-34s | %-14s | %14d |\n", "exit code after Alt+E", "0", launch.exitCode);
}

} // namespace pacing
