// OS/2's Huffman 1D coding of 1-bit pictures: each row as runs of white and black, coded as a fax machine codes them.
// SPDX-License-Identifier: MIT
//
// The codes are ITU-T T.4's modified Huffman codes. A row is a white run, a
// black run, a white run and so on until it is full; the first run may be
// empty, for a row that starts black. A run is any number of make-up codes
// (multiples of 64) and one terminating code (0 to 63). Before a row may come
// an end of line, eleven zeros and a one, with zeros in front of it to end it
// on a byte boundary; several of them end the data. The bits are read from
// each byte's top bit down, as OS/2 writes them. White shows colour 0 of the
// colour table, black colour 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "BmpCheck.h"
#include "Problems.h"

// Reads runs from coded rows.
class TFaxReader {
public:
    TFaxReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), bits_(8 * static_cast<std::uint64_t>(size)) {}
    // Skips the ends of line, with their fill, in front of a row.
    void SkipEndsOfLine();
    // The next run of white or black, or -1 and Problem() says why.
    std::int64_t Run(bool black);
    const std::string& Problem() const { return problem_; }

private:
    unsigned Peek(int count) const; // the next `count` bits, zeros past the end
    int ZerosAhead(int most) const;

    const std::uint8_t* bytes_;
    std::uint64_t bits_;
    std::uint64_t at_ = 0;
    std::string problem_;
};

// Walks the coded rows at `layout.dataAt` as they are drawn, calling
// `draw(x, y, length, black)` for each run but empty ones, y counted in
// stored order. Returns the problem, if there is one: data cut short, a code
// that isn't one, a row that ends early or a run past its row's end.
template <class Draw>
std::string WalkHuffman1D(const std::uint8_t* bytes, std::size_t size, const TBmpLayout& layout, Draw draw)
{
    TFaxReader reader(bytes + layout.dataAt, size - static_cast<std::size_t>(layout.dataAt));
    const std::int64_t w = layout.width;
    for (std::int64_t y = 0; y < layout.height; ++y) {
        reader.SkipEndsOfLine();
        bool black = false;
        std::int64_t x = 0;
        while (x < w) {
            const std::int64_t run = reader.Run(black);
            if (run < 0)
                return reader.Problem();
            if (run > w - x)
                return Damaged(part::kCompressedData, kRunPastRow);
            if (run > 0)
                draw(x, y, run, black);
            x += run;
            black = !black;
        }
    }
    return {};
}
