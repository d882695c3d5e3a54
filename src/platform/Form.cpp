// A top-level window: fixed size around its client area, its fill and font, first focus, centred when first shown.
// SPDX-License-Identifier: MIT
#include <QLayout>
#include <QScreen>

#include "Desktop.h"
#include "Platform.h"

TForm::TForm(QWidget* parent) : QMainWindow(parent)
{
    // The size the layout gives the client area and the menu bar, as minimum
    // and maximum: nothing to drag, and the title bar keeps its usual buttons.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (!parent && WindowsDrawTheirTitleBars())
        AddTitleBar(*this);
}

void TForm::SetColor(QPalette::ColorRole role)
{
    // A window is filled with the Window role unless it fills itself.
    setBackgroundRole(role);
    setAutoFillBackground(true);
}

void TForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (placed_ || !isWindow())
        return;
    placed_ = true;

    // The frame isn't known before the window manager has put it on, so this
    // centres the window as Qt knows it now.
    QRect placed = frameGeometry();
    placed.moveCenter(screen()->geometry().center());
    move(placed.topLeft());

    // Qt would start at the first focusable control created, which need not
    // be the first of the tab order.
    if (!activeControl_.isEmpty())
        if (QWidget* first = findChild<QWidget*>(activeControl_))
            first->setFocus();
}
