/*
 * Publishes live RTMP test streams and observes them, using ffmpeg and ffprobe as child processes.
 * A StreamPublisher splits its address into application and stream name, starts ffmpeg and then
 * polls the server's statistics page until that stream is listed with video. ProbeVideo goes
 * through RunCaptured, which reads a child's output against a deadline, and WatchRecording polls
 * file sizes in the recordings folder. Both kinds of children start in Spawn. The publisher's pid_
 * falls back to -1 once the child is reaped, so that a later process given the same id is left
 * alone.
 */
#include "tests/support/StreamPublisher.h"

#include "tests/support/TestDatabase.h"
#include "tests/support/WaitUntil.h"

#include "platform/net/HttpClient.h"
#include "platform/os/IniFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Starts a program with the given descriptor as its output (or /dev/null); it dies with the test.
pid_t Spawn(const std::vector<std::string>& argv, int outputFd) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // Linux sends the death signal when the thread that forked ends, so a publisher started on a
    // short-lived thread goes with that thread. If exec fails, the child leaves with 127 through
    // _exit, which skips the test program's exit handlers.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int devnull = ::open("/dev/null", O_RDWR);
        const int out = outputFd >= 0 ? outputFd : devnull;
        ::dup2(devnull, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // execvp wants a null-ended array of non-const pointers but does not write to the strings,
        // hence the cast.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Ends a child: SIGTERM, then SIGKILL when it has not ended after `grace`; always reaped.
void EndChild(pid_t pid, std::chrono::milliseconds grace) {
    // A pid of -1 would make kill address every process it may signal.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // The condition itself reaps the child, so success here means nothing is left to kill or wait
    // for.
    if (WaitUntil([pid] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, grace, {}, 10ms))
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Reads numbers separated by white space and stops at the first other text: "1935 1936" gives two
// ports, "1935 x 1936" only the first, and an empty text none.
std::vector<int> Ports(const std::string& text) {
    std::vector<int> ports;
    std::istringstream in(text);
    int port = 0;
    while (in >> port) ports.push_back(port);
    return ports;
}

// The text of `text` from `from` to the next `close` (to the end when there is none).
std::string Between(const std::string& text, std::size_t from, const std::string& close) {
    const auto end = text.find(close, from);
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The first <tag> element of the XML text whose first <name> child reads `name` ("" when none).
// rtmp_stat writes these elements unnested, each line ended by CR LF.
std::string Element(const std::string& xml, const std::string& tag, const std::string& name) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    // The element handed back keeps its opening tag but not its closing one. Names are compared
    // whole, so a search for PID_4 passes over PID_42; 6 is the length of "<name>".
    for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::string element = Between(xml, at, close);
        const auto nameAt = element.find("<name>");
        if (nameAt != std::string::npos && Between(element, nameAt + 6, "</name>") == name)
            return element;
    }
    return {};
}

}  // namespace

StreamingServerInfo StreamingServer() {
    const InstallSettings settings = Settings();
    StreamingServerInfo info;
    // Without a settings file all fields stay empty and Available() is false, which lets tests
    // skip.
    if (settings.path.empty()) return info;
    const auto ini = platform::os::IniFile::Load(settings.path);
    info.rtmpPorts = Ports(ini.ReadString("Streaming", "RtmpPorts"));
    info.statUrl = ini.ReadString("Streaming", "StatURL");
    info.vodFolder = ini.ReadString("Streaming", "VodFolder");
    info.listsFolder = ini.ReadString("Streaming", "ListsFolder");
    info.recordingsFolder = ini.ReadString("Streaming", "RecordingsFolder");
    info.accessLog = ini.ReadString("Streaming", "AccessLog");
    info.archiveListUrl = settings.archiveListUrl;
    info.recordingPort = settings.recordingPort;
    info.recordingUser = settings.recordingUser;
    info.recordingPassword = settings.recordingPassword;
    return info;
}

std::string RtmpUrl(int port, const std::string& app, const std::string& stream) {
    return "rtmp://127.0.0.1:" + std::to_string(port) + "/" + app + "/" + stream;
}

