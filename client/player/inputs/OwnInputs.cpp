/*
 * Connects the player to sources, protocols and formats that FFmpeg does not know. The source
 * registry maps handles to shared objects; the tables under tableMutex map names to protocol and
 * format records. OpenOwnProtocol picks a protocol by scheme, checks whitelist and depth, and lets
 * it open its connection, which may come back here through OpenNestedInput for an inner address.
 * WrapOwnConnection then puts the connection behind an AVIOContext whose callbacks are ReadThunk
 * and SeekThunk. CloseOwnInput undoes this, telling such contexts from FFmpeg's own by their read
 * callback.
 */
#include "client/player/inputs/OwnInputs.h"

extern "C" {
#include <libavutil/time.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>

// ---- source registry ----

TSourceRegistry& TSourceRegistry::Instance() {
    static TSourceRegistry registry;
    return registry;
}

int TSourceRegistry::Register(TSourceKind kind, std::shared_ptr<void> source) {
    std::lock_guard lock(FMutex);
    // Handles stay positive 32-bit numbers; after the last one numbering starts again at 1,
    // skipping handles still in use.
    for (;;) {
        const int handle = FNext;
        FNext = FNext == INT_MAX ? 1 : FNext + 1;
        // After a wrap an old handle may still be registered: with 1 and 2 in use, the search
        // passes them and gives out 3.
        if (!FSources.count(handle)) {
            FSources.emplace(handle, TEntry{kind, std::move(source)});
            return handle;
        }
    }
}

void TSourceRegistry::Unregister(int handle) {
    std::shared_ptr<void> last;  // released outside the lock
    {
        std::lock_guard lock(FMutex);
        const auto it = FSources.find(handle);
        if (it == FSources.end()) {
            return;
        }
        // The source's destructor may run when last goes out of scope; under FMutex, which is not
        // recursive, a destructor that used the registry would deadlock.
        last = std::move(it->second.source);
        FSources.erase(it);
    }
}

std::shared_ptr<void> TSourceRegistry::Find(TSourceKind kind, int handle) const {
    std::lock_guard lock(FMutex);
    const auto it = FSources.find(handle);
    // Get casts the void pointer without any check, so this comparison is what stops a handle of
    // one kind from being used as another type.
    if (it == FSources.end() || it->second.kind != kind) {
        return nullptr;
    }
    return it->second.source;
}

int ParseSourceHandle(const std::string& text) {
    const auto dot = text.rfind('.');
    const std::string digits = dot == std::string::npos ? text : text.substr(0, dot);
    // INT_MAX has ten digits, and ten digits cannot overflow the 64-bit value. 2147483648
    // therefore passes the loop and is refused by the range check at the end. Leading zeros count
    // towards the ten.
    if (digits.empty() || digits.size() > 10) {
        return -1;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value > 0 && value <= INT_MAX ? static_cast<int>(value) : -1;
}

// ---- protocol whitelists ----

TProtocolList ParseProtocolList(const char* text) {
    // Null and empty text differ: null gives no list, which allows every protocol, while empty
    // text gives an empty list, which allows none.
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    std::string name;
    for (const char* p = text;; ++p) {
        // The terminating zero closes the last name just as a comma does. Empty names are dropped
        // and blanks are skipped, so "file,, tcp" gives file and tcp.
        if (*p == ',' || *p == '\0') {
            if (!name.empty()) {
                names.push_back(name);
            }
            name.clear();
            if (*p == '\0') {
                break;
            }
        } else if (*p != ' ') {
            name += *p;
        }
    }
    return names;
}

bool ProtocolAllowed(const TProtocolList& list, const std::string& name) {
    return !list || std::find(list->begin(), list->end(), name) != list->end();
}

TProtocolList IntersectProtocolLists(const TProtocolList& a, const TProtocolList& b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    // Lists with nothing in common give an empty list, not none, so the result forbids everything
    // instead of allowing it. "file,tcp" with "tcp,udp" gives "tcp".
    std::vector<std::string> both;
    for (const auto& name : *a) {
        if (ProtocolAllowed(b, name)) {
            both.push_back(name);
        }
    }
    return both;
}

std::string JoinProtocolList(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) {
            text += ',';
        }
        text += name;
    }
    return text;
}

