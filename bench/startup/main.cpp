// Start-up from outside, the game beside Qt programs of the benchmark's own: exec to the window's last drawing before a quiet spell.
// SPDX-License-Identifier: MIT
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/tappomat_startup [--launches N] [--quiet-ms MS]
//                                                                        [--also NAME=PROGRAM]...
//
// Each program is launched once cold, then N times warm (17 unless told),
// in turn with the others and in a turning order, under the one X server:
// the game in a folder with the sample background, as the play command
// starts it; a Qt program with the game's widgets (a menu bar with two
// items and 17 buttons); and a bare Qt window. --also adds another program,
// such as an older build of the game. A launch's figure is the time from
// just before exec to the last drawing on its window before MS milliseconds
// (500 unless told) pass with none, seen through DAMAGE: the window as the
// player first sees it whole. The beep's sound connection goes to a private
// sound server with a silent sink where one can be started. Beside each
// figure stands the CPU time the program had had by that drawing, which a
// busy machine blurs far less.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "Display.h"
#include "SoundServer.h"
#include "Stats.h"

extern char** environ;

namespace {

using pacing::kNsPerMs;
using pacing::NowNs;

constexpr int kGiveUpMs = 15000; // a launch that shows nothing for this long has failed
constexpr int kDrainMs = 200;    // the X server's events of the last launch's window, let go before the next

struct TProgram {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> ms, cpuMs; // the warm launches'
    double coldMs = -1;
};

struct TOptions {
    int launches = 17;
    int quietMs = 500;
    std::vector<TProgram> also;
};

TOptions Parse(int argc, char** argv)
{
    TOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--launches")
            o.launches = std::stoi(value);
        else if (key == "--quiet-ms")
            o.quietMs = std::stoi(value);
        else if (key == "--also" && value.find('=') != std::string::npos)
            o.also.push_back({value.substr(0, value.find('=')), {value.substr(value.find('=') + 1)}, {}, {}, -1});
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            std::exit(2);
        }
    }
    return o;
}

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void End(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The CPU time all the process's threads have had so far, in milliseconds.
double CpuMs(pid_t pid)
{
    double ns = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::ifstream sched(task.path() / "schedstat");
        double taskNs = 0;
        sched >> taskNs;
        ns += taskNs;
    }
    return ns / kNsPerMs;
}

struct TLaunch {
    double ms = -1;   // from exec to the window's last drawing before a quiet spell; negative: it never drew
    double cpuMs = 0; // the CPU time it had had by then, all its threads
};

TLaunch Launch(pacing::TDisplay& display, const TProgram& program, int quietMs)
{
    display.Pump(kDrainMs, [](xcb_window_t) {}, [](int, int, int, int) {});
    const std::int64_t from = NowNs();
    const pid_t pid = Spawn(program.argv);
    if (pid < 0)
        return {};
    pacing::TDisplay::TWindow window;
    std::int64_t lastDrawn = 0;
    double cpuAtLastDrawn = 0;
    for (;;) {
        const std::int64_t now = NowNs();
        if (lastDrawn != 0 && now - lastDrawn >= quietMs * pacing::kMsNs)
            break;
        if (double(now - from) / kNsPerMs > kGiveUpMs)
            break;
        display.Pump(
            10,
            display.WindowOf(pid, window),
            [&](int x, int y, int, int) {
                if (window.id != 0 && window.Covers(x, y)) {
                    lastDrawn = NowNs();
                    cpuAtLastDrawn = CpuMs(pid);
                }
            });
    }
    TLaunch launch;
    launch.cpuMs = cpuAtLastDrawn;
    End(pid);
    if (lastDrawn != 0)
        launch.ms = double(lastDrawn - from) / kNsPerMs;
    return launch;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " (1 min), " + five + " (5 min)";
}

} // namespace

int main(int argc, char** argv)
{
    TOptions o = Parse(argc, argv);
    QCoreApplication app(argc, argv);
    pacing::TDisplay display;
    if (!display.ok()) {
        std::fprintf(stderr, "no X display with the DAMAGE extension (run under xvfb-run)\n");
        return 1;
    }
    QTemporaryDir dir; // the game's folder, with the sample background, and Qt's runtime folder
    QFile::copy(QStringLiteral(TAPPOMAT_BACKGROUND), dir.filePath(QStringLiteral("back.bmp")));
    QDir::setCurrent(dir.path());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    TSoundServer sound; // never the desktop's: nobody hears the benchmark
    const bool served = TSoundServer::Missing().isEmpty() && sound.Start();
    qputenv("PULSE_SERVER",
            QByteArray("unix:" + (served ? sound.Socket() : sound.Path(QStringLiteral("nobody-here"))).toLocal8Bit()));

    std::vector<TProgram> programs{
        {"the game", {TAPPOMAT_PROGRAM}, {}, {}, -1},
        {"Qt, the game's widgets", {TAPPOMAT_PEER, "comparable"}, {}, {}, -1},
        {"Qt, a bare window", {TAPPOMAT_PEER, "bare"}, {}, {}, -1},
    };
    programs.insert(programs.end(), o.also.begin(), o.also.end());
    std::printf("sound server: %s\nload average at the start: %s\n", served ? "private, with a silent sink" : "none",
                LoadAverage().c_str());
    // Xvfb starts with the pointer at the screen's centre, where the game
    // centres its window and the Qt programs, placed at the top left, never
    // are: the game alone would take the pointer's entry and draw the button
    // under it again, as hovered. In the bottom right corner it is over none.
    display.ParkPointer();
    const std::size_t count = programs.size();
    for (int round = 0; round <= o.launches; ++round) {
        std::fprintf(stderr, "\rround %d of %d", round, o.launches);
        for (std::size_t k = 0; k < count; ++k) {
            TProgram& program = programs[(k + std::size_t(round)) % count];
            const TLaunch launch = Launch(display, program, o.quietMs);
            if (launch.ms < 0) {
                std::fprintf(stderr, "\n%s: its window never drew\n", program.name.c_str());
                return 1;
            }
            if (round == 0) {
                program.coldMs = launch.ms;
            } else {
                program.ms.push_back(launch.ms);
                program.cpuMs.push_back(launch.cpuMs);
            }
        }
    }
    std::fprintf(stderr, "\n");
    std::printf("load average at the end: %s\n\n", LoadAverage().c_str());
    std::printf("exec to the last drawing before %d ms of quiet, %d warm launches each (ms)\n", o.quietMs, o.launches);
    std::printf("| program | median | min | max | cold | CPU time by then, median |\n|---|---|---|---|---|---|\n");
    for (const TProgram& program : programs) {
        const pacing::TSpread s = pacing::Spread(program.ms);
        std::printf("| %s | %.0f | %.0f | %.0f | %.0f | %.0f |\n", program.name.c_str(), s.median, s.min, s.max,
                    program.coldMs, pacing::Spread(program.cpuMs).median);
    }
    return 0;
}
