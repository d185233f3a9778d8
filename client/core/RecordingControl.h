#pragma once
// The recording control of a user's own stream: the request the remote-stream screen sends to the
// streaming server, and sending it. The address comes from the context object's builders; the
// login travels apart from it (HTTP basic authentication), so no address that is sent, shown or
// logged holds the password.

#include <string>

class TAppObj;
struct InstallSettings;

enum class RecordingAction { Start, Stop };

struct RecordingRequest {
    std::string url;  // the control address, without user information
    std::string user;
    std::string password;
};

// Start or stop recording the stream the user publishes: "PID_" + MyProducerID in application
// "Phone", on the event's media server (Media_Host) at the recording-control port of the settings.
RecordingRequest RecordingControlRequest(const TAppObj& app, const InstallSettings& settings,
                                         RecordingAction action);

// What the server answered: it did it, or there was nothing to do (204: nothing is published
// under the name to start recording, or no recording runs to stop).
enum class RecordingAnswer { Done, NothingToDo };

// One GET with connect and stall time-outs of `timeoutSeconds` each. Throws platform::net::NetError
// on a network failure, a time-out or an answer outside 200-299 (a refused login is a failure, with
// words that say so; the server's 204, nothing to do, is not). Uses nothing but the network, so it
// may run on a worker.
RecordingAnswer SendRecordingRequest(const RecordingRequest& request, long timeoutSeconds);

// The words the screen shows for an answer.
std::string RecordingAnswerText(RecordingAction action, RecordingAnswer answer);
