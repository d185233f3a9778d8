/*
 * Shrinks planar 4:2:0 pictures to BGRA by reading the source pixel under the centre of each
 * output pixel. The wanted sizes can travel on the frame itself, packed into one number behind a
 * mark. A conversion checks its input, builds the column table or reuses that of the last call,
 * then fills rows from top to bottom. Table, buffer pool and scratch row live in the converter, so
 * calls on one object must not overlap.
 */
#include "client/player/pictures/FitConversion.h"

#include <algorithm>
#include <cstring>

namespace {

// Opaque black in BGRA, as the padding's black converts.
constexpr std::uint32_t kBlack = 0xFF000000u;

// The source index under the centre of output index i of n, for a source of length m.
int Under(int i, int n, int m) {
    // Going from 1920 to 640, index 0 gives 1920 / 1280 = 1 and index 1 gives 5760 / 1280 = 4, the
    // middles of each three. For i below n the result stays below m; the 64-bit product keeps
    // large sizes from overflowing.
    return static_cast<int>((2LL * i + 1) * m / (2LL * n));
}

bool IsFullRange(AVPixelFormat format, AVColorRange range) {
    // A stated range wins over the format; the "J" format decides only when the range is
    // unspecified.
    if (range != AVCOL_RANGE_UNSPECIFIED) return range == AVCOL_RANGE_JPEG;
    return format == AV_PIX_FMT_YUVJ420P;
}

void FillBlack(std::uint32_t* row, int from, int to) {
    std::fill(row + from, row + to, kBlack);
}

}  // namespace

QSize ConversionTarget(QSize picture, const std::vector<QSize>& painted, bool wholePictureNeeded) {
    if (wholePictureNeeded || painted.empty() || picture.isEmpty()) return {};
    const QSize target = painted.front();
    for (const QSize& size : painted)
        if (size.isEmpty() || size != target) return {};
    if (target.width() > picture.width() || target.height() > picture.height()) return {};
    return target;
}

std::uint64_t TFitAsk::Pack() const {
    // Each side is clamped to 16 bits so that it cannot spill into its neighbour. 1920x1080 to
    // 640x360 packs as 0x0780043802800168.
    const auto side = [](int n) { return static_cast<std::uint64_t>(std::clamp(n, 0, 0xFFFF)); };
    return side(picture.width()) << 48 | side(picture.height()) << 32 | side(target.width()) << 16 |
           side(target.height());
}

TFitAsk TFitAsk::Unpack(std::uint64_t packed) {
    const auto side = [packed](int shift) { return static_cast<int>((packed >> shift) & 0xFFFF); };
    return {QSize(side(48), side(32)), QSize(side(16), side(0))};
}

namespace {

// What a picture handed over unconverted carries: a mark, then the packed ask.
constexpr std::uint64_t kAskMark = 0x5441564649544153ull;

}  // namespace

bool AttachFitAsk(AVFrame* frame, TFitAsk ask) {
    // Whatever the frame carried here is dropped first, so after a failed allocation it carries
    // nothing.
    av_buffer_unref(&frame->opaque_ref);
    frame->opaque_ref = av_buffer_alloc(2 * sizeof(std::uint64_t));
    if (!frame->opaque_ref) return false;
    const std::uint64_t words[2] = {kAskMark, ask.Pack()};
    std::memcpy(frame->opaque_ref->data, words, sizeof words);
    return true;
}

std::optional<TFitAsk> AttachedFitAsk(const AVFrame* frame) {
    // The size is checked before the bytes are read. The format check matters because
    // av_frame_copy_props takes opaque_ref along: a picture already converted to BGRA still
    // carries the ask but must not be converted again.
    if (!frame || !frame->opaque_ref || frame->opaque_ref->size != 2 * sizeof(std::uint64_t) ||
        !FitConvertible(static_cast<AVPixelFormat>(frame->format)))
        return std::nullopt;
    std::uint64_t words[2];
    std::memcpy(words, frame->opaque_ref->data, sizeof words);
    if (words[0] != kAskMark) return std::nullopt;
    return TFitAsk::Unpack(words[1]);
}

