// Pacing and cost of the real game on the real clock: the program's idle pump against a busy-polling loop.
//
//   xvfb-run -a build/bench/tappomat_pacing [--games N] [--menu-seconds S] [--launches K]
//                                           [--only idle|busy|launch]
//
// Each platform plays in a child process of its own, so that the CPU and
// wake-up figures are that platform's alone; then the real program is
// launched to time its first frame and to weigh it in play.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "Launch.h"
#include "Play.h"
#include "Stats.h"
#include "Unit1.h"

namespace {

using TFigures = std::map<std::string, double>;

constexpr int kFieldSide = 289;
constexpr double kPlaySeconds = 5;
// From Start to the last tick at the least spacing, the first tick coming at once.
constexpr double kIdealGameS = (kGameTicks - 1) * (kTickGapMs + 1) / 1000.0;

struct TOptions {
    pacing::TPlayOptions play;
    int launches = 5;
    bool child = false;
    std::string only; // one part of the run, or all when empty
};

TOptions Parse(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--games")
            o.play.games = std::stoi(value);
        else if (key == "--menu-seconds")
            o.play.menuSeconds = std::stod(value);
        else if (key == "--launches")
            o.launches = std::stoi(value);
        else if (key == "--only")
            o.only = value;
        else if (key == "--play") {
            o.child = true;
            o.play.platform = value == "busy" ? pacing::TPlatform::Busy : pacing::TPlatform::Idle;
        }
    }
    return o;
}

// A background picture for the play field, so that the game starts without an error box.
void WriteBackground(const QString& dir)
{
    QImage picture(kFieldSide, kFieldSide, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, kFieldSide, kFieldSide);
    gradient.setColorAt(0, Qt::darkCyan);
    gradient.setColorAt(1, Qt::darkYellow);
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    picture.save(dir + QStringLiteral("/back.bmp"), "BMP");
}

TFigures RunChild(const TOptions& o, const char* platform)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--play", platform, "--games", QString::number(o.play.games), "--menu-seconds",
                 QString::number(o.play.menuSeconds)});
    child.waitForFinished(-1);
    TFigures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.split(' ');
        if (kv.size() == 2)
            figures[kv[0].toStdString()] = kv[1].toDouble();
    }
    return figures;
}

void Row(const char* what, const char* goal, const char* format, double idle, double busy)
{
    char a[32], b[32];
    std::snprintf(a, sizeof a, format, idle);
    std::snprintf(b, sizeof b, format, busy);
    std::printf("| %-34s | %-14s | %14s | %14s |\n", what, goal, a, b);
}

