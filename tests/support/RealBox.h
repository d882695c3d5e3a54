// The real message box, shown through the system's services and looked at while it is up.
// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "SeamForTests.h"

// Shows the box the game shows, with this caption, "Game Set!" and the type's
// icon, and calls `look` on it once it is up. `look` may answer the box
// itself; if it leaves the box up, the box is accepted after it.
inline void ShowRealBox(const QString& caption, TMsgDlgType type, const std::function<void(QMessageBox&)>& look)
{
    QTimer::singleShot(0, [look] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no box is up";
            return;
        }
        look(*box);
        if (box->isVisible())
            box->accept();
    });
    SystemServices().ShowMessage(caption, QStringLiteral("Game Set!"), type);
}
