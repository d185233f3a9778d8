/*
 * Converts rows of planar YUV with half-width chroma to opaque BGRA pixels in fixed-point
 * arithmetic, picking a source column for each output pixel. TBgraCoefficients::For supplies the
 * factors, Prepare works out once which pixels the vector code can take, and Convert then runs for
 * each row with that plan. Pixels outside the plan go through BgraPixel, whose arithmetic mirrors
 * the vector code step by step so that no seam shows where the two meet. Prepare must run before
 * Convert, and again when the columns, coefficients or strides change.
 */
#include "client/player/pictures/BgraRow.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVROLAN_BGRA_VECTOR 1
#endif

namespace {

// The high half of the 32-bit product, as the vector instruction gives it.
int MulHigh(int a, int b) {
    // The shift rounds towards minus infinity, as the instruction does: -1 times 1 gives -1, where
    // a division would give 0.
    return (a * b) >> 16;
}

std::int16_t Scaled(double value, double scale) {
    return static_cast<std::int16_t>(std::lround(value * scale));
}

#ifdef TAVROLAN_BGRA_VECTOR
// Lets these functions use SSSE3 without building the whole program for it; they may run only
// after HasVector has returned true.
#define TAVROLAN_VECTOR_CODE __attribute__((target("ssse3")))

// The coefficients in every lane.
struct TVectorCoefficients {
    __m128i lumaOffset, chromaOffset, luma, crv, cgu, cgv, cbu, half;
};

// Eight pixels of a block as 16-bit lanes of each channel, not yet saturated.
struct TVectorChannels {
    __m128i b, g, r;
};

// Eight pixels from their samples, each in the high byte of its 16-bit lane (256 times its value).
TAVROLAN_VECTOR_CODE inline __attribute__((always_inline)) TVectorChannels FromSamples(
    __m128i ys, __m128i us, __m128i vs, const TVectorCoefficients& k) {
    // The logical shift turns 256 times the sample into 128 times, which fits a signed lane even
    // for 255. The product is luma times 32, and half rounds the later shift by 5. Limited-range
    // white, 235: 219 * 128 * 19077 >> 16 = 8159, plus 16 is 8175, and >> 5 gives 255.
    const __m128i yl = _mm_add_epi16(
        _mm_mulhi_epi16(_mm_sub_epi16(_mm_srli_epi16(ys, 1), k.lumaOffset), k.luma), k.half);
    // Subtracting -32768 wraps within the lane and leaves (sample - 128) * 256 as a signed value:
    // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    const __m128i ul = _mm_sub_epi16(us, k.chromaOffset);
    const __m128i vl = _mm_sub_epi16(vs, k.chromaOffset);
    TVectorChannels c;
    c.r = _mm_srai_epi16(_mm_add_epi16(yl, _mm_mulhi_epi16(vl, k.crv)), 5);
    c.g = _mm_srai_epi16(
        _mm_sub_epi16(yl, _mm_add_epi16(_mm_mulhi_epi16(ul, k.cgu), _mm_mulhi_epi16(vl, k.cgv))),
        5);
    c.b = _mm_srai_epi16(_mm_add_epi16(yl, _mm_mulhi_epi16(ul, k.cbu)), 5);
    return c;
}

TAVROLAN_VECTOR_CODE inline __attribute__((always_inline)) TVectorChannels EightPixels(
    const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, const TBgraBlock& block,
    const TVectorCoefficients& k) {
    // The aligned loads require the pick arrays to lie on 16-byte boundaries.
    const __m128i lumaPick =
        _mm_load_si128(reinterpret_cast<const __m128i*>(block.lumaPick.data()));
    const __m128i chromaPick =
        _mm_load_si128(reinterpret_cast<const __m128i*>(block.chromaPick.data()));
    // Each pick pair holds 0x80, which yields a zero byte, and then an index into the 16 bytes
    // read, so the sample lands in the high byte of its lane.
    const __m128i ys = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + block.lumaBase)), lumaPick);
    const __m128i us = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + block.chromaBase)), chromaPick);
    const __m128i vs = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + block.chromaBase)), chromaPick);
    return FromSamples(ys, us, vs, k);
}

