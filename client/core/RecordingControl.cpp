#include "client/core/RecordingControl.h"

#include "client/core/AppUnits.h"
#include "client/core/MediaHost.h"
#include "common/InstallSettings.h"
#include "platform/net/HttpClient.h"

namespace {

constexpr const char* kOwnStreamApplication = "Phone";

}  // namespace

RecordingRequest RecordingControlRequest(const TAppObj& app, const InstallSettings& settings,
                                         RecordingAction action) {
    // The stream shown as the publish address is the one recorded.
    const std::string stream = app.FormStreamNameString(app.MyProducerID, 0);
    const std::string& host = CheckedMediaHost(app.Media_Host);
    const std::string& user = settings.recordingUser;
    const std::string& password = settings.recordingPassword;
    const std::string built =
        action == RecordingAction::Start
            ? app.FormHTTPStartRecordingString(user, password, host, settings.recordingPort,
                                               kOwnStreamApplication, stream)
            : app.FormHTTPStopRecordingString(user, password, host, settings.recordingPort,
                                              kOwnStreamApplication, stream);
    return {platform::net::LoggableUrl(built), user, password};
}

void SendRecordingRequest(const RecordingRequest& request, long timeoutSeconds) {
    platform::net::HttpSettings settings;
    settings.connectTimeoutSeconds = timeoutSeconds;
    settings.stallTimeoutSeconds = timeoutSeconds;
    settings.totalTimeoutSeconds = 2 * timeoutSeconds;
    settings.maxBodyBytes = 64 * 1024;
    settings.user = request.user;
    settings.password = request.password;
    platform::net::HttpClient http(settings);
    http.Get(request.url);
}