bool IsPublished(const std::string& statUrl, const std::string& app, const std::string& stream) {
    std::string xml;
    try {
        platform::net::HttpSettings s;
        // Short limits keep one unanswered request from using up the time of a caller that polls.
        s.connectTimeoutSeconds = 2;
        s.stallTimeoutSeconds = 2;
        s.totalTimeoutSeconds = 3;
        platform::net::HttpClient http(s);
        const auto body = http.Get(statUrl);
        xml.assign(body.begin(), body.end());
    } catch (const std::exception&) {
        // A statistics page that cannot be fetched counts as "not published", so a poll simply
        // tries again.
        return false;
    }

    // The stream is looked up inside its application only, so the same name under another
    // application does not match. An application that is not found gives an empty text, in which
    // the later searches fail too.
    const std::string application = Element(xml, "application", app);
    const std::string entry = Element(application, "stream", stream);
    return entry.find("<publishing/>") != std::string::npos &&
           entry.find("<video>") != std::string::npos;
}

StreamPublisher::StreamPublisher(std::string url) : StreamPublisher(std::move(url), Options{}) {}

StreamPublisher::StreamPublisher(std::string url, Options o) : url_(std::move(url)) {
    // rtmp://host:port/app/stream
    const auto path = url_.find('/', url_.find("://") + 3);
    const auto slash = url_.find('/', path + 1);
    if (path == std::string::npos || slash == std::string::npos) {
        throw std::invalid_argument("not an rtmp://host:port/app/stream address: " + url_);
    }
    app_ = url_.substr(path + 1, slash - path - 1);
    stream_ = url_.substr(slash + 1);
    statUrl_ = StreamingServer().statUrl;
    // The hue filter is chained to the source by the comma; the default options give
    // "testsrc2=size=320x240:rate=24,hue=h=0".
    const std::string picture = "testsrc2=size=" + std::to_string(o.width) + "x" +
                                std::to_string(o.height) + ":rate=" + std::to_string(o.frameRate) +
                                ",hue=h=" + std::to_string(o.hue);
    const std::string tone = "sine=frequency=" + std::to_string(o.toneHz) + ":sample_rate=44100";
    // Generated input would be encoded as fast as possible without -re, and the stream would run
    // through its -t seconds too early. The -1 sends ffmpeg's messages to /dev/null.
    pid_ = Spawn({"ffmpeg",
                  "-nostdin",
                  "-hide_banner",
                  "-loglevel",
                  "error",
                  "-re",
                  "-f",
                  "lavfi",
                  "-i",
                  picture,
                  "-f",
                  "lavfi",
                  "-i",
                  tone,
                  "-c:v",
                  "libx264",
                  "-preset",
                  "ultrafast",
                  "-tune",
                  "zerolatency",
                  "-g",
                  std::to_string(o.keyFrameInterval),
                  "-pix_fmt",
                  "yuv420p",
                  "-c:a",
                  "aac",
                  "-b:a",
                  "64k",
                  "-t",
                  std::to_string(o.seconds),
                  "-f",
                  "flv",
                  url_},
                 -1);
}

StreamPublisher::~StreamPublisher() {
    Stop();
}

// waitpid gives 0 only while the child is still running. Any other result means it has ended and
// is now reaped, so pid_ is reset here, even though the method is const.
bool StreamPublisher::Running() const {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
}

bool StreamPublisher::WaitUntilPublished(std::chrono::milliseconds timeout) const {
    bool published = false;
    WaitUntil(
        [&] {
            // The wait also ends when the publisher dies, so the result comes from published and
            // not from WaitUntil.
            published = IsPublished(statUrl_, app_, stream_);
            return published || !Running();
        },
        timeout, {}, 100ms);
    return published;
}

