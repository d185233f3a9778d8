#include "platform/net/FtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace platform::net {

namespace {

CURL* Handle(void* curl) {
    return static_cast<CURL*>(curl);
}

std::string Escape(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size()));
    if (escaped == nullptr) throw NetError("FTP: cannot encode " + text);
    std::string result = escaped;
    curl_free(escaped);
    return result;
}

// Each component is percent-encoded; '/' between components stays a folder separator. A leading
// '/' is sent as part of the first component ("%2F"), so the server changes to the folder from
// its root and not from the login folder.
std::string EscapePath(CURL* curl, const std::string& path) {
    std::string result;
    std::size_t start = 0;
    if (!path.empty() && path.front() == '/') {
        result = "%2F";
        start = 1;
        if (path.find_first_not_of('/') == std::string::npos) return result + "/";
    }
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) result += Escape(curl, path.substr(start, end - start)) + "/";
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return result;
}

struct ProgressCall {
    const std::function<void(std::uint64_t, std::uint64_t)>* onProgress = nullptr;
    const std::function<bool()>* abortRequested = nullptr;
    bool aborted = false;
};

// libcurl calls this often, also while it waits for a reply: a non-zero answer ends the transfer.
int ReportProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* call = static_cast<ProgressCall*>(user);
    if (call->onProgress != nullptr && *call->onProgress)
        (*call->onProgress)(static_cast<std::uint64_t>(received),
                            static_cast<std::uint64_t>(total));
    if (*call->abortRequested && (*call->abortRequested)()) call->aborted = true;
    return call->aborted ? 1 : 0;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

}  // namespace

FtpClient::FtpClient(FtpSettings settings) : settings_(std::move(settings)) {
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (curl_ == nullptr || multi_ == nullptr) {
        curl_easy_cleanup(Handle(curl_));
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
        throw NetError("FTP: cannot create a transfer handle");
    }
}

FtpClient::~FtpClient() {
    curl_easy_cleanup(Handle(curl_));
    curl_multi_cleanup(static_cast<CURLM*>(multi_));  // closes the connection it keeps
}

// Driven through a multi handle of our own, waking at least every 10 ms: curl_easy_perform can
// miss the end of a passive data connection and sleep a whole second before noticing.
int FtpClient::Run(void* easy) {
    CURLM* multi = static_cast<CURLM*>(multi_);
    CURL* curl = Handle(easy);
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    int result = CURLE_OK;
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running > 0 && curl_multi_poll(multi, nullptr, 0, 10, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    return result;
}

std::string FtpClient::Url(const std::string& remoteName) const {
    std::string host = settings_.host;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    std::string url = "ftp://" + host + ":" + std::to_string(settings_.port) + "/";
    url += EscapePath(Handle(curl_), folder_);
    if (!remoteName.empty()) url += Escape(Handle(curl_), remoteName);
    return url;
}

void FtpClient::Perform(const std::string& url, const char* what, bool reportProgress) {
    CURL* curl = Handle(curl_);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, settings_.leastBytesPerSecond));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings_.stallTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, settings_.replyTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings_.totalTimeoutSeconds);
    ProgressCall progress{reportProgress ? &OnProgress : nullptr, &settings_.abortRequested};
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The connect time-out covers the name lookup; a lookup given up is left to its thread
    // instead of being waited for.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_FTPPORT, settings_.passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE,
                     settings_.ipv4Only ? CURL_IPRESOLVE_V4 : CURL_IPRESOLVE_WHATEVER);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const auto started = std::chrono::steady_clock::now();
    const CURLcode code = static_cast<CURLcode>(Run(curl));
    const auto took = std::chrono::steady_clock::now() - started;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
    if (progress.aborted)
        throw NetError(std::string("FTP ") + what + " at " + settings_.host + ": cancelled");
    if (code != CURLE_OK) {
        std::string reason = error;
        // libcurl 7.88 words every accepted active-mode data connection as an error it then
        // ignores; the transfer's own failure, after it, is not kept.
        if (reason.rfind("sa_addr inet_ntop()", 0) == 0) reason.clear();
        // libcurl words a control reply that did not come in time as "server response timeout",
        // and in active mode it words no time-out at all: the limit that ended it is told by
        // when it ended and whether the file's bytes had begun to come.
        if (code == CURLE_OPERATION_TIMEDOUT &&
            (reason.empty() || reason == "server response timeout")) {
            curl_off_t pretransfer = 0;
            curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
            const bool inAll = settings_.totalTimeoutSeconds > 0 &&
                               took >= std::chrono::seconds(settings_.totalTimeoutSeconds) -
                                           std::chrono::milliseconds(500);
            if (inAll) {
                reason = "the transfer took more than " +
                         std::to_string(settings_.totalTimeoutSeconds) + " seconds in all";
            } else if (pretransfer > 0 && reason.empty()) {
                reason = "Operation too slow: less than " +
                         std::to_string(settings_.leastBytesPerSecond) + " bytes a second for " +
                         std::to_string(settings_.stallTimeoutSeconds) + " seconds";
            } else {
                reason = "the server sent no reply within " +
                         std::to_string(settings_.replyTimeoutSeconds) + " seconds";
            }
        }
        if (reason.empty()) reason = curl_easy_strerror(code);
        // The URL carries no password, but the message names only the host and the step.
        throw NetError(std::string("FTP ") + what + " at " + settings_.host + ": " + reason);
    }
}

void FtpClient::Connect() {
    CURL* curl = Handle(curl_);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    folder_.clear();
    Perform(Url(""), "log-in");
    connected_ = true;
}

void FtpClient::ChangeFolder(const std::string& folder) {
    if (!connected_) throw NetError("FTP: not connected");
    CURL* curl = Handle(curl_);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    const std::string previous = folder_;
    folder_ = folder;
    try {
        Perform(Url(""), "change folder");
    } catch (...) {
        folder_ = previous;
        throw;
    }
}

void FtpClient::Fetch(const std::string& remoteName, const std::string& localPath) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(localPath.c_str(), "wb"),
                                                         std::fclose);
    if (!file) throw NetError("FTP: cannot write " + localPath);
    Transfer(remoteName, [&](const unsigned char* bytes, std::size_t size) {
        if (std::fwrite(bytes, 1, size, file.get()) != size)
            throw NetError("FTP: cannot write " + localPath);
    });
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw NetError("FTP: cannot write " + localPath);
}

void FtpClient::Fetch(const std::string& remoteName, const Sink& sink) {
    Transfer(remoteName, sink);
}

namespace {

struct SinkCall {
    const FtpClient::Sink* sink;
    std::exception_ptr error;
};

// No exception may cross libcurl: it is kept and the transfer ends with a write error.
std::size_t WriteToSink(char* data, std::size_t size, std::size_t count, void* call) {
    auto* self = static_cast<SinkCall*>(call);
    try {
        (*self->sink)(reinterpret_cast<const unsigned char*>(data), size * count);
        return size * count;
    } catch (...) {
        self->error = std::current_exception();
        return 0;
    }
}

}  // namespace

void FtpClient::Transfer(const std::string& remoteName, const Sink& sink) {
    if (!connected_) throw NetError("FTP: not connected");
    CURL* curl = Handle(curl_);
    SinkCall call{&sink, nullptr};
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToSink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &call);
    const auto reset = [curl] { curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr); };
    try {
        Perform(Url(remoteName), "download", true);
    } catch (...) {
        reset();
        if (call.error) std::rethrow_exception(call.error);
        throw;
    }
    reset();
}

}  // namespace platform::net
