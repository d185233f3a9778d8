#pragma once
// One shown row of a planar 4:2:0 picture converted to BGRA in one pass: each output pixel takes
// the luma sample of its own column and the chroma sample of that luma sample (no chroma
// interpolation, as the library's own unscaled conversion), so that only the shown pixels are
// read and converted. The arithmetic is 16-bit fixed point, the same bit for bit in the vector
// path and in the plain one.

#include <array>
#include <cstdint>
#include <vector>

#include "client/player/FFmpeg.h"

// The colour matrix and range as the row conversion takes them. Luma: (y - lumaOffset) * 128
// times luma / 65536 gives 32 times the scaled luma; chroma: (c - 128) * 256 times a chroma
// coefficient / 65536 gives 32 times its share.
struct TBgraCoefficients {
    std::int16_t lumaOffset = 0;
    std::int16_t luma = 0;
    std::int16_t crv = 0, cgu = 0, cgv = 0, cbu = 0;
    // The library's coefficients for the colour space (its default for one it does not know),
    // for limited or full range pictures.
    static TBgraCoefficients For(AVColorSpace space, bool fullRange);
};

// One BGRA pixel of the luma and chroma samples, as the row conversion computes it.
std::uint32_t BgraPixel(const TBgraCoefficients& k, std::uint8_t y, std::uint8_t u, std::uint8_t v);

// Eight output pixels of a row for the vector path: where their samples start in each plane, and
// which of the next 16 bytes each pixel takes (into the high byte of its 16-bit lane).
struct TBgraBlock {
    int lumaBase = 0, chromaBase = 0;
    alignas(16) std::array<std::uint8_t, 16> lumaPick{}, chromaPick{};
};

class TBgraRowConverter {
public:
    // columns: the luma column each output pixel takes, all within the source's width;
    // lumaStride, chromaStride: how many bytes a row of each plane may be read from its start.
    void Prepare(const std::vector<int>& columns, const TBgraCoefficients& coefficients,
                 int lumaStride, int chromaStride);
    // Converts one row: y, u and v point at the rows of the three planes the output row takes.
    void Convert(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                 std::uint32_t* out) const;

private:
    std::vector<int> columns_;
    TBgraCoefficients k_;
    std::vector<TBgraBlock> blocks_;
    int vectorPixels_ = 0;  // the leading pixels the vector path converts, a multiple of 16
    bool whole_ = false;    // those pixels take the columns 0, 1, 2...: read without picks
};
