// The boxes marked modal where the compositor learns it only through GNOME's own protocol, on Qt's connection to it.
// SPDX-License-Identifier: MIT
#include "ModalBoxes.h"

#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "Desktop.h"
#include "gtk-shell-client-protocol.h"

namespace {

constexpr char kGtkShell[] = "gtk_shell1";
constexpr char kDialogManager[] = "xdg_wm_dialog_v1";
// set_modal is in the first version; nothing later is needed.
constexpr uint32_t kGtkShellVersion = 1;

struct TOffers {
    uint32_t gtkShell = 0; // its name in the registry, 0 where not offered
    bool dialogManager = false;
};

void Global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t)
{
    auto& offers = *static_cast<TOffers*>(data);
    if (std::strcmp(interface, kGtkShell) == 0)
        offers.gtkShell = name;
    else if (std::strcmp(interface, kDialogManager) == 0)
        offers.dialogManager = true;
}

void GlobalRemoved(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

} // namespace

TGtkShell::TGtkShell(wl_display* display) : display_(display), queue_(wl_display_create_queue(display))
{
    // A wrapper puts the registry, and all that is bound through it, on our
    // queue from its first event on.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (!wrapped)
        return;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    TOffers offers;
    wl_registry_add_listener(registry, &kRegistryListener, &offers);
    if (wl_display_roundtrip_queue(display_, queue_) >= 0 && offers.gtkShell != 0 && !offers.dialogManager)
        shell_ = static_cast<gtk_shell1*>(
            wl_registry_bind(registry, offers.gtkShell, &gtk_shell1_interface, kGtkShellVersion));
    wl_registry_destroy(registry);
}

TGtkShell::~TGtkShell()
{
    if (shell_)
        gtk_shell1_destroy(shell_);
    DropEvents();
    wl_event_queue_destroy(queue_);
}

gtk_surface1* TGtkShell::MarkModal(wl_surface* surface)
{
    if (!shell_ || !surface)
        return nullptr;
    DropEvents();
    gtk_surface1* mark = gtk_shell1_get_gtk_surface(shell_, surface);
    gtk_surface1_set_modal(mark);
    wl_display_flush(display_);
    return mark;
}

void TGtkShell::Forget(gtk_surface1* mark)
{
    if (!mark)
        return;
    gtk_surface1_destroy(mark);
    DropEvents();
}

// The compositor's events for these objects (the shell's capabilities, each
// mark's configure) say nothing the program uses; they are let go rather
// than left to pile up on the queue.
void TGtkShell::DropEvents() { wl_display_dispatch_queue_pending(display_, queue_); }

namespace {

// Qt's connection to the compositor, where the program is a Wayland client.
wl_display* QtsDisplay()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// The shell on Qt's connection, asked for at the first box and let go
// before Qt closes the connection, as the application object goes.
std::unique_ptr<TGtkShell> shell;

TGtkShell* Shell()
{
    static const bool asked = [] {
        if (wl_display* display = QtsDisplay()) {
            shell = std::make_unique<TGtkShell>(display);
            qAddPostRoutine([] { shell.reset(); });
        }
        return true;
    }();
    return asked ? shell.get() : nullptr;
}

// Watches a box's window: marks its surface as the compositor first asks for
// it to be drawn (Qt's window then has its role and no picture yet), and
// forgets the mark as the window hides (Qt's surface goes with it).
class TModalMark : public QObject {
public:
    TModalMark(QWidget& box) : QObject(&box), box_(&box) { box.installEventFilter(this); }
    ~TModalMark() override { Forget(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The box's window exists from its first show on.
        if (watched == box_ && event->type() == QEvent::Show && !window_ && box_->windowHandle()) {
            window_ = box_->windowHandle();
            window_->installEventFilter(this);
        } else if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && !marked_) {
            marked_ = true;
            auto* surface = static_cast<wl_surface*>(QGuiApplication::platformNativeInterface()->nativeResourceForWindow(
                "surface", window_));
            mark_ = shell ? shell->MarkModal(surface) : nullptr;
        } else if (watched == window_ && event->type() == QEvent::Hide) {
            Forget();
        }
        return false;
    }

private:
    void Forget()
    {
        if (mark_ && shell)
            shell->Forget(mark_);
        mark_ = nullptr;
    }

    QWidget* box_;
    QPointer<QWindow> window_;
    bool marked_ = false; // once: Qt may keep the surface for a second show
    gtk_surface1* mark_ = nullptr;
};

} // namespace

void MarkModalForTheCompositor(QWidget& box)
{
    if (Shell() && Shell()->MarksBoxes())
        new TModalMark(box);
}

// The interface tables wayland-scanner writes as C, compiled here after the
// header that gives them their C linkage. They keep the header's visibility,
// which the program, linked statically, has no use to narrow: GCC's note
// that the tables' own is ignored says nothing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "gtk-shell-protocol.c"
#pragma GCC diagnostic pop
