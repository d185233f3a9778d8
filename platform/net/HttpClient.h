#pragma once
// HTTP and HTTPS GET into memory over libcurl. Only http and https are spoken, also across
// redirects; an answer outside 200-299 is a failure. Connect and inactivity time-outs keep a
// silent server from holding the caller, an overall time limit keeps a trickling one from doing
// so, and an abort check ends a transfer in progress at once. The body is kept as sent (no content
// decoding) and bounded in size.

#include "platform/net/NetError.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::net {

struct HttpSettings {
    long connectTimeoutSeconds = 10;
    long stallTimeoutSeconds = 20;                // no byte for this long ends the transfer
    long totalTimeoutSeconds = 60;                // the whole transfer, however the server trickles
    std::size_t maxBodyBytes = 64 * 1024 * 1024;  // a longer body ends the transfer
    long maxRedirects = 5;
    std::string caFile;  // trusted besides the system's authorities (empty: none)
    std::string user;    // given to libcurl as options, never put in a URL
    std::string password;
    // Asked while the transfer runs; true ends it with a NetError.
    std::function<bool()> abortRequested;
};

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The body of the answer. Throws NetError on any failure: refused, time-out, TLS, a protocol
    // other than http or https, a status outside 200-299, a body over the size limit, or an abort.
    std::vector<unsigned char> Get(const std::string& url);

    // The status of the last answer (0 before any).
    long LastStatus() const { return lastStatus_; }

private:
    HttpSettings settings_;
    void* curl_ = nullptr;
    long lastStatus_ = 0;
};

// The address as it may be shown or logged: any user and password part is dropped.
std::string LoggableUrl(const std::string& url);

}  // namespace platform::net
