/*
 * Serves the bytes of registered stream objects to the player's input layer. OpenStream turns the
 * handle in the address into a stream and wraps it in a TStreamConnection, which translates reads
 * and seeks into calls on that stream. A stream filled by another thread shares its data, position
 * and end flag with the reader under one mutex, and the connection repeats reads that only timed
 * out. An encrypted stream needs a second, nested connection: it must be handed over before the
 * first read and is taken back before it is closed.
 */
#include "client/player/inputs/StreamProtocol.h"

#include "client/player/inputs/OwnInputs.h"
#include "client/player/inputs/aes.h"

extern "C" {
#include <libavutil/aes.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

// ---- TAVStream, TAVMemoryStream ----

std::int64_t TAVStream::Size() {
    // The result is found by moving the position, so nothing else may use the stream between these
    // three seeks.
    const std::int64_t here = Seek(0, TSeekOrigin::Current);
    const std::int64_t end = Seek(0, TSeekOrigin::End);
    Seek(here, TSeekOrigin::Beginning);
    return end;
}

int TAVMemoryStream::Read(std::uint8_t* buffer, int count) {
    const std::int64_t size = static_cast<std::int64_t>(FData.size());
    // Seek allows positions past the end, so this also covers a position with nothing behind it.
    if (count <= 0 || FPosition >= size) {
        return 0;
    }
    const int n = static_cast<int>(std::min<std::int64_t>(count, size - FPosition));
    std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

int TAVMemoryStream::Write(const std::uint8_t* buffer, int count) {
    if (count <= 0) {
        return 0;
    }
    const auto end = static_cast<std::size_t>(FPosition) + static_cast<std::size_t>(count);
    // After a seek past the end the gap is filled with zero bytes: with 4 bytes stored and the
    // position at 10, writing 2 bytes gives a size of 12 with bytes 4 to 9 zero.
    if (end > FData.size()) {
        FData.resize(end);
    }
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = static_cast<std::int64_t>(end);
    return count;
}

std::int64_t TAVMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t target = offset;
    if (origin == TSeekOrigin::Current) {
        target += FPosition;
    } else if (origin == TSeekOrigin::End) {
        target += static_cast<std::int64_t>(FData.size());
    }
    // A refused seek leaves the position where it was; there is no upper limit.
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    FPosition = target;
    return FPosition;
}

// ---- TAVAsyncStream ----

int TAVAsyncStream::Write(const std::uint8_t* buffer, int count) {
    {
        std::lock_guard lock(FMutex);
        // The inherited Write works at the one shared position, so that is moved to the end for
        // the append and put back before the lock is released. The reader therefore never sees the
        // moved value.
        const std::int64_t position = FPosition;
        FPosition = static_cast<std::int64_t>(FData.size());
        TAVMemoryStream::Write(buffer, count);
        FPosition = position;
    }
    FCond.notify_all();
    return count;
}

int TAVAsyncStream::Read(std::uint8_t* buffer, int count) {
    std::unique_lock lock(FMutex);
    // A position beyond the written data also counts as nothing unread.
    const auto unread = [this] { return static_cast<std::int64_t>(FData.size()) > FPosition; };
    if (!unread() && !FEOF) {
        // The lock is free while waiting, so the writer is never held up by a waiting reader.
        FCond.wait_for(lock, std::chrono::milliseconds(FWaitTimeout.load()),
                       [&] { return unread() || FEOF; });
    }
    if (unread()) {
        FRetryCount = 0;  // only waits in a row count: a live stream may pause now and then
        return TAVMemoryStream::Read(buffer, count);
    }
    if (FEOF) {
        return AVERROR_EOF;  // only after everything written was read
    }
    // The count is compared before it is raised: the values 0 to 10 give eleven EAGAIN results,
    // and the next empty wait finds 11 and ends the stream, after about 1.2 seconds at the default
    // timeout. The reset gives a later read the full number of waits again. With FRetry off, only
    // the writer's end flag ends the stream.
    if (FRetryCount > kMaxEmptyWaits && FRetry) {
        FRetryCount = 0;
        return AVERROR_EOF;
    }
    ++FRetryCount;
    return AVERROR(EAGAIN);
}

std::int64_t TAVAsyncStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::lock_guard lock(FMutex);
    return TAVMemoryStream::Seek(offset, origin);
}

std::int64_t TAVAsyncStream::Size() {
    std::lock_guard lock(FMutex);
    // The mutex is not recursive. This call is possible under the lock because the memory stream
    // reads the size from its vector; the seeking version in TAVStream would call the locking Seek
    // and block.
    return TAVMemoryStream::Size();
}

bool TAVAsyncStream::EndOfStream() {
    std::lock_guard lock(FMutex);
    return FEOF;
}

void TAVAsyncStream::SetEndOfStream(bool value) {
    {
        std::lock_guard lock(FMutex);
        FEOF = value;
    }
    FCond.notify_all();
}

