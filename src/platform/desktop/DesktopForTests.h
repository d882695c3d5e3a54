// What tests ask of the desktop room beside its contract: the filter on Qt's messages, the settings' bus, title bars where Qt wouldn't want them, and what a title bar shows.
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>
#include <QtGlobal>

#include "Desktop.h"

class QWidget;

// ---- Qt's messages ------------------------------------------------------

// What PrepareQtPlatform's filter does with one of Qt's messages: it keeps
// the note on the missing integration and the list of integrations that
// follows it, and the accessibility bridge's notes of calls it doesn't
// answer, and hands every other message to `next`.
void FilterQtMessage(QtMessageHandler next, QtMsgType type, const QMessageLogContext& context, const QString& message);

// ---- The desktop's settings ---------------------------------------------

// The bus the room asks the settings portal on; nullopt where there is none.
using TSettingsBus = std::optional<QDBusConnection> (*)();

// From now on the room reads the desktop's settings, and watches them, on
// the bus that `bus` gives: one of the test's own, with a portal on it;
// nullptr, the session bus again. The test keeps its connection, and puts
// the session bus back before it closes it.
void ReadDesktopSettingsOn(TSettingsBus bus);

// Forgets what was read of the title bars' settings, so that they are read
// again when next asked for.
void ReadTitleBarSettingsAgain();

// ---- Title bars ---------------------------------------------------------

// Windows made from now on draw their own title bars (true) or leave them to
// the window system (false), whatever it is; nullopt: as it needs.
void DrawOwnTitleBars(std::optional<bool> draw);

// Title bars follow `layout` from now on; nullopt: the desktop's.
void UseButtonLayout(std::optional<TButtonLayout> layout);

// The bar AddTitleBar gave the window, or nullptr.
QWidget* TitleBarOf(const QWidget& window);
// The buttons that bar shows now, those the window can use in the layout it
// follows; none without a bar.
TTitleButtons TitleButtonsOf(const QWidget& window);
// Where that bar draws what now.
TTitleBarLayout TitleBarLayoutOf(const QWidget& window);
