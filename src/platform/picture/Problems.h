// Every reason the picture loader gives, in the player's words: the one list of them, each written once.
// SPDX-License-Identifier: MIT
//
// A reason ends the error box's sentence "Can't load the picture "…": …".
// Three families name a part of the file, or what in it this program can't
// read:
//   - cut short: the file ends inside a part, or holds fewer bytes than its
//     headers promise;
//   - damaged: a part, and how it is damaged;
//   - not supported: what of it this program (or this system) can't read.
// The others say what the file is where it isn't a bitmap, what its headers
// claim that can't be, that it is more than this program loads, and what the
// system said about the file. The checks and decoders build every reason
// from this list and spell out none of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A part of the file, as a reason names it.
struct TPart {
    std::string_view name;       // "its colour table", "the PNG picture inside it"
    bool plural = false;         // "its colour masks are damaged", where the others "is"
    std::string_view held = {};  // how "it ends inside" names it, where that differs from `name`
    std::string_view Held() const { return held.empty() ? name : held; }
};

namespace part {
inline constexpr TPart kFileHeader{"its file header"};
inline constexpr TPart kInfoHeader{"its info header"};
inline constexpr TPart kColourMasks{"its colour masks", true};
inline constexpr TPart kColourTable{"its colour table"};
inline constexpr TPart kCompressedData{"its compressed picture data"}; // run-length or Huffman 1D
inline constexpr TPart kPng{"the PNG picture inside it", false, "the PNG picture it holds"};
inline constexpr TPart kJpeg{"the JPEG picture inside it", false, "the JPEG picture it holds"};
} // namespace part

// What reasons of several families name alike.
// A picture's size: "640 × 480".
inline std::string Size(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " × " + std::to_string(height);
}
// "its colour depth of 3 bits per pixel"
inline std::string Depth(int bitsPerPixel)
{
    return "its colour depth of " + std::to_string(bitsPerPixel) + " bits per pixel";
}
// "its compression method (7)"
inline std::string Method(std::uint32_t method) { return "its compression method (" + std::to_string(method) + ")"; }

// ---- Cut short --------------------------------------------------------------

// Every reason of this family begins so.
inline constexpr std::string_view kCutShort = "the file is cut short";

// The file ends inside `part`.
inline std::string EndsInside(const TPart& part)
{
    return std::string(kCutShort) + ": it ends inside " + std::string(part.Held());
}

// Plain rows that the file holds fewer bytes of than the headers promise.
inline std::string HoldsTooFewBytes(std::uint64_t held, std::uint64_t promised)
{
    return std::string(kCutShort) + ": it holds " + std::to_string(held) + " of the " + std::to_string(promised) +
           " bytes of picture data its headers promise";
}

// ---- Damaged: a part, and how -----------------------------------------------

inline std::string Damaged(const TPart& part, std::string_view how)
{
    return std::string(part.name) + (part.plural ? " are" : " is") + " damaged: " + std::string(how);
}

// How compressed picture data is damaged.
inline constexpr std::string_view kJumpOutOfPicture = "a jump leads out of the picture";
inline constexpr std::string_view kRunPastRow = "a run goes past the end of its row";
inline constexpr std::string_view kRowEndsEarly = "a row ends before it is full";
inline constexpr std::string_view kNotACode = "it holds a code that is not a run of white or black";

// How colour masks are damaged.
inline constexpr std::string_view kChannelApart = "the bits of a channel must sit side by side";
inline std::string MaskPastDepth(int bitsPerPixel)
{
    return "one reaches past its " + std::to_string(bitsPerPixel) + " bits per pixel";
}
inline constexpr std::string_view kNoColour = "they hold no colour at all";

// How a PNG file inside is damaged.
inline constexpr std::string_view kNotAPngStart = "it doesn't start as a PNG file does";
inline constexpr std::string_view kChunkTooLong = "a part of it says it is longer than any can be";
inline constexpr std::string_view kChecksumDiffers = "a part of it doesn't match its checksum";
inline constexpr std::string_view kNoHeaderFirst = "it doesn't start with its header";
inline constexpr std::string_view kNoPixels = "it holds no pixels";

// How a JPEG file inside is damaged.
inline constexpr std::string_view kNotAJpegStart = "it doesn't start as a JPEG file does";
inline constexpr std::string_view kNoMarker = "it holds bytes where a marker should be";
inline constexpr std::string_view kNoFrameHeader = "it has no frame header";
inline constexpr std::string_view kMarkerOutOfPlace = "it holds a marker out of place";
inline constexpr std::string_view kImpossibleLength = "a part of it has an impossible length";
inline constexpr std::string_view kShortFrameHeader = "its frame header is too short";
inline constexpr std::string_view kDataBeforeFrame = "its picture data comes before its frame header";

// How a PNG or JPEG file inside is damaged, found by Qt's reader.
inline constexpr std::string_view kUndecodable = "its pixels can't be decoded";

// ---- Not supported: what this program can't read ----------------------------

inline std::string UnreadableHeader(std::uint32_t headerSize)
{
    return "its info header is " + std::to_string(headerSize) +
           " bytes long, which is not a kind of Windows bitmap this program can read";
}

inline std::string UnreadableDepth(int bitsPerPixel) { return Depth(bitsPerPixel) + " is one this program can't read"; }

inline std::string UnreadableMethod(std::uint32_t method)
{
    return "it is compressed in a way (method " + std::to_string(method) + ") this program can't read";
}

// Qt's readers come as plugins: this system may lack the one for `part`.
inline std::string NoReaderFor(const TPart& part) { return "this system has no reader for " + std::string(part.name); }

