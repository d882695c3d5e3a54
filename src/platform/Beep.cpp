// The beep: the display's bell, which the server rings without holding us up.
#include <QApplication>

#include "System.h"

void sys::Beep() { QApplication::beep(); }
