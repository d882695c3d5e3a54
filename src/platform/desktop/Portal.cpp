// The desktop's settings, read through the settings portal on the session bus.
// SPDX-License-Identifier: MIT
#include <utility>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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

// ReadOne came with the portal's second version. Read, the first one's,
// wraps the value in one variant more; UnwrapPortalValue takes off both.
constexpr const char* kMethods[] = {"ReadOne", "Read"};
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kNoReply = QStringLiteral("org.freedesktop.DBus.Error.NoReply");

QDBusMessage Question(const char* method, const QString& ns, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QLatin1String(method));
    call << ns << key;
    return call;
}

std::optional<QVariant> Answer(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
        return UnwrapPortalValue(reply.arguments().constFirst());
    return std::nullopt;
}

// A question the portal didn't answer in time, put again with no deadline
// but D-Bus's own; the value, if it comes, goes to `late`. While one is out
// on a bus, no read there waits: the portal is still starting, and the
// start has waited for it once already.
class TLateRead : public QObject {
public:
    TLateRead(const QDBusConnection& bus, QString ns, QString key, std::function<void(const QVariant&)> late,
              QObject* context)
        : QObject(context), bus_(bus), ns_(std::move(ns)), key_(std::move(key)), late_(std::move(late))
    {
        out_.push_back(this);
        Ask(0);
    }
    ~TLateRead() override { Settle(); }

    static bool OutOn(const QDBusConnection& bus)
    {
        for (const TLateRead* read : out_)
            if (read->bus_.internalPointer() == bus.internalPointer())
                return true;
        return false;
    }

private:
    void Ask(std::size_t method)
    {
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(Question(kMethods[method], ns_, key_)), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            if (reply.errorName() == kUnknownMethod && method + 1 < std::size(kMethods)) {
                Ask(method + 1);
                return;
            }
            Settle();
            deleteLater();
            if (const std::optional<QVariant> value = Answer(reply))
                std::exchange(late_, {})(*value);
        });
    }

    void Settle() { std::erase(out_, this); }

    static inline std::vector<const TLateRead*> out_;
    QDBusConnection bus_;
    QString ns_;
    QString key_;
    std::function<void(const QVariant&)> late_;
};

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
    return ReadDesktopSettingOrLater(ns, key, nullptr, {});
}

std::optional<QVariant> ReadDesktopSettingOrLater(const QString& ns, const QString& key, QObject* context,
                                                  std::function<void(const QVariant&)> late)
{
    const std::optional<QDBusConnection> bus = Bus();
    if (!bus || !bus->isConnected())
        return std::nullopt;
    bool tooLate = TLateRead::OutOn(*bus);
    for (const char* method : kMethods) {
        if (tooLate)
            break;
        const QDBusMessage reply = bus->call(Question(method, ns, key), QDBus::Block, kDesktopSettingTimeoutMs);
        if (const std::optional<QVariant> value = Answer(reply))
            return value;
        tooLate = reply.errorName() == kNoReply;
        if (!tooLate && reply.errorName() != kUnknownMethod)
            break; // no portal, or no such setting
    }
    if (tooLate && late)
        new TLateRead(*bus, ns, key, std::move(late), context);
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
