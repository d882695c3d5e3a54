// Watches the X server for the program's window: its first drawing (through DAMAGE) and its play (through XTEST keys).
#include "Launch.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "Stats.h"

extern char** environ;

namespace pacing {
namespace {

constexpr int kGiveUpMs = 10000;   // a launch that shows nothing for this long has failed
constexpr double kBytesPerMb = 1024.0 * 1024.0;
constexpr xcb_keysym_t kKeysymAltL = 0xffe9;
constexpr xcb_keysym_t kKeysymS = 0x73;
constexpr xcb_keysym_t kKeysymE = 0x65;

template <class T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
TReply<T> Own(T* reply)
{
    return TReply<T>(reply, &std::free);
}

class TDisplay {
public:
    TDisplay()
    {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        Own(xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
        // Damage on the root window reports drawing anywhere on the screen.
        const xcb_damage_damage_t all = xcb_generate_id(conn_);
        xcb_damage_create(conn_, all, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = Atom("_NET_WM_PID");
        xcb_flush(conn_);
        ok_ = true;
    }
    ~TDisplay()
    {
        if (conn_)
            xcb_disconnect(conn_);
    }
    bool ok() const { return ok_; }

    // The program's window, once mapped, and where it is on the screen.
    struct TWindow {
        xcb_window_t id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        bool Covers(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    };

    // Waits up to `ms` for the next event; calls `onMap` for top-level maps
    // and `onDamage` for drawn rectangles (in screen coordinates).
    template <class Map, class Damage>
    bool Pump(int ms, Map onMap, Damage onDamage)
    {
        pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
        xcb_generic_event_t* event = xcb_poll_for_event(conn_);
        if (!event) {
            if (poll(&fd, 1, ms) <= 0)
                return false;
            event = xcb_poll_for_event(conn_);
        }
        for (; event; event = xcb_poll_for_event(conn_)) {
            const int type = event->response_type & ~0x80;
            if (type == XCB_MAP_NOTIFY)
                onMap(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            else if (type == damageEvent_) {
                const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                onDamage(d->area.x, d->area.y, d->area.width, d->area.height);
            }
            std::free(event);
        }
        return true;
    }

    std::uint32_t PidOf(xcb_window_t window)
    {
        auto reply = Own(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    TWindow Geometry(xcb_window_t window)
    {
        TWindow w;
        w.id = window;
        auto g = Own(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr));
        if (g) {
            w.x = g->x;
            w.y = g->y;
            w.width = g->width;
            w.height = g->height;
        }
        return w;
    }

    // Alt+key, typed into `window` as a real keyboard would.
    void AltKey(xcb_window_t window, xcb_keysym_t key)
    {
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        const xcb_keycode_t alt = Keycode(kKeysymAltL), code = Keycode(key);
        for (auto [type, keycode] : {std::pair{XCB_KEY_PRESS, alt}, {XCB_KEY_PRESS, code}, {XCB_KEY_RELEASE, code},
                                     {XCB_KEY_RELEASE, alt}})
            xcb_test_fake_input(conn_, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn_);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto reply = Own(xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_keycode_t Keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto map = Own(xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, count), nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count * map->keysyms_per_keycode; ++i)
            if (syms[i] == keysym)
                return xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
        return 0;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    int damageEvent_ = -1;
    xcb_atom_t pidAtom_ = XCB_NONE;
    bool ok_ = false;
};

pid_t Spawn(const std::string& program)
{
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

constexpr int kExitWaitMs = 5000;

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
            [&](xcb_window_t mapped) {
                if (window.id == 0 && display.PidOf(mapped) == std::uint32_t(pid))
                    window = display.Geometry(mapped);
            },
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

} // namespace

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