// A file whose name's extension, `suffix` (empty where there is none), is not ".bmp".
inline std::string UnknownKind(std::string_view suffix)
{
    const std::string known = "only Windows bitmaps (.bmp) can be loaded";
    if (suffix.empty())
        return "its name has no extension to tell what kind of picture it is, and " + known;
    return "pictures of the kind \"." + std::string(suffix) + "\" can't be loaded, " + known;
}

// ---- Not a bitmap -----------------------------------------------------------

inline constexpr std::string_view kEmpty = "the file is empty";
inline constexpr std::string_view kNotABitmap = "it is not a Windows bitmap";
// A picture of another kind renamed to .bmp, one of these.
inline std::string OtherKind(std::string_view kind) { return "it is " + std::string(kind) + ", not a Windows bitmap"; }
inline constexpr std::string_view kPngKind = "a PNG picture";
inline constexpr std::string_view kJpegKind = "a JPEG picture";
inline constexpr std::string_view kGifKind = "a GIF picture";

// ---- Headers that can't be --------------------------------------------------

inline std::string ImpossibleDepth(int bitsPerPixel) { return Depth(bitsPerPixel) + " is not possible"; }

inline std::string UnknownMethod(std::uint32_t method)
{
    return Method(method) + " is not one a Windows bitmap can have";
}

inline std::string MethodAndDepthDiffer(std::uint32_t method, int bitsPerPixel)
{
    return Method(method) + " doesn't go with its " + std::to_string(bitsPerPixel) + " bits per pixel";
}

inline constexpr std::string_view kZeroWidth = "its width is zero";
inline std::string NegativeWidth(std::int64_t width) { return "its width is negative (" + std::to_string(width) + ")"; }
inline constexpr std::string_view kZeroHeight = "its height is zero";

inline std::string TableLargerThanFile(std::uint64_t colours)
{
    return std::string(part::kColourTable.name) + " (" + std::to_string(colours) + " colours) is larger than the file";
}

inline std::string TooManyColours(std::uint64_t colours)
{
    return std::string(part::kColourTable.name) + " has " + std::to_string(colours) +
           " colours, more than the 256 a Windows bitmap can use";
}

inline constexpr std::string_view kDataAfterEnd = "its picture data would start after the end of the file";
inline constexpr std::string_view kDataInHeaders = "its picture data would start inside its headers";
inline constexpr std::string_view kDataInTable = "its picture data would start inside its colour table";

// A picture inside whose own size differs from the one the bitmap's headers give.
inline std::string SizeDiffers(const TPart& part, std::int64_t width, std::int64_t height, std::int64_t saidWidth,
                               std::int64_t saidHeight)
{
    return std::string(part.name) + " is " + Size(width, height) + " pixels, where its headers say " +
           Size(saidWidth, saidHeight);
}

// ---- More than this program loads -------------------------------------------

inline constexpr std::string_view kMoreThanWeLoad = "more than this program can load";

// A picture of more than `most` pixels, as many as `mostSide` x `mostSide`.
inline std::string TooManyPixels(std::int64_t width, std::int64_t height, std::uint64_t most, std::uint64_t mostSide)
{
    const auto side = static_cast<std::int64_t>(mostSide);
    return "it is " + Size(width, height) + " pixels, " + std::string(kMoreThanWeLoad) + " (at most " +
           std::to_string(most) + " pixels, such as " + Size(side, side) + ")";
}

// A PNG file inside of 16 bits a channel, which Qt's reader keeps at 8 bytes a pixel.
inline std::string TooManyWidePixels(std::int64_t width, std::int64_t height, std::uint64_t most)
{
    return std::string(part::kPng.name) + " has 16 bits a colour, which at " + Size(width, height) + " pixels is " +
           std::string(kMoreThanWeLoad) + " (at most " + std::to_string(most) + " pixels at that depth)";
}

// `megabytes` and `mostMegabytes` already rounded.
inline std::string FileTooLarge(long long megabytes, long long mostMegabytes)
{
    return "the file is too large (" + std::to_string(megabytes) + " MB; a picture may have at most " +
           std::to_string(mostMegabytes) + " MB)";
}

inline constexpr std::string_view kNoMemory = "there is not enough memory to show it";

// ---- What the system says about the file ------------------------------------

inline constexpr std::string_view kNoSuchFile = "there is no such file";
inline std::string DanglingLink(std::string_view target)
{
    return "it is a link to \"" + std::string(target) + "\", which isn't there";
}
inline constexpr std::string_view kDanglingLink = "it is a link to a file that isn't there"; // its target unread
inline constexpr std::string_view kLinkLoop = "it is a link that leads round in a circle and never reaches a file";
inline constexpr std::string_view kNoSearchPermission = "you have no permission to look into its folder";
inline constexpr std::string_view kPathThroughFile = "a part of its path is a file, not a folder";
inline constexpr std::string_view kNoReadPermission = "you have no permission to read it";

// Something other than a file, one of these.
inline std::string NotAFile(std::string_view what) { return "it is " + std::string(what) + ", not a file"; }
inline constexpr std::string_view kFolder = "a folder";
inline constexpr std::string_view kNamedPipe = "a named pipe";
inline constexpr std::string_view kSocket = "a socket";
inline constexpr std::string_view kDevice = "a device";
inline constexpr std::string_view kNotAnOrdinaryFile = "it is not an ordinary file";

// The system's own words for the rare failures, `error` an errno: "it can't be read (Input/output error)".
inline std::string CantBe(std::string_view done, int error)
{
    return "it can't be " + std::string(done) + " (" + std::strerror(error) + ")";
}
inline std::string CantOpen(int error) { return CantBe("opened", error); }
inline std::string CantRead(int error) { return CantBe("read", error); }