// ---- TAVAESNetStream ----

std::vector<std::uint8_t> TAVAESNetStream::TransformKey(const std::string& AKey) {
    if (AKey.size() != 16) {
        throw std::invalid_argument("The key must have exactly 16 characters");
    }
    std::vector<std::uint8_t> key(16);
    for (std::size_t i = 0; i < 16; ++i) {
        // The sum is formed as an int and the cast keeps its low byte, so large bytes wrap: 0xF0 +
        // 0x2B = 0x11B, xor 0x5C = 0x147, stored as 0x47.
        key[i] =
            static_cast<std::uint8_t>((static_cast<std::uint8_t>(AKey[i]) + kKeyAddend) ^ kKeyMask);
    }
    return key;
}

TAVAESNetStream::TAVAESNetStream(const std::string& AUrl, const std::string& AKey) : FUrl(AUrl) {
    const std::vector<std::uint8_t> key = TransformKey(AKey);
    std::copy(key.begin(), key.end(), FKey);
    FPaes = av_aes_alloc();
    if (!FPaes) {
        throw std::bad_alloc();
    }
    // The last argument sets the key schedule up for decryption, so this context can serve
    // AesEcbCrypt only with encrypt false.
    if (av_aes_init(FPaes, FKey, 128, 1) < 0) {
        // The destructor does not run for an object whose constructor throws, so the context is
        // freed here.
        av_free(FPaes);
        throw std::runtime_error("AES initialisation failed");
    }
}

TAVAESNetStream::~TAVAESNetStream() {
    av_free(FPaes);
}

void TAVAESNetStream::SetHandle(AVIOContext* handle) {
    // Read holds the same lock, so clearing the handle waits for a running read to finish before
    // the connection can be closed.
    std::lock_guard lock(FMutex);
    FHandle = handle;
}

int TAVAESNetStream::Read(std::uint8_t* buffer, int count) {
    std::lock_guard lock(FMutex);
    if (!FHandle) {
        return AVERROR(EIO);
    }
    if (count <= 0) {
        return 0;
    }
    const std::int64_t p = FPosition;
    // Decryption keeps the length, so plain and encrypted offsets are equal. Reading starts at the
    // chunk that holds the position: 300 gives 256. Consecutive small reads fetch and decrypt the
    // same chunk again.
    const std::int64_t a = p - p % kChunkSize;
    if (avio_seek(FHandle, a, SEEK_SET) != a) {
        return AVERROR(EIO);
    }
    // An unaligned request is rounded up to whole chunks, which may still not cover it. For 100
    // bytes at 500, one chunk from 256 is read, 12 bytes lie after the position, and the caller
    // gets a short read of 12.
    const std::int64_t n = (count % kChunkSize == 0 && p % kChunkSize == 0)
                               ? count
                               : (static_cast<std::int64_t>(count) / kChunkSize + 1) * kChunkSize;
    std::vector<std::uint8_t> plain;
    plain.reserve(static_cast<std::size_t>(n));
    int lastError = AVERROR_EOF;
    for (std::int64_t done = 0; done < n; done += kChunkSize) {
        const int got = avio_read(FHandle, FCache, kChunkSize);
        if (got != kChunkSize) {
            if (got < 0) {
                lastError = got;
            }
            break;  // the end, or a broken last chunk that cannot be decrypted
        }
        AesEcbCrypt(FPaes, FCache, kChunkSize, false);
        plain.insert(plain.end(), FCache, FCache + kChunkSize);
    }
    // The chunks decrypted so far are delivered; the end (or an error) only when there are none.
    const std::int64_t available = a + static_cast<std::int64_t>(plain.size()) - p;
    // One decrypted chunk always reaches past the position, so this holds only when no chunk was
    // read.
    if (available <= 0) {
        return lastError;
    }
    const int delivered = static_cast<int>(std::min<std::int64_t>(count, available));
    std::memcpy(buffer, plain.data() + (p - a), static_cast<std::size_t>(delivered));
    FPosition = p + delivered;
    return delivered;
}

int TAVAESNetStream::Write(const std::uint8_t*, int) {
    throw std::runtime_error("no write support");
}

std::int64_t TAVAESNetStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::lock_guard lock(FMutex);
    if (!FHandle) {
        return AVERROR(EIO);
    }
    int whence = SEEK_SET;
    if (origin == TSeekOrigin::Current) {
        // The connection stands where the last read left it, not at the stream's position.
        offset += FPosition;
    } else if (origin == TSeekOrigin::End) {
        whence = SEEK_END;
    }
    const std::int64_t position = avio_seek(FHandle, offset, whence);
    if (position >= 0) {
        FPosition = position;
    }
    return position;
}

