// A Wayland compositor of the tests' own, that offers interfaces by name and nothing more; and a scoped environment variable.
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

#include <wayland-server.h>

// A compositor that offers the interfaces it is given, by name only, and
// answers on a socket of its own in XDG_RUNTIME_DIR until it is destroyed.
class TFakeCompositor {
public:
    explicit TFakeCompositor(const std::vector<const char*>& offered) : display_(wl_display_create())
    {
        for (const char* name : offered) {
            interfaces_.push_back(wl_interface{name, 1, 0, nullptr, 0, nullptr});
            wl_global_create(display_, &interfaces_.back(), 1, &interfaces_.back(), Bind);
        }
        socket_ = wl_display_add_socket_auto(display_);
        loop_ = std::thread([this] {
            wl_event_loop* events = wl_display_get_event_loop(display_);
            while (!stop_) {
                wl_event_loop_dispatch(events, 10);
                wl_display_flush_clients(display_);
            }
        });
    }
    ~TFakeCompositor()
    {
        stop_ = true;
        loop_.join();
        wl_display_destroy(display_);
    }
    const char* Socket() const { return socket_; }

private:
    // The game only reads the list; a client that binds gets an object that answers nothing.
    static void Bind(wl_client* client, void* interface, uint32_t version, uint32_t id)
    {
        wl_resource_create(client, static_cast<const wl_interface*>(interface), static_cast<int>(version), id);
    }

    wl_display* display_;
    std::deque<wl_interface> interfaces_; // stays where it is as it grows
    const char* socket_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread loop_;
};

// Sets an environment variable for the test's length, then puts it back.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const QByteArray* value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~TScopedEnv() { saved_ ? qputenv(name_, *saved_) : qunsetenv(name_); }

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};
