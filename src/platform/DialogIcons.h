// The message boxes' icons: the desktop theme's, else drawn here at the size asked.
#pragma once

#include <QPixmap>

enum class TDialogIcon { Warning, Error, Information };

// The icon `side` logical pixels square at `ratio` device pixels a logical
// one: from the desktop's icon theme where it has the icon at least that
// sharp, else drawn at exactly that size.
QPixmap DialogIconPixmap(TDialogIcon icon, int side, qreal ratio);

// The same icon, always drawn here.
QPixmap DrawnDialogIcon(TDialogIcon icon, int side, qreal ratio);
