#pragma once
// Pictures converted straight to the size a view paints them at. Where only the views use the
// pictures, converting a large stream to BGRA at its own size and then scaling every picture into
// the view costs a full-size conversion and a second pass over the picture; the views convert the
// decoded pictures straight to the painted size instead, as they paint them, in one pass.

#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/player/FFmpeg.h"
#include "client/player/pictures/BgraRow.h"

// A display that can take pictures converted to the size it paints them at.
class IAVPaintedSize {
public:
    virtual ~IAVPaintedSize() = default;
    // The size a picture of the given size and pixel aspect would be painted at; empty when the
    // display needs the picture at its own size.
    virtual QSize PaintedSize(QSize picture, AVRational sar) const = 0;
};

// The size to convert pictures of the given size to: the size every display paints them at (one
// entry per display, empty for a display that needs the picture as it is), when they all agree,
// it is no larger than the picture, and nothing else needs the picture as it is
// (wholePictureNeeded: a display handler, bitmap subtitles). Empty: converted by the player as
// the stream's picture. A display painting the picture at its own size converts it too: straight
// into what it paints, that is one pass where the player's conversion and the paint's copy of it
// would be two.
QSize ConversionTarget(QSize picture, const std::vector<QSize>& painted, bool wholePictureNeeded);

// The asked conversion in one value, for handing from the user-interface thread to the decoder:
// the picture size the target was chosen for and the target (each side below 65536).
struct TFitAsk {
    QSize picture;
    QSize target;
    std::uint64_t Pack() const;
    static TFitAsk Unpack(std::uint64_t packed);
};

// A planar picture handed to the views unconverted, for them to convert as they paint, carries
// the ask it was chosen for (in its opaque_ref, kept by every reference to the picture).
bool AttachFitAsk(AVFrame* frame, TFitAsk ask);
std::optional<TFitAsk> AttachedFitAsk(const AVFrame* frame);

// Whether TFitConverter takes pictures of the format.
bool FitConvertible(AVPixelFormat format);

// Converts planar 4:2:0 pictures to BGRA at a smaller size: each output pixel is the pixel under
// its centre of the picture the full-size conversion would give (luma row and column under the
// centre, chroma of that luma pixel, the stream's colour matrix and range, within a step of the
// exact colour, where the library's fast conversion rounds up to three steps lower), so the
// picture is the one
// the view's nearest-neighbour paint shows of a full-size conversion. Only the shown pixels are
// read and converted. The source may stand for a picture of another size (the player's rounding
// of the decoded size to 16): cropped at the right and bottom where that is smaller, black beyond
// the source where it is larger.
class TFitConverter {
public:
    TFitConverter() = default;
    ~TFitConverter();
    TFitConverter(const TFitConverter&) = delete;
    TFitConverter& operator=(const TFitConverter&) = delete;
    // A new BGRA picture of width x height with the source's properties (time stamps, pixel
    // aspect), or null when the source cannot be converted or memory runs out.
    AVFrame* Convert(const AVFrame* source, int width, int height) {
        return Convert(source, source ? QSize(source->width, source->height) : QSize(), width,
                       height);
    }
    // The same for the source standing for a picture of the given size.
    AVFrame* Convert(const AVFrame* source, QSize picture, int width, int height);
    // The same for the ask the source was chosen for.
    AVFrame* Convert(const AVFrame* source, const TFitAsk& ask) {
        return Convert(source, ask.picture, ask.target.width(), ask.target.height());
    }
    // Writes the part of the picture converted to size (in its coordinates) to the pixels at to,
    // rows stride bytes apart; false, writing nothing, when the source cannot be converted.
    bool ConvertPart(const AVFrame* source, QSize picture, QSize size, QRect part, std::uint8_t* to,
                     int stride);

private:
    bool Acceptable(const AVFrame* source, QSize picture, int width, int height) const;
    bool Prepare(const AVFrame* source, QSize picture, int width, int height);
    bool EnsurePool(int width, int height);
    void ConvertPrepared(const AVFrame* source, QRect part, std::uint8_t* to, int stride);
    TBgraRowConverter row_;
    AVBufferPool* pool_ = nullptr;
    int poolSize_ = 0;
    int sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0, height_ = 0;
    int lumaStride_ = 0, chromaStride_ = 0;
    QSize picture_;
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    AVColorSpace colorSpace_ = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range_ = AVCOL_RANGE_UNSPECIFIED;
    bool prepared_ = false;
    int shownWidth_ = 0;                  // the output columns within the source; black beyond
    std::vector<std::uint32_t> scratch_;  // a whole row, for parts narrower than the picture
};
