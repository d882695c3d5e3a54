// The settings portal's change signal, turned into calls of a function.
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

// QtDBus delivers a signal to a slot named by its signature, so a watch is an
// object of its own, a child of whatever it works for. The slot takes the
// whole message: QtDBus won't connect one that takes a QDBusVariant.
class TPortalWatch : public QObject {
    Q_OBJECT
public:
    TPortalWatch(QString ns, QString key, std::function<void(const QVariant&)> changed, QObject* parent);

public slots:
    void SettingChanged(const QDBusMessage& message);

private:
    QString ns_;
    QString key_;
    std::function<void(const QVariant&)> changed_;
};

// The value inside however many variants the portal wrapped it in.
QVariant UnwrapPortalValue(QVariant value);

// As ReadDesktopSetting, and where the portal answers too late for it (as it
// does when the very question starts the portal), `late` is called with the
// value once it comes, from the event loop, while `context` lives (nullptr:
// for as long as the program runs). Not where the portal answers in time,
// nor where the answer is that it has no such setting.
std::optional<QVariant> ReadDesktopSettingOrLater(const QString& ns, const QString& key, QObject* context,
                                                  std::function<void(const QVariant&)> late);
