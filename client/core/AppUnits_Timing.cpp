// TAppObj: timing log, device identifier, stream and recording-control addresses.
#include "client/core/AppUnits.h"

#include "client/core/TimingLog.h"
#include "platform/os/Folders.h"

namespace {

// RFC 3986 user information: everything but the unreserved characters is percent-encoded, so a
// login holding "@", ":", "/" or "?" cannot move the host or the path.
std::string EncodeUserInfo(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // A lower bound: each encoded byte grows to three characters, and the string then extends
    // itself.
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xC3 would be negative, and the shift below would
        // give an index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        // The ranges are spelled out so that the result does not depend on the locale, as isalnum
        // would.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            // High half first, then low half: "@" is 0x40 and becomes "%40". A multi-byte UTF-8
            // character is encoded byte by byte, so C3 A9 becomes "%C3%A9".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// The user and password are encoded separately, so the ":" between them and the "@" after them
// remain the only separators: password "a:b" goes in as "a%3Ab". The text ends inside the query
// part, so callers continue it with "&".
std::string RecordingControlPrefix(const std::string& user, const std::string& password,
                                   const std::string& host, const std::string& port,
                                   const std::string& appName, const std::string& streamName) {
    return "http://" + EncodeUserInfo(user) + ":" + EncodeUserInfo(password) + "@" + host + ":" +
           port + "/livestreamrecord?app=" + appName + "&streamname=" + streamName;
}

}  // namespace

void TAppObj::StartStopWatch() {
    StopWatch = std::chrono::steady_clock::now();
    // Reset together with the start time, or the first line would be compared with a reading taken
    // from an earlier start.
    PreviousValue = 0;
}

void TAppObj::ReportElapsedTime(const std::string& s) {
    // The steady clock does not jump when the system time is changed. The reading counts from
    // StartStopWatch, not from the previous report.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - StopWatch);
    // Truncated to 32 bits on purpose: the numbers wrap after about 24.8 days, like the
    // original's counter, and the line is still written.
    const auto reading =
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(elapsed.count())));
    // The line must be formatted before PreviousValue is overwritten: after readings 120 and 200,
    // the second call passes 200 with 120 and only then stores 200.
    WriteTimingLine(FormatTimingLine(s, reading, PreviousValue));
    PreviousValue = reading;
}

std::string TAppObj::GetDeviceID() {
    return platform::os::ComputerName();
}

// Producer 42 gives "PID_42" whatever the second argument is, so all fields of one producer share
// a stream name.
std::string TAppObj::FormStreamNameString(int iPID,
                                          int /*iFieldNum: one stream per producer*/) const {
    return "PID_" + std::to_string(iPID);
}

std::string TAppObj::FormHTTPStartRecordingString(const std::string& sUsername,
                                                  const std::string& sPassword,
                                                  const std::string& sIP, const std::string& sPort,
                                                  const std::string& sAppname,
                                                  const std::string& sStreamname) const {
    // The ${...} parts are plain text to C++ and go out unchanged; nothing here fills them in.
    return RecordingControlPrefix(sUsername, sPassword, sIP, sPort, sAppname, sStreamname) +
           "&outputFile=${SourceStreamName}_${RecordingStartTime}_${SegmentNumber}.mp4&action="
           "startRecording";
}

std::string TAppObj::FormHTTPStopRecordingString(const std::string& sUsername,
                                                 const std::string& sPassword,
                                                 const std::string& sIP, const std::string& sPort,
                                                 const std::string& sAppname,
                                                 const std::string& sStreamname) const {
    // Uses the same prefix as the start request, so equal arguments address the same application
    // and stream. Both methods only build text and send nothing.
    return RecordingControlPrefix(sUsername, sPassword, sIP, sPort, sAppname, sStreamname) +
           "&action=stopRecording";
}
