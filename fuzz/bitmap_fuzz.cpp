// The bitmap fuzzer: any bytes at all as the contents of a .bmp file, through our header check and our decoder.
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "BitmapDecoder.h"
#include "BmpCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TLoadedPicture decoded = DecodeBitmap(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Either a picture or the reason there is none, and never a picture past the limit.
    const bool picture = !decoded.image.isNull();
    if (picture == !decoded.problem.empty())
        std::abort();
    if (picture && static_cast<std::uint64_t>(decoded.image.width()) * decoded.image.height() > kMaxBitmapPixels)
        std::abort();
    // The picture is as large as its headers say, whatever its pixels hold.
    const TBmpVerdict whole = CheckBmp(data, size, size);
    if (picture && (decoded.image.width() != whole.layout.width || decoded.image.height() != whole.layout.height))
        std::abort();
    // Judged from its start alone, as the loader first does, a file the whole
    // check refuses is refused too, and for the same reason, but where the
    // check must read the pixels' own bytes.
    const TBmpVerdict start = CheckBmp(data, std::min(size, kBmpHeadBytes), size);
    if (start.problem != whole.problem && !(start.Sound() && whole.layout.JudgedWhole()))
        std::abort();
    return 0;
}
