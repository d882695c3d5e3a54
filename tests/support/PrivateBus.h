// A D-Bus bus of the tests' own, with a settings portal on it that answers as the test tells it.
// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "Desktop.h"
#include "DesktopForTests.h"
#include "FakePortal.h"

// dbus-daemon on a socket of its own, which starts no service by itself;
// while it lives, the desktop room reads its settings there.
class TPrivateBus {
public:
    static constexpr const char* kConnection = "tappomat-tests-portal";
    static constexpr const char* kClient = "tappomat-tests-settings"; // the desktop room's

    ~TPrivateBus()
    {
        if (portal_) {
            QDBusConnection::disconnectFromBus(QLatin1String(kConnection));
            thread_.quit();
            thread_.wait();
            portal_.reset();
        }
        if (!address_.isEmpty()) {
            ReadDesktopSettingsOn(nullptr);
            QDBusConnection::disconnectFromBus(QLatin1String(kClient));
        }
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(5000);
        }
    }

    // False, with the reason in Why(), where dbus-daemon is missing or fails.
    bool Start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return Fail("dbus-daemon is not installed");
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return Fail("no room for the bus's configuration");
        // No service folder: nothing is started on the tests' behalf.
        config.write("<busconfig><type>session</type><listen>unix:dir=" + dir_.path().toUtf8().toPercentEncoding("/") +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                     "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        daemon_.setProcessChannelMode(QProcess::SeparateChannels);
        daemon_.start(program, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty())
            return Fail("dbus-daemon gave no address: " + daemon_.readAllStandardError().toStdString());
        QDBusConnection::connectToBus(address_, QLatin1String(kClient));
        ReadDesktopSettingsOn(Client);
        return true;
    }

    // The portal, answering as TFakePortal does.
    bool StartPortal(bool old, int delayMs, TPortalSettings settings)
    {
        portal_ = std::make_unique<TFakePortal>(old, delayMs, std::move(settings));
        portal_->moveToThread(&thread_);
        thread_.start();
        QDBusConnection bus = QDBusConnection::connectToBus(address_, QLatin1String(kConnection));
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_.get()) &&
               bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // The portal's signal that a setting has changed.
    void AnnounceChange(const QString& ns, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << ns << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection(QLatin1String(kConnection)).send(signal);
    }

    const std::string& Why() const { return why_; }

private:
    static std::optional<QDBusConnection> Client() { return QDBusConnection(QLatin1String(kClient)); }

    bool Fail(std::string why)
    {
        why_ = std::move(why);
        return false;
    }

    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    std::string why_;
    QThread thread_;
    std::unique_ptr<TFakePortal> portal_;
};
