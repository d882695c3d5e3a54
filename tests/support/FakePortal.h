// The desktop's settings portal as the tests play it: its Settings interface over a table of settings.
// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <utility>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

using TPortalSettings = std::map<std::pair<QString, QString>, QVariant>;

// The portal's Settings interface over `settings`: as a new portal (ReadOne
// and Read) or an old one (Read alone, each value in a second variant),
// answering `delayMs` after each question.
class TFakePortal : public QDBusVirtualObject {
public:
    TFakePortal(bool old, int delayMs, TPortalSettings settings)
        : old_(old), delayMs_(delayMs), settings_(std::move(settings))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings") ||
            (member != QLatin1String("Read") && member != QLatin1String("ReadOne")))
            return false;
        QDBusMessage reply;
        const QVariantList args = message.arguments();
        const auto found =
            args.size() == 2 ? settings_.find({args[0].toString(), args[1].toString()}) : settings_.end();
        if (old_ && member == QLatin1String("ReadOne"))
            reply = message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
        else if (found == settings_.end())
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                             QStringLiteral("Requested setting not found"));
        else if (old_)
            reply = message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(found->second)))));
        else
            reply = message.createReply(QVariant::fromValue(QDBusVariant(found->second)));
        if (delayMs_ == 0)
            connection.send(reply);
        else
            QTimer::singleShot(delayMs_, this, [connection, reply] { connection.send(reply); });
        return true;
    }

private:
    bool old_;
    int delayMs_;
    TPortalSettings settings_;
};
