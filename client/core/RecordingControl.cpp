/*
 * Builds the request that starts or stops recording of the user's own stream, sends it, and words
 * the result. Building needs the context object and the settings; sending needs only the finished
 * request, so the two can run at different times. A bad media host throws while the request is
 * built, before any network use. Failures leave as exceptions, so the answer text covers only the
 * two successful outcomes.
 */
#include "client/core/RecordingControl.h"

#include "client/core/AppUnits.h"
#include "client/core/MediaHost.h"
#include "common/InstallSettings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"

namespace {

constexpr const char* kOwnStreamApplication = "Phone";

}  // namespace

RecordingRequest RecordingControlRequest(const TAppObj& app, const InstallSettings& settings,
                                         RecordingAction action) {
    // The stream shown as the publish address is the one recorded.
    const std::string stream = app.FormStreamNameString(app.MyProducerID, 0);
    // A reference into app, checked before either builder sees the host.
    const std::string& host = CheckedMediaHost(app.Media_Host);
    const std::string& user = settings.recordingUser;
    const std::string& password = settings.recordingPassword;
    const std::string built =
        action == RecordingAction::Start
            ? app.FormHTTPStartRecordingString(user, password, host, settings.recordingPort,
                                               kOwnStreamApplication, stream)
            : app.FormHTTPStopRecordingString(user, password, host, settings.recordingPort,
                                              kOwnStreamApplication, stream);
    // The builders receive the login, so the address is passed through LoggableUrl and the login
    // is carried in its own fields.
    return {platform::net::LoggableUrl(built), user, password};
}

RecordingAnswer SendRecordingRequest(const RecordingRequest& request, long timeoutSeconds) {
    platform::net::HttpSettings settings;
    settings.connectTimeoutSeconds = timeoutSeconds;
    settings.stallTimeoutSeconds = timeoutSeconds;
    // Bounds the whole exchange, since an answer that keeps trickling in would not trip the stall
    // limit: 10 seconds each for connect and stall allow 20 in total.
    settings.totalTimeoutSeconds = 2 * timeoutSeconds;
    settings.maxBodyBytes = 64 * 1024;
    settings.user = request.user;
    settings.password = request.password;
    platform::net::HttpClient http(settings);
    try {
        http.Get(request.url);
    } catch (const platform::net::NetError&) {
        // Only a refused login gets new words that point to the settings. Every other failure is
        // rethrown unchanged, with its own message.
        const long status = http.LastStatus();
        if (status == 401 || status == 403)
            throw platform::net::NetError(
                "The streaming server refused the recording login (status " +
                std::to_string(status) +
                "). Check User and Password under [Recording] in the settings.");
        throw;
    }
    // 204 lies within the success range, so Get returns normally and the status has to be asked
    // for separately.
    return http.LastStatus() == 204 ? RecordingAnswer::NothingToDo : RecordingAnswer::Done;
}

std::string RecordingAnswerText(RecordingAction action, RecordingAnswer answer) {
    const bool start = action == RecordingAction::Start;
    if (answer == RecordingAnswer::Done) return start ? "Recording started." : "Recording stopped.";
    return start ? "Nothing to record: nothing is being published to this address yet."
                 : "Nothing to stop: no recording was running.";
}
