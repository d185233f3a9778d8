#pragma once
// The "gdi2" input format: a region of the desktop, one packet (top-down BGR0 rows) per read,
// taken from the X server's root window. The address is the handle of a capture region
// (TSourceKind::Region). Without a display the header fails with AVERROR(EIO).

// A desktop region in pixels; asked once when the stream starts.
class TAVCaptureRegion {
public:
    virtual ~TAVCaptureRegion() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
};

class TAVFixedRegion : public TAVCaptureRegion {
public:
    TAVFixedRegion(int left, int top, int width, int height)
        : FLeft(left), FTop(top), FWidth(width), FHeight(height) {}
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    int Left() const override { return FLeft; }
    int Top() const override { return FTop; }

private:
    int FLeft, FTop, FWidth, FHeight;
};

void RegisterScreenCapFormat();
