#pragma once
// 32-bit pictures (bytes blue, green, red, alpha; rows without gaps) and their copies to and from
// QImage bitmaps.

#include <QImage>

#include <cstdint>

// Copies width x height pixels of the buffer (rows of width x 4 bytes) into the bitmap. Only
// 32-bit bitmaps in that byte order can be written; with any other bitmap nothing happens. A
// bitmap smaller than the picture receives the part that fits.
void CopyBufferToBitmap(const std::uint8_t* buffer, QImage& bitmap, int width, int height);
// The same in the other direction; a smaller bitmap fills only the part of the buffer it covers.
void CopyBitmapToBuffer(std::uint8_t* buffer, const QImage& bitmap, int width, int height);

// Sets the alpha byte of width pixels in each of height rows, rowStep bytes apart, to 255. A
// negative step walks the same rows from the last one (|rowStep| x (height - 1) bytes on)
// backwards.
void SetOpaqueAlpha(std::uint8_t* pixels, int width, int height, int rowStep);

// A caller-owned picture of VideoWidth x VideoHeight pixels.
class TAVBitmap {
public:
    TAVBitmap(std::uint8_t* ABuf, int VideoWidth, int VideoHeight);

    // Resizes the bitmap to the picture where it differs, then copies the picture into it.
    void CopyDataToBitmap(QImage& ABitmap) const;
    // Throws std::runtime_error "Bitmap Width incorrect" or "Bitmap Height incorrect" when the
    // bitmap has another size; otherwise copies the bitmap into the picture.
    void CopyDataFromBitmap(const QImage& ABitmap);

    std::uint8_t* Buffer() const { return FBuffer; }
    int VideoWidth() const { return FVideoWidth; }
    int VideoHeight() const { return FVideoHeight; }

private:
    std::uint8_t* FBuffer;
    int FVideoWidth;
    int FVideoHeight;
};
