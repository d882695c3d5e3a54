// A title bar drawn inside a window, for compositors that leave title bars to their programs.
#pragma once

#include <QRect>
#include <QSize>
#include <QtCore/qnamespace.h>

class QWidget;

struct TTitleButtons {
    bool minimise = false;
    bool maximise = false;
    bool close = false;
    friend bool operator==(const TTitleButtons&, const TTitleButtons&) = default;
};

// The buttons a title bar shows: those the window's flags ask for, and
// maximise only where the window can change its size.
TTitleButtons TitleButtonsFor(Qt::WindowFlags flags, bool resizable);

// Where the bar draws what, for a bar of that size: the title centred over
// the whole bar, and the buttons at its right end. A button it doesn't show
// has an empty rectangle.
struct TTitleBarLayout {
    QRect title;
    QRect minimise;
    QRect maximise;
    QRect close;
};
TTitleBarLayout LayOutTitleBar(QSize bar, TTitleButtons buttons);

// Gives a top-level window, before it is first shown, a title bar of its own:
// the window loses the compositor's (or Qt's) frame and grows by the bar's
// height, above its menu bar and contents. The bar shows the window's title
// and its buttons; a drag on it moves the window, as the compositor does it.
// Its sizes are in the window's own units, so they follow QT_SCALE_FACTOR.
void AddTitleBar(QWidget& window);

// The bar AddTitleBar gave the window, or nullptr.
QWidget* TitleBarOf(const QWidget& window);
// The buttons that bar shows now; none without a bar.
TTitleButtons TitleButtonsOf(const QWidget& window);
