/*
 * Joins short reads of an inner input into full requests. OpenBuffer opens the address behind the
 * scheme and gives the context to a connection, which closes it in its destructor. Read loops on
 * ReadInner, and an error met after some bytes waits in FPendingError for the next Read, so
 * neither the bytes nor the error is lost.
 */
#include "client/player/inputs/BufferProtocol.h"

#include "client/player/inputs/OwnInputs.h"

namespace {

constexpr std::size_t kSchemeLength = 7;  // "buffer:"
constexpr int kMaxPacketSize = 65536;

class TBufferConnection : public TOwnConnection {
public:
    explicit TBufferConnection(AVIOContext* inner) : FInner(inner) {}
    ~TBufferConnection() override { CloseOwnInput(&FInner); }

    int Read(std::uint8_t* buffer, int size) override {
        if (FPendingError < 0) {
            // The bytes before the error went out with the last call; now the error itself.
            const int error = FPendingError;
            FPendingError = 0;
            return error;
        }
        // With size 1000 and inner reads of 600, 300 and then the end, this returns 900; the next
        // call starts at the end and returns AVERROR_EOF.
        int filled = 0;
        while (filled < size) {
            const int got = ReadInner(FInner, buffer + filled, size - filled);
            if (got == AVERROR_EOF) {
                break;
            }
            if (got < 0) {
                if (filled == 0) {
                    return got;
                }
                FPendingError = got;
                break;
            }
            filled += got;
        }
        return filled > 0 ? filled : AVERROR_EOF;
    }

    std::int64_t Seek(std::int64_t position, int whence) override {
        // A held-back error belongs to the old position and must not fail the first read at the
        // new one.
        FPendingError = 0;
        return SeekInner(FInner, position, whence);
    }

    int MaxPacketSize() const override { return kMaxPacketSize; }

private:
    AVIOContext* FInner;
    int FPendingError = 0;
};

int OpenBuffer(const std::string& url, const TNestedOpen& nested,
               std::unique_ptr<TOwnConnection>& conn) {
    AVIOContext* inner = nullptr;
    const int opened = OpenNestedInput(url.substr(kSchemeLength), nested, &inner);
    if (opened < 0) {
        return opened;
    }
    conn = std::make_unique<TBufferConnection>(inner);
    return 0;
}

}  // namespace

void RegisterBufferProtocol() {
    RegisterOwnProtocol(TOwnProtocol{"buffer", &OpenBuffer, nullptr});
}