// ---- dispatch tables ----

namespace {

std::mutex tableMutex;
std::deque<TOwnProtocol> protocols;  // FindOwnProtocol hands out pointers: entries never move
std::vector<const AVInputFormat*> formats;

std::string SchemeOf(const std::string& url) {
    // Only the first colon counts: "buffer:download:x" has the scheme "buffer", and the rest is
    // left for the nested open.
    const auto colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

constexpr int kOwnBufferSize = 32768;

int ReadThunk(void* opaque, std::uint8_t* buffer, int size) {
    const int got = static_cast<TOwnConnection*>(opaque)->Read(buffer, size);
    return got == 0 ? AVERROR_EOF : got;  // 0 is no longer an end of input for FFmpeg
}

std::int64_t SeekThunk(void* opaque, std::int64_t position, int whence) {
    // AVSEEK_FORCE is a flag added to whence; without it connections can compare whence with the
    // plain values. AVSEEK_SIZE still reaches them.
    return static_cast<TOwnConnection*>(opaque)->Seek(position, whence & ~AVSEEK_FORCE);
}

bool IsOwnContext(const AVIOContext* pb) {
    // WrapOwnConnection is where ReadThunk is installed, so this match also means that opaque
    // points to a TOwnConnection.
    return pb->read_packet == &ReadThunk;
}

}  // namespace

void RegisterOwnProtocol(const TOwnProtocol& protocol) {
    std::lock_guard lock(tableMutex);
    // The first record of a name wins; registering the name again changes nothing.
    for (const auto& known : protocols) {
        if (std::strcmp(known.name, protocol.name) == 0) {
            return;
        }
    }
    protocols.push_back(protocol);
}

const TOwnProtocol* FindOwnProtocol(const std::string& url) {
    const std::string scheme = SchemeOf(url);
    std::lock_guard lock(tableMutex);
    for (const auto& known : protocols) {
        if (scheme == known.name) {
            return &known;  // entries are never removed
        }
    }
    return nullptr;
}

void RegisterOwnFormat(const AVInputFormat* format) {
    std::lock_guard lock(tableMutex);
    if (std::find(formats.begin(), formats.end(), format) == formats.end()) {
        formats.push_back(format);
    }
}

const AVInputFormat* FindOwnFormat(const std::string& name) {
    std::lock_guard lock(tableMutex);
    for (const AVInputFormat* format : formats) {
        if (name == format->name) {
            return format;
        }
    }
    return nullptr;
}

// ---- opening ----

bool Interrupted(const AVIOInterruptCB& cb) {
    return cb.callback && cb.callback(cb.opaque);
}

int OpenOwnProtocol(const std::string& url, const TNestedOpen& nested, AVIOContext** pb) {
    *pb = nullptr;
    const TOwnProtocol* protocol = FindOwnProtocol(url);
    if (!protocol) {
        return AVERROR_PROTOCOL_NOT_FOUND;
    }
    if (!ProtocolAllowed(nested.whitelist, protocol->name)) {
        // ProtocolAllowed refuses only when there is a list, so the whitelist can be dereferenced
        // here.
        av_log(nullptr, AV_LOG_ERROR, "Protocol '%s' not on whitelist '%s'!\n", protocol->name,
               JoinProtocolList(*nested.whitelist).c_str());
        return AVERROR(EINVAL);
    }
    // The outermost open has depth 0 and each level adds one, so depths 0 to 7 are opened and
    // depth 8 is refused.
    if (nested.depth >= kMaxOwnNesting) {
        av_log(nullptr, AV_LOG_ERROR, "%s: too many own protocols inside each other\n",
               protocol->name);
        return AVERROR(ELOOP);
    }
    // What this protocol's own nested opens may use: its list within the caller's.
    TNestedOpen inner = nested;
    ++inner.depth;
    inner.whitelist =
        IntersectProtocolLists(nested.whitelist, ParseProtocolList(protocol->nestedWhitelist));
    std::unique_ptr<TOwnConnection> conn;
    const int opened = protocol->open(url, inner, conn);
    if (opened < 0) {
        return opened;
    }
    return WrapOwnConnection(std::move(conn), pb);
}

int WrapOwnConnection(std::unique_ptr<TOwnConnection> conn, AVIOContext** pb) {
    *pb = nullptr;
    // The buffer must hold a whole packet: a connection that reports 65536 gets that much, one
    // that reports 0 gets kOwnBufferSize.
    const int bufferSize = std::max(kOwnBufferSize, conn->MaxPacketSize());
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    if (!buffer) {
        return AVERROR(ENOMEM);
    }
    AVIOContext* ctx =
        avio_alloc_context(buffer, bufferSize, 0, conn.get(), &ReadThunk, nullptr, &SeekThunk);
    if (!ctx) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    ctx->max_packet_size = conn->MaxPacketSize();
    if (!conn->Seekable()) {
        ctx->seekable = 0;
    }
    conn.release();  // owned by the context from now on: CloseOwnInput frees it
    *pb = ctx;
    return 0;
}

int OpenNestedInput(const std::string& url, const TNestedOpen& nested, AVIOContext** pb) {
    *pb = nullptr;
    if (FindOwnProtocol(url)) {
        return OpenOwnProtocol(url, nested, pb);
    }
    AVDictionary* options = nullptr;
    // avio_open2 removes the options it uses from the dictionary it is given, so it works on a
    // copy and the caller's stays intact for further opens.
    av_dict_copy(&options, nested.options, 0);
    // Set after the copy, so that the narrowed list replaces any protocol_whitelist among the
    // caller's options.
    if (nested.whitelist) {
        av_dict_set(&options, "protocol_whitelist", JoinProtocolList(*nested.whitelist).c_str(), 0);
    }
    AVIOInterruptCB cb = nested.interrupt;
    const int opened = avio_open2(pb, url.c_str(), AVIO_FLAG_READ, &cb, &options);
    if (opened >= 0 && nested.taken) {
        const AVDictionaryEntry* e = nullptr;
        // Whatever is missing from the copy was used. If the caller passed two options and one is
        // still in the copy, the other one's name goes to taken.
        while ((e = av_dict_get(nested.options, "", e, AV_DICT_IGNORE_SUFFIX))) {
            if (!av_dict_get(options, e->key, nullptr, AV_DICT_MATCH_CASE)) {
                nested.taken->push_back(e->key);
            }
        }
    }
    av_dict_free(&options);
    return opened < 0 ? opened : 0;
}

void CloseOwnInput(AVIOContext** pb) {
    if (!pb || !*pb) {
        return;
    }
    // avio_closep would take opaque for FFmpeg's own URL state, so our contexts are taken apart by
    // hand. Deleting the connection may close its inner input through this same function. The
    // buffer is freed through the context, because FFmpeg may have replaced the one allocated at
    // the start.
    if (IsOwnContext(*pb)) {
        delete static_cast<TOwnConnection*>((*pb)->opaque);
        av_freep(&(*pb)->buffer);
        avio_context_free(pb);
        return;
    }
    avio_closep(pb);
}

int ReadInner(AVIOContext* pb, std::uint8_t* buffer, int size) {
    const int got = avio_read_partial(pb, buffer, size);
    // Zero bytes become a negative code, so a caller that loops until its buffer is full, such as
    // TBufferConnection::Read, either advances or stops.
    if (got == 0) {
        return avio_feof(pb) ? AVERROR_EOF : (pb->error < 0 ? pb->error : AVERROR_EOF);
    }
    return got;
}

std::int64_t SeekInner(AVIOContext* pb, std::int64_t position, int whence) {
    // A size query moves nothing, so it goes to avio_size instead of avio_seek.
    if (whence & AVSEEK_SIZE) {
        return avio_size(pb);
    }
    return avio_seek(pb, position, whence & ~AVSEEK_FORCE);
}

// ---- helpers for our formats ----

AVStream* NewWallClockStream(AVFormatContext* s) {
    AVStream* st = avformat_new_stream(s, nullptr);
    if (!st) {
        return nullptr;
    }
    // What the library's private time-base setter does for a 64-bit microsecond clock.
    st->time_base = AVRational{1, 1000000};
    // With the library's default of 33 bits, microsecond stamps would be taken to wrap every 8590
    // seconds or so.
    st->pts_wrap_bits = 64;
    return st;
}

int FormatSourceHandle(const AVFormatContext* s) {
    return s->url ? ParseSourceHandle(s->url) : -1;
}
