// The reasons a file is cut short, in the player's words: written once here, for every part of the loader that finds one.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every reason of this kind begins so.
inline constexpr std::string_view kCutShort = "the file is cut short";

// The file ends inside `part`: "its colour table", "the PNG picture it holds".
inline std::string EndsInside(std::string_view part)
{
    return std::string(kCutShort) + ": it ends inside " + std::string(part);
}

// Run-length and Huffman-coded data that stops before the picture is whole.
inline const std::string& EndsInsideCompressedData()
{
    static const std::string reason = EndsInside("its compressed picture data");
    return reason;
}

// Plain rows that the file holds fewer bytes of than the headers promise.
inline std::string HoldsTooFewBytes(std::uint64_t held, std::uint64_t promised)
{
    return std::string(kCutShort) + ": it holds " + std::to_string(held) + " of the " + std::to_string(promised) +
           " bytes of picture data its headers promise";
}