std::int64_t TAVAESNetStream::Size() {
    std::lock_guard lock(FMutex);
    return FHandle ? avio_size(FHandle) : AVERROR(EIO);
}

void TAVAESNetStream::SetDecryptKeyText(const std::string&) {}

void TAVAESNetStream::EncryptText(const std::string&) {
    throw std::runtime_error("no encrypt support");
}

// ---- the protocol ----

namespace {

const char kPrefix[] = "stream:";

// Adapts one stream object to the input layer. The shared pointer keeps the object alive while the
// connection exists, and FEncrypted points into that same object.
class TStreamConnection : public TOwnConnection {
public:
    TStreamConnection(int handle, std::shared_ptr<TAVStream> stream, AVIOInterruptCB interrupt)
        : FHandle(handle),
          FStream(std::move(stream)),
          FInterrupt(interrupt),
          FAsync(dynamic_cast<TAVAsyncStream*>(FStream.get()) != nullptr),
          FEncrypted(dynamic_cast<TAVAESNetStream*>(FStream.get())) {}

    ~TStreamConnection() override {
        if (FEncrypted) {
            // Detached first, so that the stream cannot use a context that is already closed.
            FEncrypted->SetHandle(nullptr);
        }
        CloseOwnInput(&FInner);
    }

    // Call only when FEncrypted is set. On failure the stream gets no handle and the error is
    // passed on.
    int OpenInner(const TNestedOpen& nested) {
        const int opened = OpenNestedInput(FEncrypted->Url(), nested, &FInner);
        if (opened < 0) {
            return opened;
        }
        FEncrypted->SetHandle(FInner);
        return 0;
    }

    int Read(std::uint8_t* buffer, int size) override {
        // A custom I/O context ends the input on any error but the end, so waiting for data is
        // done here, as long as the player does not ask to stop.
        for (;;) {
            const int got = ReadObject(buffer, size);
            if (got != AVERROR(EAGAIN)) {
                return got;
            }
            // Checked after each empty wait, so a stop request is noticed within about one
            // WaitTimeout.
            if (Interrupted(FInterrupt)) {
                return AVERROR_EXIT;
            }
        }
    }

    std::int64_t Seek(std::int64_t position, int whence) override {
        switch (whence) {
            case SEEK_SET:
                // Data that is not written yet cannot be reached; a seek to exactly the current
                // end is allowed.
                if (FAsync && FStream->Size() < position) {
                    return -1;
                }
                return FStream->Seek(position, TSeekOrigin::Beginning);
            case SEEK_CUR:
                return FStream->Seek(position, TSeekOrigin::Current);
            case SEEK_END:
                // While a writer may still append, neither the end nor the size is settled, so
                // both requests are refused for such streams.
                return FAsync ? -1 : FStream->Seek(position, TSeekOrigin::End);
            case AVSEEK_SIZE:
                return FAsync ? -1 : FStream->Size();
            default:
                return AVERROR(EINVAL);
        }
    }

    int Handle() const { return FHandle; }

private:
    int ReadObject(std::uint8_t* buffer, int size) {
        try {
            return FStream->Read(buffer, size);
        } catch (const std::exception&) {
            return AVERROR(EIO);  // an exception must not cross the library's C frames
        }
    }

    int FHandle;
    // Must stay declared before FAsync and FEncrypted: members are initialised in this order, and
    // both are derived from FStream after the parameter has been moved from.
    std::shared_ptr<TAVStream> FStream;
    AVIOInterruptCB FInterrupt;
    bool FAsync;
    TAVAESNetStream* FEncrypted;
    AVIOContext* FInner = nullptr;
};

// Sets conn only on success; on every failure the connection built so far is destroyed on return.
int OpenStream(const std::string& url, const TNestedOpen& nested,
               std::unique_ptr<TOwnConnection>& conn) {
    if (url.compare(0, sizeof kPrefix - 1, kPrefix) != 0) {
        return AVERROR(EIO);
    }
    const int handle = ParseSourceHandle(url.substr(sizeof kPrefix - 1));
    auto stream = handle > 0
                      ? TSourceRegistry::Instance().Get<TAVStream>(TSourceKind::Stream, handle)
                      : nullptr;
    if (!stream) {
        return AVERROR(EIO);
    }
    auto connection = std::make_unique<TStreamConnection>(handle, stream, nested.interrupt);
    if (dynamic_cast<TAVAESNetStream*>(stream.get())) {
        const int opened = connection->OpenInner(nested);
        if (opened < 0) {
            return opened;
        }
    } else {
        // Played bytes stay in a memory stream, so opening the same object again starts from its
        // first byte.
        stream->SetPosition(0);
    }
    conn = std::move(connection);
    return 0;
}

}  // namespace

void RegisterStreamProtocol() {
    RegisterOwnProtocol(
        TOwnProtocol{"stream", &OpenStream, "stream,http,https,tls,rtp,tcp,udp,crypto"});
}