std::vector<std::filesystem::path> RecordingsOf(const std::string& folder,
                                                const std::string& stream) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // With the error code a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The underscore belongs to the prefix: without it PID_4 would also collect the recordings
        // of PID_42.
        if (name.rfind(stream + "_", 0) == 0 && entry.path().extension() == ".flv")
            found.push_back(entry.path());
    }
    return found;
}

std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// The first non-zero size becomes the baseline, and later polls compare against it. Sizes of 0,
// 4096, 4096 and 9000 give first 4096 and grown 9000. While there is not exactly one file nothing
// is measured, and the caller can see from files why.
RecordingGrowth WatchRecording(const std::string& folder, const std::string& stream) {
    RecordingGrowth growth;
    WaitUntil(
        [&] {
            growth.files = RecordingsOf(folder, stream);
            if (growth.files.size() != 1) return false;
            if (growth.first == 0) {
                growth.first = SizeOf(growth.files[0]);
                return false;
            }
            growth.grown = SizeOf(growth.files[0]);
            return growth.grown > growth.first;
        },
        3s, {}, 100ms);
    return growth;
}

// Calling this again, as the destructor does after an explicit Stop, does nothing because EndChild
// ignores -1.
void StreamPublisher::Stop() {
    EndChild(pid_, 1000ms);
    pid_ = -1;
}

// The parent closes its own write end right after the spawn; otherwise read would not report the
// end of the output when the child finishes. On a time-out, output keeps what had arrived until
// then.
int RunCaptured(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                std::string& output) {
    output.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The child gets the write end as its output (dup2 clears close-on-exec on the copy).
    const pid_t pid = Spawn(argv, fds[1]);
    ::close(fds[1]);
    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        // The remaining time is worked out afresh for each poll, so a child that keeps writing
        // cannot extend the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A time-out or an interrupted poll goes back to the deadline check, which decides whether
        // to stop.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus its number, as shells do: signal 11 gives 139.
    // Neither form can be mistaken for the -1 of a time-out.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Builds the ffprobe arguments, runs them through RunCaptured and reads the key=value lines. A
// live address giving "pict_type=I", "width=320", "height=240" and "duration=N/A" yields one frame
// of 320 by 240 with duration 0.
VideoProbe ProbeVideo(const std::string& urlOrFile, std::chrono::milliseconds timeout,
                      bool firstFrameOnly) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error", "-select_streams", "v:0"};
    // A live address has no end to read to, so only its start is read. The other branch decodes
    // the whole input, which is what fills nb_read_frames.
    if (firstFrameOnly) {
        argv.insert(argv.end(), {"-read_intervals", "%+#1", "-show_entries",
                                 "frame=pict_type:stream=width,height:format=duration"});
    } else {
        argv.insert(argv.end(), {"-count_frames", "-show_entries",
                                 "stream=width,height,nb_read_frames:format=duration"});
    }
    argv.insert(argv.end(), {"-of", "default=noprint_wrappers=1", urlOrFile});
    std::string output;
    const int status = RunCaptured(argv, timeout, output);
    VideoProbe probe;
    if (status == -1) {
        probe.error = "timed out";
        return probe;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        // Standard output and error arrive mixed in one text, so a line without '=' is taken as a
        // message.
        if (eq == std::string::npos) {
            probe.error += line + "\n";
            continue;
        }
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        try {
            if (key == "width") probe.width = std::stoi(value);
            if (key == "height") probe.height = std::stoi(value);
            // Each frame shown prints one pict_type line, so these are counted, while
            // nb_read_frames already is a total.
            if (key == "pict_type") ++probe.frames;
            if (key == "nb_read_frames") probe.frames = std::stoi(value);
            if (key == "duration") probe.duration = std::stod(value);
        } catch (const std::exception&) {
            // "N/A" of a live address
        }
    }
    // A zero exit status is not enough, since an input without video gives no size; error then
    // reads "ffprobe ended with 0" if there was no message.
    probe.ok = status == 0 && probe.width > 0 && probe.height > 0;
    if (!probe.ok && probe.error.empty())
        probe.error = "ffprobe ended with " + std::to_string(status);
    return probe;
}

}  // namespace testsupport