void Report(const TFigures& idle, const TFigures& busy, const pacing::TLaunchResult& launch)
{
    auto get = [](const TFigures& f, const char* key) {
        const auto it = f.find(key);
        return it == f.end() ? -1.0 : it->second;
    };
    auto both = [&](const char* what, const char* goal, const char* format, const char* key, double scale = 1) {
        Row(what, goal, format, get(idle, key) * scale, get(busy, key) * scale);
    };
    std::printf("\n| %-34s | %-14s | %14s | %14s |\n", "figure", "goal", "idle pump", "busy polling");
    std::printf("|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(16, '-').c_str(),
                std::string(16, '-').c_str(), std::string(16, '-').c_str());
    both("games played", "", "%.0f", "games");
    Row("game length, Start to last tick (s)", "<= 58.2", "%.3f", get(idle, "game_length_s"),
        get(busy, "game_length_s"));
    Row("  over the ideal 57.584 s (%)", "<= 1", "%.2f", (get(idle, "game_length_s") / kIdealGameS - 1) * 100,
        (get(busy, "game_length_s") / kIdealGameS - 1) * 100);
    both("tick spacing min (ms)", ">= 16", "%.3f", "spacing_min_ms");
    both("  on the game's ms clock, min (ms)", ">= 16", "%.0f", "clock_spacing_min_ms");
    both("tick spacing median (ms)", "", "%.3f", "spacing_median_ms");
    both("tick spacing p99 (ms)", "<= 17", "%.3f", "spacing_p99_ms");
    both("tick spacing max (ms)", "", "%.3f", "spacing_max_ms");
    both("spacing after a beep, max (ms)", "", "%.3f", "spacing_after_beep_max_ms");
    both("tick late after due, median (us)", "", "%.0f", "lateness_median_us");
    both("tick late after due, p99 (us)", "", "%.0f", "lateness_p99_us");
    both("tick late after due, max (us)", "", "%.0f", "lateness_max_us");
    both("CPU at the menu (% of a core)", "<= 3", "%.2f", "menu_cpu", 100);
    both("CPU in a game (% of a core)", "<= 3", "%.2f", "game_cpu", 100);
    both("wake-ups/s at the menu", "", "%.0f", "menu_wakeups_per_s");
    both("wake-ups/s in a game", "", "%.0f", "game_wakeups_per_s");
    both("idle calls/s at the menu", "", "%.0f", "menu_calls_per_s");
    both("idle calls/s in a game", "", "%.0f", "game_calls_per_s");
    both("tick work p99, no beep (us)", "", "%.1f", "tick_work_p99_us");
    both("tick work p99, with beep (us)", "", "%.1f", "tick_work_beep_p99_us");
    both("beeps", "", "%.0f", "beeps");
    both("Beep() cost median (us)", "", "%.1f", "beep_median_us");
    both("Beep() cost p99 (us)", "<= 50", "%.1f", "beep_p99_us");
    both("Beep() cost max (us)", "", "%.1f", "beep_max_us");
    both("dialogs", "2 a game", "%.0f", "dialogs");

    std::printf("\nThe real program (%s):\n", launch.ok ? "ok" : launch.error.c_str());
    if (launch.firstFrameMs.empty())
        return;
    std::vector<double> warm(launch.firstFrameMs.begin() + 1, launch.firstFrameMs.end());
    const pacing::TSpread w = pacing::Spread(warm);
    std::printf("| %-34s | %-14s | %14.1f |\n", "launch to first frame, cold (ms)", "", launch.firstFrameMs[0]);
    std::printf("| %-34s | %-14s | %14.1f |\n", "  warm, median (ms)", "<= 150", w.median);
    std::printf("| %-34s | %-14s | %14.1f |\n", "  warm, max (ms)", "", w.max);
    std::printf("| %-34s | %-14s | %14.1f |\n", "resident memory in play (MB)", "<= 50", launch.rssPlayMb);
    std::printf("| %-34s | %-14s | %14.1f |\n", "  peak (MB)", "", launch.peakRssMb);
    std::printf("| %-34s | %-14s | %14.2f |\n", "CPU in play (% of a core)", "<= 3", launch.playCpu * 100);
    std::printf("| %-34s | %-14s | %14.0f |\n", "wake-ups/s in play", "", launch.playWakeupsPerS);
    std::printf("| %-34s | %-14s | %14d |\n", "screen updates in play", "> 0", launch.frameUpdatesInPlay);
    std::printf("| %-34s | %-14s | %14d |\n", "exit code after Alt+E", "0", launch.exitCode);
}

} // namespace

int main(int argc, char** argv)
{
    const TOptions o = Parse(argc, argv);
    if (o.child)
        return pacing::Play(argc, argv, o.play);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir; // the game's working directory, and Qt's runtime directory
    WriteBackground(dir.path());
    QDir::setCurrent(dir.path());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());

    const auto wanted = [&](const char* part) { return o.only.empty() || o.only == part; };
    TFigures idle, busy;
    pacing::TLaunchResult launch;
    if (wanted("idle")) {
        std::fprintf(stderr, "playing %d game(s) on the idle pump...\n", o.play.games);
        idle = RunChild(o, "idle");
    }
    if (wanted("busy")) {
        std::fprintf(stderr, "playing %d game(s) on the busy loop...\n", o.play.games);
        busy = RunChild(o, "busy");
    }
    if (wanted("launch")) {
        std::fprintf(stderr, "launching the program %d times...\n", o.launches + 1);
        launch = pacing::MeasureLaunch(TAPPOMAT_PROGRAM, o.launches, kPlaySeconds);
    }
    Report(idle, busy, launch);
    return 0;
}
