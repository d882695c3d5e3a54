// The desktop's settings, read through the settings portal on the session bus.
// SPDX-License-Identifier: MIT
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>

#include "Desktop.h"
#include "DesktopForTests.h"
#include "Portal.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

bool SessionBusNamed()
{
    // Without either, libdbus would try to start a bus of its own through
    // X11, a process left running for a question nobody asked.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(QDir(runtime).filePath(QStringLiteral("bus"))).exists();
}

std::optional<QDBusConnection> SessionBus()
{
    if (!SessionBusNamed())
        return std::nullopt;
    return QDBusConnection::sessionBus();
}

TSettingsBus Bus = SessionBus; // unless a test brings a bus of its own

} // namespace

TPortalWatch::TPortalWatch(QString ns, QString key, std::function<void(const QVariant&)> changed, QObject* parent)
    : QObject(parent), ns_(std::move(ns)), key_(std::move(key)), changed_(std::move(changed))
{
}

void TPortalWatch::SettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() == 3 && args[0].toString() == ns_ && args[1].toString() == key_)
        changed_(UnwrapPortalValue(args[2]));
}

QVariant UnwrapPortalValue(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<QVariant> ReadDesktopSetting(const QString& ns, const QString& key)
{
    const std::optional<QDBusConnection> bus = Bus();
    if (!bus || !bus->isConnected())
        return std::nullopt;
    // ReadOne came with the portal's second version. Read, the first one's,
    // wraps the value in one variant more; UnwrapPortalValue takes off both.
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QLatin1String(method));
        call << ns << key;
        const QDBusMessage reply = bus->call(call, QDBus::Block, kDesktopSettingTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            return UnwrapPortalValue(reply.arguments().constFirst());
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            return std::nullopt;
    }
    return std::nullopt;
}

bool WatchDesktopSetting(const QString& ns, const QString& key, QObject* context,
                         std::function<void(const QVariant&)> changed)
{
    std::optional<QDBusConnection> bus = Bus();
    if (!bus || !bus->isConnected())
        return false;
    auto* watch = new TPortalWatch(ns, key, std::move(changed), context);
    if (bus->connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), QStringLiteral("ssv"), watch,
                     SLOT(SettingChanged(QDBusMessage))))
        return true;
    delete watch;
    return false;
}

void ReadDesktopSettingsOn(TSettingsBus bus) { Bus = bus ? bus : SessionBus; }
