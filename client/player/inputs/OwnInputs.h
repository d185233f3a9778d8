#pragma once
// The media library's own inputs: a registry of in-process sources named by a handle in the
// address, our own URL protocols reached through custom I/O contexts, and our own input formats.
// FFmpeg 5.1 keeps its protocol and format registration internal, so the player asks this table
// before it opens an address.

#include "client/player/FFmpeg.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// ---- source registry ----

enum class TSourceKind { Stream, Bitmap, BitmapSource, Region, Audio };

// Sources the program registers so that an address can name them by number. Ownership is shared:
// a source unregistered while a player reads from it lives until that reader lets it go.
class TSourceRegistry {
public:
    static TSourceRegistry& Instance();

    // A new positive 32-bit handle for the source.
    int Register(TSourceKind kind, std::shared_ptr<void> source);
    // Forgets the handle; unknown handles are ignored.
    void Unregister(int handle);
    // The source of that handle when it is of that kind, else null.
    std::shared_ptr<void> Find(TSourceKind kind, int handle) const;

    template <class T>
    int Add(TSourceKind kind, std::shared_ptr<T> source) {
        return Register(kind, std::static_pointer_cast<void>(std::move(source)));
    }
    template <class T>
    std::shared_ptr<T> Get(TSourceKind kind, int handle) const {
        return std::static_pointer_cast<T>(Find(kind, handle));
    }

private:
    struct TEntry {
        TSourceKind kind;
        std::shared_ptr<void> source;
    };
    mutable std::mutex FMutex;
    std::unordered_map<int, TEntry> FSources;
    int FNext = 1;
};

// The handle written in a source address: decimal digits only (no sign, no blanks), optionally
// followed by a file-name extension ("5.ts"); a positive 32-bit value. Anything else: -1.
int ParseSourceHandle(const std::string& text);

// ---- protocol whitelists ----

// A comma-separated list of protocol names; none means every protocol is allowed.
using TProtocolList = std::optional<std::vector<std::string>>;

TProtocolList ParseProtocolList(const char* text);
bool ProtocolAllowed(const TProtocolList& list, const std::string& name);
// Names in both lists; none when both are none.
TProtocolList IntersectProtocolLists(const TProtocolList& a, const TProtocolList& b);
std::string JoinProtocolList(const std::vector<std::string>& names);

// ---- our own protocols ----

// How a connection opened by one of our protocols reaches its inner address.
struct TNestedOpen {
    AVIOInterruptCB interrupt{nullptr, nullptr};
    const AVDictionary* options = nullptr;  // the caller's; copied for each nested open
    TProtocolList whitelist;                // the caller's list, none when it has none
    std::vector<std::string>* taken =
        nullptr;    // when set, gets the option names a nested open used
    int depth = 0;  // our protocols already open around this one
};

// One open connection of our protocols.
class TOwnConnection {
public:
    virtual ~TOwnConnection() = default;
    // Bytes read (> 0), AVERROR_EOF at the end, or another negative error.
    virtual int Read(std::uint8_t* buffer, int size) = 0;
    // FFmpeg's seek: whence SEEK_SET, SEEK_CUR, SEEK_END or AVSEEK_SIZE.
    virtual std::int64_t Seek(std::int64_t position, int whence) = 0;
    // The largest packet the connection delivers in one read, 0 when it has no such size.
    virtual int MaxPacketSize() const { return 0; }
    // False for a stream read once (the formats then do not seek in it).
    virtual bool Seekable() const { return true; }
};

// Opens the address (without its scheme checks: the caller matched the name) into conn.
using TOwnProtocolOpen = int (*)(const std::string& url, const TNestedOpen& nested,
                                 std::unique_ptr<TOwnConnection>& conn);

struct TOwnProtocol {
    const char* name;
    TOwnProtocolOpen open;
    // The protocols a nested open of this one may use; null: the library's default (all).
    const char* nestedWhitelist;
};

void RegisterOwnProtocol(const TOwnProtocol& protocol);
// Our protocol named by the address's scheme, null when the address names none of ours.
const TOwnProtocol* FindOwnProtocol(const std::string& url);

// Opens an address of our protocols as a custom I/O context (read only), after checking the
// scheme against nested.whitelist. 0 and *pb set, or the open's negative error. More than
// kMaxOwnNesting of our protocols inside each other (a stream whose address names itself) are
// refused with AVERROR(ELOOP).
constexpr int kMaxOwnNesting = 8;
int OpenOwnProtocol(const std::string& url, const TNestedOpen& nested, AVIOContext** pb);
// A custom I/O context (read only) over an open connection, which it owns from then on: 0 and *pb
// set, or AVERROR(ENOMEM) with the connection freed.
int WrapOwnConnection(std::unique_ptr<TOwnConnection> conn, AVIOContext** pb);
// Opens an inner address for one of our protocols: ours again through OpenOwnProtocol, any other
// with avio_open2, the interrupt callback, a copy of the options and nested.whitelist.
int OpenNestedInput(const std::string& url, const TNestedOpen& nested, AVIOContext** pb);
// Closes a context from OpenOwnProtocol, WrapOwnConnection or OpenNestedInput and clears the
// pointer.
void CloseOwnInput(AVIOContext** pb);

// Reads from an inner context: what is there, at most size bytes; AVERROR_EOF at the end.
int ReadInner(AVIOContext* pb, std::uint8_t* buffer, int size);
// Forwards a seek (also AVSEEK_SIZE) to an inner context.
std::int64_t SeekInner(AVIOContext* pb, std::int64_t position, int whence);

// True when the caller's interrupt callback asks to stop.
bool Interrupted(const AVIOInterruptCB& cb);

// ---- our own input formats ----

// Our formats are handed to avformat_open_input as records of the library's own type; the record
// layout below its public part is fixed only within one major version.
static_assert(LIBAVFORMAT_VERSION_MAJOR == 59, "our input-format records follow libavformat 59");

void RegisterOwnFormat(const AVInputFormat* format);
const AVInputFormat* FindOwnFormat(const std::string& name);

// Every protocol and format of the library, once per process.
void RegisterOwnInputs();

// ---- helpers for our formats ----

// Each of our formats keeps a pointer to its own state in the context's private data.
template <class State>
State*& FormatState(AVFormatContext* s) {
    return *static_cast<State**>(s->priv_data);
}

template <class State>
int CloseFormatState(AVFormatContext* s) {
    delete FormatState<State>(s);
    FormatState<State>(s) = nullptr;
    return 0;
}

// The record of one of our formats: no file of its own, its state freed on close.
template <class State>
AVInputFormat MakeOwnFormat(const char* name, int (*readHeader)(AVFormatContext*),
                            int (*readPacket)(AVFormatContext*, AVPacket*)) {
    AVInputFormat format{};
    format.name = name;
    format.flags = AVFMT_NOFILE;
    format.priv_data_size = sizeof(State*);
    format.read_header = readHeader;
    format.read_packet = readPacket;
    format.read_close = &CloseFormatState<State>;
    return format;
}

// A new stream with wall-clock microsecond time stamps, null when there is no memory.
AVStream* NewWallClockStream(AVFormatContext* s);
// The source handle of a format's address (its file name); -1 when it is none.
int FormatSourceHandle(const AVFormatContext* s);