TAVROLAN_VECTOR_CODE TVectorCoefficients VectorCoefficients(const TBgraCoefficients& coefficients) {
    TVectorCoefficients k;
    k.lumaOffset = _mm_set1_epi16(static_cast<std::int16_t>(coefficients.lumaOffset * 128));
    k.chromaOffset = _mm_set1_epi16(static_cast<std::int16_t>(-32768));
    k.luma = _mm_set1_epi16(coefficients.luma);
    k.crv = _mm_set1_epi16(coefficients.crv);
    k.cgu = _mm_set1_epi16(coefficients.cgu);
    k.cgv = _mm_set1_epi16(coefficients.cgv);
    k.cbu = _mm_set1_epi16(coefficients.cbu);
    // Half of 32, the scale of the channel sums before the final shift.
    k.half = _mm_set1_epi16(16);
    return k;
}

// Sixteen pixels' channels as BGRA, opaque.
TAVROLAN_VECTOR_CODE inline __attribute__((always_inline)) void Store16(const TVectorChannels& low,
                                                                        const TVectorChannels& high,
                                                                        std::uint32_t* out) {
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    // Packing saturates to 0..255, which is the clamp BgraPixel does by hand.
    const __m128i b = _mm_packus_epi16(low.b, high.b);
    const __m128i g = _mm_packus_epi16(low.g, high.g);
    const __m128i r = _mm_packus_epi16(low.r, high.r);
    // Interleaving twice builds the pixels: first blue-green and red-alpha byte pairs, then both
    // pairs joined into four bytes per pixel.
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, opaque), raHigh = _mm_unpackhi_epi8(r, opaque);
    auto* to = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
}

// A row painted at the picture's own size takes every luma sample in turn and every chroma
// sample twice: read straight, sixteen pixels a pass, with no pick to load or shuffle.
TAVROLAN_VECTOR_CODE void ConvertWhole(const std::uint8_t* y, const std::uint8_t* u,
                                       const std::uint8_t* v, std::uint32_t* out, int pixels,
                                       const TBgraCoefficients& coefficients) {
    const TVectorCoefficients k = VectorCoefficients(coefficients);
    const __m128i zero = _mm_setzero_si128();
    // Each pass writes sixteen pixels, so pixels must be a multiple of 16; Prepare sees to that.
    for (int x = 0; x < pixels; x += 16, out += 16) {
        const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2));
        // Unpacking a register with itself doubles each chroma sample: u0 u0 u1 u1 and so on. Zero
        // as the first operand below then puts every sample into the high byte of its lane.
        const __m128i us = _mm_unpacklo_epi8(u8, u8), vs = _mm_unpacklo_epi8(v8, v8);
        Store16(FromSamples(_mm_unpacklo_epi8(zero, ys), _mm_unpacklo_epi8(zero, us),
                            _mm_unpacklo_epi8(zero, vs), k),
                FromSamples(_mm_unpackhi_epi8(zero, ys), _mm_unpackhi_epi8(zero, us),
                            _mm_unpackhi_epi8(zero, vs), k),
                out);
    }
}

// Sixteen pixels a pass, eight from each block.
TAVROLAN_VECTOR_CODE void ConvertVector(const std::uint8_t* y, const std::uint8_t* u,
                                        const std::uint8_t* v, std::uint32_t* out,
                                        const TBgraBlock* blocks, int blockCount,
                                        const TBgraCoefficients& coefficients) {
    const TVectorCoefficients k = VectorCoefficients(coefficients);
    // Blocks are used in pairs; a single one left over would not be converted.
    for (int i = 0; i + 1 < blockCount; i += 2, out += 16)
        Store16(EightPixels(y, u, v, blocks[i], k), EightPixels(y, u, v, blocks[i + 1], k), out);
}

