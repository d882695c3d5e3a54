// The beep: the desktop's event sound, played by a worker thread so the caller never waits.
// SPDX-License-Identifier: MIT
//
// Handing a sound to the sound server takes a few milliseconds of round trips,
// too long for the GUI thread in the middle of a tick. Beep() only raises a
// flag; the worker plays one sound per raise. Beeps that come while a sound is
// being handed over fold into one, so a flood of beeps costs one sound, not a
// queue.
#include <atomic>
#include <condition_variable>
#include <errno.h> // program_invocation_short_name
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include <canberra.h>

#include "Seam.h"
#include "SeamForTests.h"

namespace {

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
                ca_context_destroy(context);
                context = nullptr;
            }
            lock.lock();
        }
    }

    // A context connected to the sound server, or nullptr when there is none
    // to connect to: the next beep tries again.
    static ca_context* NewContext()
    {
        ca_context* context = nullptr;
        if (ca_context_create(&context) != CA_SUCCESS)
            return nullptr;
        ca_context_set_driver(context, kDriver);
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, program_invocation_short_name, nullptr);
        if (ca_context_open(context) != CA_SUCCESS) {
            ca_context_destroy(context);
            return nullptr;
        }
        return context;
    }

    // Hands the sound over; false when the connection is no good. Without a
    // sound server that is every time, quietly and at once.
    static bool Play(ca_context* context)
    {
        const int result = ca_context_play(context, 0, CA_PROP_EVENT_ID, kEventId, nullptr);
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
