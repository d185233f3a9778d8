#include "platform/net/HttpClient.h"

#include <curl/curl.h>

namespace platform::net {

namespace {

CURL* Handle(void* curl) {
    return static_cast<CURL*>(curl);
}

struct Transfer {
    std::vector<unsigned char>* body = nullptr;
    const std::function<bool()>* abortRequested = nullptr;
    std::size_t maxBodyBytes = 0;
    bool aborted = false;
    bool tooLarge = false;
};

bool AbortRequested(Transfer& transfer) {
    if (*transfer.abortRequested && (*transfer.abortRequested)()) transfer.aborted = true;
    return transfer.aborted;
}

// Returning less than was given ends the transfer: on an abort (a fast server never lets the
// progress check run for long) and when the body would pass its limit.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (AbortRequested(*transfer)) return 0;
    if (bytes > transfer->maxBodyBytes - transfer->body->size()) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body->insert(transfer->body->end(), data, data + bytes);
    return bytes;
}

// libcurl calls this often (also while it waits for a connection or for data): a non-zero
// answer ends the transfer.
int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return AbortRequested(*static_cast<Transfer*>(user)) ? 1 : 0;
}

}  // namespace

std::string LoggableUrl(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const std::size_t hostStart = scheme + 3;
    const std::size_t pathStart = url.find_first_of("/?#", hostStart);
    const std::size_t at = url.rfind('@', pathStart == std::string::npos ? url.size() : pathStart);
    if (at == std::string::npos || at < hostStart) return url;
    return url.substr(0, hostStart) + url.substr(at + 1);
}

HttpClient::HttpClient(HttpSettings settings) : settings_(std::move(settings)) {
    curl_ = curl_easy_init();
    if (curl_ == nullptr) throw NetError("HTTP: cannot create a transfer handle");
}

HttpClient::~HttpClient() {
    curl_easy_cleanup(Handle(curl_));
}

std::vector<unsigned char> HttpClient::Get(const std::string& url) {
    CURL* curl = Handle(curl_);
    std::vector<unsigned char> body;
    Transfer transfer{&body, &settings_.abortRequested, settings_.maxBodyBytes};
    lastStatus_ = 0;

    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, settings_.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, settings_.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The connect time-out covers the name lookup; a lookup given up is left to its thread
    // instead of being waited for.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings_.stallTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings_.totalTimeoutSeconds);
    // An announced length over the limit fails before any byte is taken.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings_.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // cookies in memory, across redirects
    // The body as sent: a small compressed body must not inflate into a huge one in memory.
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (!settings_.caFile.empty()) {
        // Added to the system's authorities rather than replacing them.
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    if (!settings_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (settings_.abortRequested) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbort);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    }
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &lastStatus_);

    const std::string where = LoggableUrl(url);
    if (transfer.aborted) throw NetError("HTTP GET " + where + ": aborted");
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        throw NetError("HTTP GET " + where + ": the body is larger than " +
                       std::to_string(settings_.maxBodyBytes) + " bytes");
    }
    if (code != CURLE_OK) {
        throw NetError("HTTP GET " + where + ": " +
                       (error[0] != '\0' ? error : curl_easy_strerror(code)));
    }
    if (lastStatus_ < 200 || lastStatus_ > 299) {
        throw NetError("HTTP GET " + where + ": status " + std::to_string(lastStatus_));
    }
    return body;
}

}  // namespace platform::net