bool HasVector() {
    // The processor is asked once, on the first call.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

TBgraCoefficients TBgraCoefficients::For(AVColorSpace space, bool fullRange) {
    // The library's table is for limited-range chroma, scaled by 65536: crv, cbu, cgu, cgv.
    const int* table = sws_getCoefficients(space);
    // Dividing by 65536 removes the table's scale and 8192 applies the one used here: a chroma
    // sample times 256 times 8192, shifted down by 16, is 32 times its value, the same scale as
    // luma. Full-range chroma spans 255 steps instead of 224, so its factors shrink by that ratio.
    const double chroma = (fullRange ? 224.0 / 255.0 : 1.0) / 65536.0 * 8192.0;
    TBgraCoefficients k;
    k.lumaOffset = fullRange ? 0 : 16;
    // Luma enters times 128, so 16384 brings it to the same scale of 32. Limited range stretches
    // 219 steps to 255, which gives 19077.
    k.luma = Scaled(fullRange ? 1.0 : 255.0 / 219.0, 16384.0);
    k.crv = Scaled(table[0], chroma);
    k.cbu = Scaled(table[1], chroma);
    k.cgu = Scaled(table[2], chroma);
    k.cgv = Scaled(table[3], chroma);
    return k;
}

// Any change to the arithmetic here must also be made in FromSamples, or the end of a row will
// differ from the rest. Limited-range y 16 with neutral chroma of 128 gives 0xFF000000, and y 235
// gives 0xFFFFFFFF.
std::uint32_t BgraPixel(const TBgraCoefficients& k, std::uint8_t y, std::uint8_t u,
                        std::uint8_t v) {
    const int yl = MulHigh((y - k.lumaOffset) * 128, k.luma) + 16;
    const int ul = (u - 128) * 256;
    const int vl = (v - 128) * 256;
    const auto channel = [](int scaled) {
        return static_cast<std::uint32_t>(std::clamp(scaled >> 5, 0, 255));
    };
    const std::uint32_t r = channel(yl + MulHigh(vl, k.crv));
    const std::uint32_t g = channel(yl - (MulHigh(ul, k.cgu) + MulHigh(vl, k.cgv)));
    const std::uint32_t b = channel(yl + MulHigh(ul, k.cbu));
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// columns[x] is the source column shown at output pixel x. The values must not decrease within a
// block, because only its first and last columns are checked against the read.
void TBgraRowConverter::Prepare(const std::vector<int>& columns,
                                const TBgraCoefficients& coefficients, int lumaStride,
                                int chromaStride) {
    columns_ = columns;
    k_ = coefficients;
    blocks_.clear();
    vectorPixels_ = 0;
    whole_ = false;
#ifdef TAVROLAN_BGRA_VECTOR
    if (!HasVector()) return;
    // A block's 16-byte reads must stay within the rows, and its eight samples within each read
    // (a view down to about half the source's width).
    const int width = static_cast<int>(columns.size());
    for (int first = 0; first + 8 <= width; first += 8) {
        TBgraBlock block;
        // Near a row's end the read starts earlier, so as to stay within the row.
        block.lumaBase = std::min(columns[first], lumaStride - 16);
        block.chromaBase = std::min(columns[first] >> 1, chromaStride - 16);
        // Columns 0, 2, ... 14 span 14 and fit one read; a step of 3 spans 21 and does not.
        // Strides under 16 make a base negative. The first block that fails ends the plan, and the
        // pixels from there on are converted one by one.
        if (columns[first + 7] - block.lumaBase > 15 || block.lumaBase < 0 || block.chromaBase < 0)
            break;
        for (int i = 0; i < 8; ++i) {
            block.lumaPick[2 * i] = block.chromaPick[2 * i] = 0x80;  // the lane's low byte: zero
            block.lumaPick[2 * i + 1] =
                static_cast<std::uint8_t>(columns[first + i] - block.lumaBase);
            block.chromaPick[2 * i + 1] =
                static_cast<std::uint8_t>((columns[first + i] >> 1) - block.chromaBase);
        }
        blocks_.push_back(block);
    }
    // The vector loops write sixteen pixels a pass, so an odd last block is dropped. A width of 40
    // gives five blocks, of which four stay: 32 vector pixels and 8 single ones.
    if (blocks_.size() % 2) blocks_.pop_back();
    vectorPixels_ = static_cast<int>(blocks_.size()) * 8;
    whole_ = true;
    // Straight reading is possible only if every vector pixel shows the source column of its own
    // number.
    for (int x = 0; x < vectorPixels_ && whole_; ++x) whole_ = columns[x] == x;
#else
    (void)lumaStride;
    (void)chromaStride;
#endif
}

// out must have room for as many pixels as Prepare was given columns.
void TBgraRowConverter::Convert(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                                std::uint32_t* out) const {
#ifdef TAVROLAN_BGRA_VECTOR
    if (vectorPixels_ > 0 && whole_)
        ConvertWhole(y, u, v, out, vectorPixels_, k_);
    else if (vectorPixels_ > 0)
        ConvertVector(y, u, v, out, blocks_.data(), static_cast<int>(blocks_.size()), k_);
#endif
    const int width = static_cast<int>(columns_.size());
    // Finishes the row, or converts all of it when there is no vector plan.
    for (int x = vectorPixels_; x < width; ++x) {
        const int column = columns_[x];
        out[x] = BgraPixel(k_, y[column], u[column >> 1], v[column >> 1]);
    }
}