bool FitConvertible(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

TFitConverter::~TFitConverter() {
    av_buffer_pool_uninit(&pool_);
}

bool TFitConverter::Prepare(const AVFrame* source, QSize picture, int width, int height) {
    const auto format = static_cast<AVPixelFormat>(source->format);
    // The table depends on all of these values, so one that differs rebuilds it. The strides count
    // too, as they bound how far the row conversion may read.
    if (prepared_ && format == format_ && source->width == sourceWidth_ &&
        source->height == sourceHeight_ && picture == picture_ && width == width_ &&
        height == height_ && source->colorspace == colorSpace_ && source->color_range == range_ &&
        source->linesize[0] == lumaStride_ && source->linesize[1] == chromaStride_ &&
        source->linesize[2] == chromaStride_)
        return true;
    prepared_ = true;
    format_ = format;
    sourceWidth_ = source->width;
    sourceHeight_ = source->height;
    width_ = width;
    height_ = height;
    picture_ = picture;
    colorSpace_ = source->colorspace;
    range_ = source->color_range;
    lumaStride_ = source->linesize[0];
    chromaStride_ = source->linesize[1];
    // The columns under the output pixels' centres grow from left to right: those within the
    // source come first, the black ones of the padding after them.
    std::vector<int> columns;
    for (int x = 0; x < width; ++x) {
        // A source 1000 wide standing for a picture of 1008, shown at 504, gives column 2x + 1: x
        // = 499 takes 999, x = 500 would take 1001, so 500 columns are shown and 4 are black.
        const int column = Under(x, width, picture.width());
        if (column >= source->width) break;
        columns.push_back(column);
    }
    shownWidth_ = static_cast<int>(columns.size());
    // Full-range pictures are told so by the range, not by the old "J" formats. A plane read
    // upwards (negative stride) takes the plain path.
    const bool chromaAlike = source->linesize[1] == source->linesize[2];
    // One chroma stride serves both planes, so when theirs differ 0 is passed, which grants no
    // reading ahead.
    row_.Prepare(columns, TBgraCoefficients::For(source->colorspace, IsFullRange(format, range_)),
                 std::max(lumaStride_, 0), chromaAlike ? std::max(chromaStride_, 0) : 0);
    return true;
}

bool TFitConverter::EnsurePool(int width, int height) {
    const int size = FFALIGN(width * 4, 64) * height;
    if (size != poolSize_) {
        av_buffer_pool_uninit(&pool_);  // pictures still held keep their buffers
        pool_ = av_buffer_pool_init(size, nullptr);
        // After a failure the size is 0, which no real request equals, so the next call tries
        // again.
        poolSize_ = pool_ ? size : 0;
    }
    return pool_ != nullptr;
}

bool TFitConverter::Acceptable(const AVFrame* source, QSize picture, int width, int height) const {
    return source && FitConvertible(static_cast<AVPixelFormat>(source->format)) && width > 0 &&
           height > 0 && width <= picture.width() && height <= picture.height() &&
           source->width > 0 && source->height > 0;
}

AVFrame* TFitConverter::Convert(const AVFrame* source, QSize picture, int width, int height) {
    if (!Acceptable(source, picture, width, height) || !Prepare(source, picture, width, height) ||
        !EnsurePool(width, height))
        return nullptr;
    AVFrame* out = av_frame_alloc();
    if (!out) return nullptr;
    out->buf[0] = av_buffer_pool_get(pool_);
    if (!out->buf[0] || av_frame_copy_props(out, source) < 0) {
        av_frame_free(&out);
        return nullptr;
    }
    out->format = AV_PIX_FMT_BGRA;
    out->width = width;
    out->height = height;
    out->data[0] = out->buf[0]->data;
    // This must be the same row length EnsurePool sized the buffer with: 500 pixels are 2000
    // bytes, rounded up to 2048.
    out->linesize[0] = FFALIGN(width * 4, 64);
    ConvertPrepared(source, QRect(0, 0, width, height), out->data[0], out->linesize[0]);
    return out;
}

bool TFitConverter::ConvertPart(const AVFrame* source, QSize picture, QSize size, QRect part,
                                std::uint8_t* to, int stride) {
    // Clipped first, so the destination pointer stands for the top left of what remains; an empty
    // rest writes nothing.
    part &= QRect(QPoint(), size);
    if (part.isEmpty() || !Acceptable(source, picture, size.width(), size.height()) ||
        !Prepare(source, picture, size.width(), size.height()))
        return false;
    ConvertPrepared(source, part, to, stride);
    return true;
}

void TFitConverter::ConvertPrepared(const AVFrame* source, QRect part, std::uint8_t* to,
                                    int stride) {
    // A part narrower than the picture goes through a row of the whole width.
    const bool whole = part.left() == 0 && part.width() == width_;
    // A row is always produced at full width, which would overrun a narrower destination, so it
    // goes through the scratch row.
    if (!whole) scratch_.resize(static_cast<std::size_t>(width_));
    for (int y = part.top(); y <= part.bottom(); ++y, to += stride) {
        auto* row = whole ? reinterpret_cast<std::uint32_t*>(to) : scratch_.data();
        // The row is computed from the whole converted height, not the part's, so separately
        // painted parts fit together.
        const int luma = Under(y, height_, picture_.height());
        if (luma >= source->height) {  // in the padding
            FillBlack(row, 0, width_);
        } else {
            const int chroma = luma >> 1;
            row_.Convert(
                source->data[0] + static_cast<std::ptrdiff_t>(luma) * source->linesize[0],
                source->data[1] + static_cast<std::ptrdiff_t>(chroma) * source->linesize[1],
                source->data[2] + static_cast<std::ptrdiff_t>(chroma) * source->linesize[2], row);
            FillBlack(row, shownWidth_, width_);
        }
        if (!whole)
            std::copy(row + part.left(), row + part.left() + part.width(),
                      reinterpret_cast<std::uint32_t*>(to));
    }
}
