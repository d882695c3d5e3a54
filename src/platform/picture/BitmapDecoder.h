// Decoding a Windows bitmap held in memory: our header check first, then our own decoder.
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include "LoadPicture.h"

// Decodes the whole of a .bmp file's bytes; the problem is why not, one of the reasons in Problems.h.
TLoadedPicture DecodeBitmap(QByteArray bytes);
