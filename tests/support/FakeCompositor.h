// A Wayland compositor of the tests' own, that offers interfaces by name or with their messages, writes down what is asked of them and sends the events it is told to; and a scoped environment variable.
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <deque>
#include <mutex>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

#include <wayland-server.h>

// A compositor that offers the interfaces it is given and answers on a
// socket of its own in XDG_RUNTIME_DIR until it is destroyed.
class TFakeCompositor {
public:
    struct TOffer {
        // By name only: the game only reads the list, and a client that binds
        // it gets an object that answers nothing.
        TOffer(const char* name) : name(name) {}
        // With its messages: every request made of it, or of an object made
        // through it, is written down, and each such object is sent its first
        // event at once where that has only numbers and arrays, empty (as a
        // compositor states an object's capabilities or configuration).
        TOffer(const wl_interface& interface, int version) : interface(&interface), version(version) {}
        const char* name = nullptr;
        const wl_interface* interface = nullptr;
        int version = 1;
    };

    explicit TFakeCompositor(const std::vector<TOffer>& offered) : display_(wl_display_create())
    {
        for (const TOffer& offer : offered) {
            const wl_interface* interface = offer.interface;
            if (!interface)
                interface = &namedOnly_.emplace_back(wl_interface{offer.name, 1, 0, nullptr, 0, nullptr});
            globals_.push_back({this, interface, offer.interface != nullptr});
            wl_global_create(display_, interface, offer.version, &globals_.back(), Bind);
        }
        socket_ = wl_display_add_socket_auto(display_);
        loop_ = std::thread([this] {
            wl_event_loop* events = wl_display_get_event_loop(display_);
            while (!stop_) {
                wl_event_loop_dispatch(events, 10);
                SendWhatIsAsked();
                wl_display_flush_clients(display_);
            }
        });
    }
    explicit TFakeCompositor(const std::vector<const char*>& names)
        : TFakeCompositor(std::vector<TOffer>(names.begin(), names.end()))
    {
    }
    ~TFakeCompositor()
    {
        stop_ = true;
        loop_.join();
        wl_display_destroy(display_);
    }
    TFakeCompositor(const TFakeCompositor&) = delete;
    TFakeCompositor& operator=(const TFakeCompositor&) = delete;

    const char* Socket() const { return socket_; }

    // "interface.request" for each request made so far of the interfaces
    // offered with their messages, in order; and "bind interface version"
    // for each time one was bound.
    std::vector<std::string> Requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Sends event `opcode`, of numbers only, to each object of `interface`
    // that a client holds, as the compositor's own thread goes round; returns
    // once it is sent.
    void Send(const char* interface, uint32_t opcode, std::vector<uint32_t> numbers)
    {
        std::promise<void> sent;
        {
            std::lock_guard lock(mutex_);
            toSend_.push_back({interface, opcode, std::move(numbers), &sent});
        }
        sent.get_future().wait();
    }

private:
    struct TGlobal {
        TFakeCompositor* compositor;
        const wl_interface* interface;
        bool recorded;
    };

    static void Bind(wl_client* client, void* data, uint32_t version, uint32_t id)
    {
        const auto& global = *static_cast<TGlobal*>(data);
        wl_resource* resource = wl_resource_create(client, global.interface, static_cast<int>(version), id);
        if (!global.recorded || !resource)
            return;
        global.compositor->Note("bind " + std::string(global.interface->name) + " " + std::to_string(version));
        global.compositor->Adopt(resource, *global.interface);
    }

    // The types of a message's arguments, without the version it came in and
    // the marks of those that may be null.
    static std::string ArgumentTypes(const char* signature)
    {
        std::string types;
        for (; *signature; ++signature)
            if (!std::isdigit(static_cast<unsigned char>(*signature)) && *signature != '?')
                types += *signature;
        return types;
    }

    struct TEvent {
        std::string interface;
        uint32_t opcode;
        std::vector<uint32_t> numbers;
        std::promise<void>* sent;
    };

    void SendWhatIsAsked()
    {
        std::vector<TEvent> events;
        {
            std::lock_guard lock(mutex_);
            events.swap(toSend_);
        }
        for (TEvent& event : events) {
            std::vector<wl_argument> args(event.numbers.size());
            for (std::size_t i = 0; i < args.size(); ++i)
                args[i].u = event.numbers[i];
            for (wl_resource* resource : held_)
                if (event.interface == wl_resource_get_class(resource))
                    wl_resource_post_event_array(resource, event.opcode, args.data());
            event.sent->set_value();
        }
    }

    static void Forget(wl_resource* resource)
    {
        auto& held = static_cast<TFakeCompositor*>(wl_resource_get_user_data(resource))->held_;
        held.erase(std::remove(held.begin(), held.end(), resource), held.end());
    }

    void Adopt(wl_resource* resource, const wl_interface& interface)
    {
        // Only ever touched on the compositor's thread, or once it has stopped.
        held_.push_back(resource);
        wl_resource_set_dispatcher(resource, Dispatch, this, this, Forget);
        if (interface.event_count == 0)
            return;
        const std::string types = ArgumentTypes(interface.events[0].signature);
        if (types.find_first_not_of("uia") != std::string::npos)
            return;
        wl_array empty;
        wl_array_init(&empty);
        std::vector<wl_argument> args(types.size());
        for (std::size_t i = 0; i < types.size(); ++i)
            types[i] == 'a' ? void(args[i].a = &empty) : void(args[i].u = 0);
        wl_resource_post_event_array(resource, 0, args.data());
    }

    static int Dispatch(const void* implementation, void* target, uint32_t, const wl_message* message,
                        wl_argument* args)
    {
        auto* compositor = static_cast<TFakeCompositor*>(const_cast<void*>(implementation));
        auto* resource = static_cast<wl_resource*>(target);
        compositor->Note(std::string(wl_resource_get_class(resource)) + "." + message->name);
        const std::string types = ArgumentTypes(message->signature);
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == 'n' && message->types[i]) {
                wl_resource* made = wl_resource_create(wl_resource_get_client(resource), message->types[i],
                                                       wl_resource_get_version(resource), args[i].n);
                if (made)
                    compositor->Adopt(made, *message->types[i]);
            }
        const std::string name = message->name;
        if (name == "destroy" || name == "release")
            wl_resource_destroy(resource);
        return 0;
    }

    void Note(std::string request)
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }

    wl_display* display_;
    std::deque<wl_interface> namedOnly_; // stays where it is as it grows
    std::deque<TGlobal> globals_;
    const char* socket_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<TEvent> toSend_;
    std::vector<wl_resource*> held_; // the objects made through offers with their messages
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
