// A settings portal for the end-to-end tests: on the session bus, it answers with the settings its arguments give.
// SPDX-License-Identifier: MIT
//
// tappomat_fake_portal NAMESPACE KEY VALUE...: each VALUE is u:NUMBER or
// s:TEXT. Prints "ready" once the portal's name is its own, and runs until
// it is killed.
#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>

#include "FakePortal.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 3 != 0) {
        std::fprintf(stderr, "usage: tappomat_fake_portal NAMESPACE KEY VALUE...\n");
        return 2;
    }
    TPortalSettings settings;
    for (qsizetype i = 0; i < args.size(); i += 3) {
        const QString& value = args[i + 2];
        bool good = value.startsWith(QLatin1String("s:"));
        if (good)
            settings[{args[i], args[i + 1]}] = QVariant(value.mid(2));
        else if (value.startsWith(QLatin1String("u:")))
            settings[{args[i], args[i + 1]}] = QVariant(value.mid(2).toUInt(&good));
        if (!good) {
            std::fprintf(stderr, "tappomat_fake_portal: a value is u:NUMBER or s:TEXT, not %s\n", qPrintable(value));
            return 2;
        }
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    TFakePortal portal(false, 0, std::move(settings));
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "tappomat_fake_portal: no portal on the session bus\n");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
