// Watches the X server for the program's window: its first drawing (through DAMAGE) and its play (through XTEST keys).
// SPDX-License-Identifier: MIT
#include "Launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Display.h"
#include "Stats.h"

extern char** environ;

namespace pacing {
namespace {

constexpr int kGiveUpMs = 10000;   // a launch that shows nothing for this long has failed
constexpr double kBytesPerMb = 1024.0 * 1024.0;
constexpr xcb_keysym_t kKeysymS = 0x73;
constexpr xcb_keysym_t kKeysymE = 0x65;

pid_t Spawn(const std::string& program)
{
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

constexpr int kExitWaitMs = 30000; // past a frozen sound server's connect timeout, so a hang shows as such

// Waits for the process to end, killing it if it takes too long; its exit
// code, or -1 when it didn't exit by itself.
int Reap(pid_t pid)
{
    int status = 0;
    const std::int64_t from = NowNs();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (double(NowNs() - from) / kNsPerMs > kExitWaitMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Launches the program and waits for its window's first drawing; returns
// the milliseconds from launch to it (negative: it never came).
double LaunchToFirstFrame(TDisplay& display, const std::string& program, pid_t& pid, TDisplay::TWindow& window)
{
    window = {};
    const std::int64_t from = NowNs();
    pid = Spawn(program);
    if (pid < 0)
        return -1;
    double shownMs = -1;
    while (shownMs < 0 && double(NowNs() - from) / kNsPerMs < kGiveUpMs) {
        display.Pump(
            100,
            display.WindowOf(pid, window),
            [&](int x, int y, int, int) {
                if (window.id != 0 && shownMs < 0 && window.Covers(x, y))
                    shownMs = double(NowNs() - from) / kNsPerMs;
            });
    }
    return shownMs;
}

// The process's threads, from /proc: CPU nanoseconds and times they slept.
struct TProcUsage {
    double cpuNs = 0;
    long sleeps = 0;
};

TProcUsage ProcUsage(pid_t pid)
{
    TProcUsage u;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream sched(task.path() / "schedstat");
        double ns = 0;
        sched >> ns;
        u.cpuNs += ns;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                u.sleeps += std::stol(line.substr(line.find(':') + 1));
    }
    return u;
}

double StatusMb(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(line.find(':') + 1)) * 1024.0 / kBytesPerMb; // in kB
    return 0;
}

// Plays for `seconds`, keeping the display's events flowing.
void PlayFor(TDisplay& display, double seconds)
{
    const std::int64_t from = NowNs();
    while (double(NowNs() - from) / kNsPerS < seconds)
        display.Pump(100, [](xcb_window_t) {}, [](int, int, int, int) {});
}

} // namespace

TExitResult MeasureExits(const std::string& program, int runs, const std::function<void()>& freeze,
                         const std::function<void()>& thaw)
{
    constexpr double kBeepsSeconds = 2;   // the sound connection in use, as in any game
    constexpr double kFrozenSeconds = 3;  // beeps meanwhile wait on the frozen server
    TExitResult result;
    TDisplay display;
    if (!display.ok()) {
        result.error = "no X display with the DAMAGE extension (run under xvfb-run)";
        return result;
    }
    enum TWay { AltE, CloseButton, Term };
    for (int run = 0; run < runs; ++run)
        for (const TWay way : {AltE, CloseButton, Term}) {
            pid_t pid = 0;
            TDisplay::TWindow window;
            if (LaunchToFirstFrame(display, program, pid, window) < 0) {
                result.error = "the window never showed";
                if (pid > 0) {
                    kill(pid, SIGKILL);
                    Reap(pid);
                }
                return result;
            }
            display.AltKey(window.id, kKeysymS);
            PlayFor(display, kBeepsSeconds);
            freeze();
            PlayFor(display, kFrozenSeconds);
            const std::int64_t from = NowNs();
            if (way == AltE)
                display.AltKey(window.id, kKeysymE);
            else if (way == CloseButton)
                display.CloseButton(window.id);
            else
                kill(pid, SIGTERM);
            const int code = Reap(pid);
            const double ms = double(NowNs() - from) / kNsPerMs;
            thaw();
            (way == AltE ? result.exitMs : way == CloseButton ? result.closeMs : result.termMs).push_back(ms);
            result.unclean += code != 0;
        }
    result.ok = true;
    return result;
}

TLaunchResult MeasureLaunch(const std::string& program, int launches, double playSeconds)
{
    TLaunchResult result;
    TDisplay display;
    if (!display.ok()) {
        result.error = "no X display with the DAMAGE extension (run under xvfb-run)";
        return result;
    }
    pid_t pid = 0;
    TDisplay::TWindow window;
    for (int i = 0; i < launches + 1; ++i) {
        const double ms = LaunchToFirstFrame(display, program, pid, window);
        if (ms < 0) {
            result.error = "the window never showed";
            if (pid > 0) {
                kill(pid, SIGKILL);
                Reap(pid);
            }
            return result;
        }
        result.firstFrameMs.push_back(ms);
        if (i < launches) {
            kill(pid, SIGTERM);
            Reap(pid);
        }
    }

    // The last one plays: Alt+S, some seconds untouched, then Alt+E.
    display.AltKey(window.id, kKeysymS);
    const TProcUsage from = ProcUsage(pid);
    const std::int64_t fromNs = NowNs();
    while (double(NowNs() - fromNs) / kNsPerS < playSeconds)
        display.Pump(
            100, [](xcb_window_t) {},
            [&](int x, int y, int, int) { result.frameUpdatesInPlay += window.Covers(x, y); });
    const TProcUsage to = ProcUsage(pid);
    const double wallS = double(NowNs() - fromNs) / kNsPerS;
    result.playCpu = (to.cpuNs - from.cpuNs) / kNsPerS / wallS;
    result.playWakeupsPerS = double(to.sleeps - from.sleeps) / wallS;
    result.rssPlayMb = StatusMb(pid, "VmRSS:");
    result.peakRssMb = StatusMb(pid, "VmHWM:");
    display.AltKey(window.id, kKeysymE);
    result.exitCode = Reap(pid);
    result.ok = true;
    return result;
}

} // namespace pacing
