// The beep: the desktop's event sound, played by a worker thread so the caller never waits.
// SPDX-License-Identifier: MIT
//
// Handing a sound to the sound server takes a few milliseconds of round trips,
// too long for the GUI thread in the middle of a tick. Beep() only raises a
// flag; the worker plays one sound per raise. Beeps that come while a sound is
// being handed over fold into one, so a flood of beeps costs one sound, not a
// queue.
//
// The sound library is loaded by the worker as it first connects, not linked:
// linked, it and the libraries it brings (Vorbis, Ogg, ltdl, tdb) would be
// mapped and bound as the program starts, before the window's first frame.
#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <errno.h> // program_invocation_short_name
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include <canberra.h> // the library's types and constants; its functions come from Canberra()

#include "Seam.h"
#include "SeamForTests.h"

namespace {

// The library by its soname, which has stayed 0 since its first release.
constexpr const char* kCanberra = "libcanberra.so.0";

// libcanberra's functions, from the library as it is installed.
struct TCanberra {
    decltype(&ca_context_create) create;
    decltype(&ca_context_set_driver) setDriver;
    decltype(&ca_context_change_props) changeProps;
    decltype(&ca_context_open) open;
    decltype(&ca_context_play) play;
    decltype(&ca_context_destroy) destroy;
};

template <class F>
bool Bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once, and never unloaded: nullptr when the library is missing, and
// then the beep stays silent, as it does without a sound server.
const TCanberra* Canberra()
{
    static const TCanberra* const loaded = []() -> const TCanberra* {
        void* library = dlopen(kCanberra, RTLD_NOW | RTLD_LOCAL);
        static TCanberra c{};
        const bool bound = library && Bind(library, "ca_context_create", c.create) &&
                           Bind(library, "ca_context_set_driver", c.setDriver) &&
                           Bind(library, "ca_context_change_props", c.changeProps) &&
                           Bind(library, "ca_context_open", c.open) && Bind(library, "ca_context_play", c.play) &&
                           Bind(library, "ca_context_destroy", c.destroy);
        return bound ? &c : nullptr;
    }();
    return loaded;
}

// The freedesktop sound theme has no sound of this name; the lookup falls
// back along the dashes to its "bell".
constexpr const char* kEventId = "bell-window-system";
// Only the sound server: the direct-to-device backend writes its failures to
// the terminal when there is no device to open.
constexpr const char* kDriver = "pulse";

std::atomic<TBeepPlayHook> playHook{nullptr};

class TBeeper {
public:
    TBeeper() = default;
    TBeeper(const TBeeper&) = delete;
    TBeeper& operator=(const TBeeper&) = delete;

    void Ring()
    {
        std::unique_lock lock(mutex_);
        if (pending_)
            return;
        pending_ = true;
        StartWorker(); // unless Prepare has: then the first beep waits for the connection, not the GUI thread
        lock.unlock();
        wake_.notify_one();
    }

    // Starts the worker, which connects to the sound server at once: the
    // first connection loads the backend and makes its round trips, and
    // that belongs at start-up, not on the tick with the first beep.
    void Prepare()
    {
        std::lock_guard lock(mutex_);
        StartWorker();
    }

private:
    void StartWorker()
    {
        if (!worker_.joinable())
            worker_ = std::thread([this] { Run(); });
    }

    void Run()
    {
        // A batch thread never preempts the one that woke it: the GUI thread
        // goes on with its tick instead of waiting for the worker's turn.
        sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
        ca_context* context = NewContext();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_; });
            pending_ = false;
            lock.unlock();
            if (const TBeepPlayHook hook = playHook.load(std::memory_order_relaxed))
                hook();
            if (!context)
                context = NewContext();
            if (context && !Play(context)) {
                // A connection that failed stays failed, also once the
                // server is back: the next beep starts over with a new one.
                Canberra()->destroy(context);
                context = nullptr;
            }
            lock.lock();
        }
    }

    // A context connected to the sound server, or nullptr when there is none
    // to connect to: the next beep tries again.
    static ca_context* NewContext()
    {
        const TCanberra* const ca = Canberra();
        ca_context* context = nullptr;
        if (!ca || ca->create(&context) != CA_SUCCESS)
            return nullptr;
        ca->setDriver(context, kDriver);
        ca->changeProps(context, CA_PROP_APPLICATION_NAME, program_invocation_short_name, nullptr);
        if (ca->open(context) != CA_SUCCESS) {
            ca->destroy(context);
            return nullptr;
        }
        return context;
    }

    // Hands the sound over; false when the connection is no good. Without a
    // sound server that is every time, quietly and at once.
    static bool Play(ca_context* context)
    {
        const int result = Canberra()->play(context, 0, CA_PROP_EVENT_ID, kEventId, nullptr);
        return result == CA_SUCCESS || result == CA_ERROR_NOTFOUND; // a sound missing from the theme
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    std::thread worker_;
};

// Never destroyed, and its worker never stopped or joined: at exit the worker
// may be inside a connect or play call to a sound server that doesn't answer
// (frozen, or slow to accept), and waiting for it would hold the process for
// as long as the server does. The worker touches nothing but this object and
// the sound library, so it is simply left to end with the process; a beep
// still waiting is dropped.
TBeeper& Beeper()
{
    static TBeeper* const beeper = new TBeeper;
    return *beeper;
}

} // namespace

void Beep() { Services().Beep(); }

void TSystemServices::Beep() { Beeper().Ring(); }
void TSystemServices::PrepareBeep() { Beeper().Prepare(); }
void SetBeepPlayHook(TBeepPlayHook hook) { playHook.store(hook, std::memory_order_relaxed); }
