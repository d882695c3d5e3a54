// An icon made only once something draws it or asks its sizes.
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <QIcon>

// An icon that stands for what `make` returns, and calls `make` only the
// first time it is drawn or asked for its pixmaps or sizes, on any of its
// copies. Until then it costs nothing, and it is never null.
QIcon DeferredIcon(std::function<QIcon()> make);
