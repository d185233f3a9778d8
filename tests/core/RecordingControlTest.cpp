// The recording-control request of the remote-stream screen: the own stream, the event's media
// server, the settings' port, and the login apart from the address.

#include "client/core/AppUnits.h"
#include "client/core/RecordingControl.h"
#include "common/InstallSettings.h"

#include <gtest/gtest.h>

namespace {

const std::string kOutputFile =
    "&outputFile=${SourceStreamName}_${RecordingStartTime}_${SegmentNumber}.mp4";

TEST(RecordingControlRequest, NamesTheOwnStreamOnTheMediaServerWithTheLoginApart) {
    TAppObj app;
    app.Media_Host = "127.0.0.1";
    app.Media_Port = 1935;
    app.MyProducerID = 17;
    app.TPID = 99;  // the watched tournament's producer: not the stream the user publishes
    InstallSettings settings;
    settings.recordingHost = "10.9.9.9";  // unused: the stream's own server is asked
    struct Case {
        const char* what;
        std::string user, password, port;
        RecordingAction action;
        std::string url;
    };
    const Case cases[] = {
        {"start", "rec", "secret", "8086", RecordingAction::Start,
         "http://127.0.0.1:8086/livestreamrecord?app=Phone&streamname=PID_17" + kOutputFile +
             "&action=startRecording"},
        {"stop", "rec", "secret", "8086", RecordingAction::Stop,
         "http://127.0.0.1:8086/livestreamrecord?app=Phone&streamname=PID_17&action=stopRecording"},
        {"login with address characters, other port", "r@c:1", "p@ss/w?rd#", "18086",
         RecordingAction::Stop,
         "http://127.0.0.1:18086/"
         "livestreamrecord?app=Phone&streamname=PID_17&action=stopRecording"},
        {"no login", "", "", "8086", RecordingAction::Start,
         "http://127.0.0.1:8086/livestreamrecord?app=Phone&streamname=PID_17" + kOutputFile +
             "&action=startRecording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.recordingUser = c.user;
        settings.recordingPassword = c.password;
        settings.recordingPort = c.port;
        const RecordingRequest request = RecordingControlRequest(app, settings, c.action);
        EXPECT_EQ(request.url, c.url);
        EXPECT_EQ(request.user, c.user);
        EXPECT_EQ(request.password, c.password);
    }
}

}  // namespace
