#pragma once
// The "stream" protocol: "stream:<handle>[.ext]" reads a stream object the program registered
// (TSourceKind::Stream). The stream classes here are what it reads: a memory stream one thread
// writes while the player reads it, and an AES-128 encrypted network resource.

#include "client/player/FFmpeg.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVAES;

enum class TSeekOrigin { Beginning, Current, End };

// The stream interface of the objects the "stream" protocol reads.
class TAVStream {
public:
    virtual ~TAVStream() = default;
    // Bytes read (0 at the end) or an FFmpeg error code.
    virtual int Read(std::uint8_t* buffer, int count) = 0;
    // Bytes written or an FFmpeg error code.
    virtual int Write(const std::uint8_t* buffer, int count) = 0;
    // The new position, or a negative error.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    // Seeks to the end and back.
    virtual std::int64_t Size();
    std::int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::Beginning); }
};

class TAVMemoryStream : public TAVStream {
public:
    int Read(std::uint8_t* buffer, int count) override;
    // Writes at the position, growing the stream.
    int Write(const std::uint8_t* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

protected:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

// A memory stream that a writer appends to while the player reads it. A read with nothing to
// read waits up to WaitTimeout ms for data and then asks to be called again (AVERROR(EAGAIN));
// with Retry on, the twelfth such wait in a row ends the stream (AVERROR_EOF).
class TAVAsyncStream : public TAVMemoryStream {
public:
    TAVAsyncStream() = default;
    TAVAsyncStream(const TAVAsyncStream&) = delete;
    TAVAsyncStream& operator=(const TAVAsyncStream&) = delete;

    // Appends the bytes at the end; the read position stays.
    int Write(const std::uint8_t* buffer, int count) override;
    // Unread bytes, else AVERROR_EOF once the writer has finished and everything was read, else
    // a wait as described above.
    int Read(std::uint8_t* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // The writer has finished.
    bool EndOfStream();
    void SetEndOfStream(bool value);
    bool Retry() const { return FRetry.load(); }
    void SetRetry(bool value) { FRetry = value; }
    int WaitTimeout() const { return FWaitTimeout.load(); }
    void SetWaitTimeout(int ms) { FWaitTimeout = ms; }

    // Empty waits in a row before the twelfth ends the stream.
    static constexpr int kMaxEmptyWaits = 10;

private:
    std::mutex FMutex;
    std::condition_variable FCond;  // a write or the end wakes a waiting reader
    bool FEOF = false;
    std::atomic<int> FWaitTimeout{100};
    int FRetryCount = 0;  // empty waits since the last byte was read
    std::atomic<bool> FRetry{true};
};

// A network resource stored as AES-128 (ECB) encrypted chunks of 256 bytes, decrypted while
// read. The "stream" protocol opens its address as a nested connection and hands it over.
class TAVAESNetStream : public TAVStream {
public:
    // The fixed transform of each key byte, (byte + kKeyAddend) xor kKeyMask, gives the AES key;
    // whoever encrypts content for this stream applies the same transform to the same key text.
    static constexpr std::uint8_t kKeyAddend = 0x2B;
    static constexpr std::uint8_t kKeyMask = 0x5C;
    static constexpr int kChunkSize = 256;

    // Throws std::invalid_argument unless AKey has exactly 16 characters (bytes).
    TAVAESNetStream(const std::string& AUrl, const std::string& AKey);
    ~TAVAESNetStream() override;
    TAVAESNetStream(const TAVAESNetStream&) = delete;
    TAVAESNetStream& operator=(const TAVAESNetStream&) = delete;

    // Decrypted bytes from the position: the rest of the chunks read for the request, at most
    // count; AVERROR_EOF when nothing could be read.
    int Read(std::uint8_t* buffer, int count) override;
    // Throws std::runtime_error "no write support".
    int Write(const std::uint8_t* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // No effect.
    void SetDecryptKeyText(const std::string& text);
    // Throws std::runtime_error "no encrypt support".
    void EncryptText(const std::string& text);

    const std::string& Url() const { return FUrl; }
    // The connection the "stream" protocol opened; it stays the protocol's.
    void SetHandle(AVIOContext* handle);
    // The AES key the key text gives.
    static std::vector<std::uint8_t> TransformKey(const std::string& AKey);

private:
    std::mutex FMutex;
    AVIOContext* FHandle = nullptr;
    std::string FUrl;
    AVAES* FPaes = nullptr;
    std::uint8_t FKey[16]{};
    std::uint8_t FCache[kChunkSize]{};
    std::int64_t FPosition = 0;
};

void RegisterStreamProtocol();
