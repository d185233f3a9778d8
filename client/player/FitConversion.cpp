#include "client/player/FitConversion.h"

#include <algorithm>

namespace {

// Opaque black in BGRA, as the padding's black converts.
constexpr std::uint32_t kBlack = 0xFF000000u;

// The source index under the centre of output index i of n, for a source of length m.
int Under(int i, int n, int m) {
    return static_cast<int>((2LL * i + 1) * m / (2LL * n));
}

bool IsFullRange(AVPixelFormat format, AVColorRange range) {
    if (range != AVCOL_RANGE_UNSPECIFIED) return range == AVCOL_RANGE_JPEG;
    return format == AV_PIX_FMT_YUVJ420P;
}

// Converts two rows of the source's width to BGRA, with the colour matrix and range the graph's
// own conversion takes from the picture.
SwsContext* RowConverter(const AVFrame* source, AVPixelFormat rowFormat) {
    SwsContext* context = sws_getContext(source->width, 2, rowFormat, source->width, 2,
                                         AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!context) return nullptr;
    const int full =
        IsFullRange(static_cast<AVPixelFormat>(source->format), source->color_range) ? 1 : 0;
    sws_setColorspaceDetails(context, sws_getCoefficients(source->colorspace), full,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    return context;
}

}  // namespace

QSize ConversionTarget(QSize picture, const std::vector<QSize>& painted, bool wholePictureNeeded) {
    if (wholePictureNeeded || painted.empty() || picture.isEmpty()) return {};
    const QSize target = painted.front();
    for (const QSize& size : painted)
        if (size.isEmpty() || size != target) return {};
    if (target.width() > picture.width() || target.height() > picture.height() || target == picture)
        return {};
    return target;
}

std::uint64_t TFitAsk::Pack() const {
    const auto side = [](int n) { return static_cast<std::uint64_t>(std::clamp(n, 0, 0xFFFF)); };
    return side(picture.width()) << 48 | side(picture.height()) << 32 | side(target.width()) << 16 |
           side(target.height());
}

TFitAsk TFitAsk::Unpack(std::uint64_t packed) {
    const auto side = [packed](int shift) { return static_cast<int>((packed >> shift) & 0xFFFF); };
    return {QSize(side(48), side(32)), QSize(side(16), side(0))};
}

bool FitConvertible(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

TFitConverter::~TFitConverter() {
    sws_freeContext(shared_);
    sws_freeContext(own_);
    av_buffer_pool_uninit(&pool_);
}

bool TFitConverter::Prepare(const AVFrame* source, QSize picture, int width, int height) {
    const auto format = static_cast<AVPixelFormat>(source->format);
    if (shared_ && own_ && format == format_ && source->width == sourceWidth_ &&
        source->height == sourceHeight_ && picture == picture_ && width == width_ &&
        height == height_ && source->colorspace == colorSpace_ && source->color_range == range_)
        return true;
    sws_freeContext(shared_);
    sws_freeContext(own_);
    // Full-range pictures are told so by the range, not by the old "J" formats.
    shared_ = RowConverter(source, AV_PIX_FMT_YUV420P);
    own_ = RowConverter(source, AV_PIX_FMT_YUV422P);
    if (!shared_ || !own_) return false;
    format_ = format;
    sourceWidth_ = source->width;
    sourceHeight_ = source->height;
    width_ = width;
    height_ = height;
    picture_ = picture;
    colorSpace_ = source->colorspace;
    range_ = source->color_range;
    // The library's converter may write whole blocks of 8 pixels past a row's end: each row has
    // room for them, and a column beyond the source reads the black pixel at the row's end.
    lineLength_ = FFALIGN(source->width, 16) + 16;
    columns_.resize(width);
    for (int x = 0; x < width; ++x) {
        const int column = Under(x, width, picture.width());
        columns_[x] = column < source->width ? column : lineLength_ - 1;
    }
    line_.assign(static_cast<std::size_t>(lineLength_) * 2, 0);
    line_[lineLength_ - 1] = line_[2 * lineLength_ - 1] = kBlack;
    const int size = FFALIGN(width * 4, 64) * height;
    if (size != poolSize_) {
        av_buffer_pool_uninit(&pool_);  // pictures still held keep their buffers
        pool_ = av_buffer_pool_init(size, nullptr);
        poolSize_ = pool_ ? size : 0;
    }
    return pool_ != nullptr;
}

AVFrame* TFitConverter::Convert(const AVFrame* source, QSize picture, int width, int height) {
    if (!source || !FitConvertible(static_cast<AVPixelFormat>(source->format)) || width <= 0 ||
        height <= 0 || width > picture.width() || height > picture.height() || source->width <= 0 ||
        source->height < 2 || !Prepare(source, picture, width, height))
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
    out->linesize[0] = FFALIGN(width * 4, 64);

    std::uint8_t* line[4] = {reinterpret_cast<std::uint8_t*>(line_.data()), nullptr, nullptr,
                             nullptr};
    const int lineStride[4] = {lineLength_ * 4, 0, 0, 0};
    for (int y = 0; y < height; y += 2) {
        const int rows = std::min(2, height - y);
        const int luma0 = Under(y, height, picture.height());
        if (luma0 >= source->height) {  // in the padding: so are the rows below
            for (int r = y; r < height; ++r) {
                auto* to = reinterpret_cast<std::uint32_t*>(out->data[0] + r * out->linesize[0]);
                std::fill(to, to + width, kBlack);
            }
            break;
        }
        // A last row alone, or one whose pair lies in the padding, is converted with the row
        // above it, which is not shown; the padding's row is black.
        const int below = rows > 1 ? Under(y + 1, height, picture.height()) : source->height;
        const bool pairShown = below < source->height;
        const int luma1 = pairShown ? below : luma0 - 1;
        const int chroma0 = luma0 >> 1;
        const int chroma1 = luma1 >> 1;
        const bool shared = chroma1 == chroma0;
        const int chromaStep = shared ? 1 : chroma1 - chroma0;
        const std::uint8_t* planes[4] = {
            source->data[0] + static_cast<std::ptrdiff_t>(luma0) * source->linesize[0],
            source->data[1] + static_cast<std::ptrdiff_t>(chroma0) * source->linesize[1],
            source->data[2] + static_cast<std::ptrdiff_t>(chroma0) * source->linesize[2], nullptr};
        const int strides[4] = {(luma1 - luma0) * source->linesize[0],
                                chromaStep * source->linesize[1], chromaStep * source->linesize[2],
                                0};
        sws_scale(shared ? shared_ : own_, planes, strides, 0, 2, line, lineStride);
        for (int r = 0; r < rows; ++r) {
            auto* to = reinterpret_cast<std::uint32_t*>(out->data[0] + (y + r) * out->linesize[0]);
            if (r == 1 && !pairShown) {
                std::fill(to, to + width, kBlack);
                continue;
            }
            const std::uint32_t* from = line_.data() + static_cast<std::size_t>(r) * lineLength_;
            const int* column = columns_.data();
            for (int x = 0; x < width; ++x) to[x] = from[column[x]];
        }
    }
    return out;
}
