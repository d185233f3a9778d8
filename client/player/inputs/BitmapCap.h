#pragma once
// The "bmpcap" and "bmpcap2" input formats: pictures the program draws, one packet per read.
// The address is the source handle; "bmpcap" reads a bitmap (TSourceKind::Bitmap), "bmpcap2" a
// bitmap source record (TSourceKind::BitmapSource) whose callback hands over each picture.
// Bitmaps must be 32-bit (QImage RGB32 / ARGB32, bytes blue, green, red, alpha).

#include <QImage>

#include <cstdint>
#include <memory>
#include <mutex>

// Taken by every "bmpcap" packet copy of the process; the program's drawing into a registered
// bitmap takes it too, so no packet holds half a picture.
std::mutex& BitmapCapLock();

struct TAVBitmapSource {
    // Returns the next picture through bitmap and whether it is ready through done; called
    // every 20 ms until done. The picture must have the size of Bitmap.
    using TCallback = void (*)(void* user, const QImage** bitmap, bool* done);
    std::shared_ptr<QImage> Bitmap;  // its size is the stream's picture size
    TCallback Callback = nullptr;
    void* UserValue = nullptr;
    std::intptr_t Reserved = 0;
};

void RegisterBitmapFormats();
