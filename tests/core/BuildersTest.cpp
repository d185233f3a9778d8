#include <gtest/gtest.h>

#include "client/core/AppUnits.h"
#include "platform/os/Folders.h"
#include "tests/support/client/TempUserFolders.h"

namespace {

TEST(StreamName, IsPidAndTheDecimalProducer) {
    const TAppObj app;
    struct Case {
        int pid;
        int field;
        const char* name;
    };
    const Case cases[] = {{1234, 0, "PID_1234"},
                          {0, 0, "PID_0"},
                          {-17, 3, "PID_-17"},
                          {1234, 9, "PID_1234"},
                          {2147483647, 1, "PID_2147483647"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app.FormStreamNameString(c.pid, c.field), c.name);
    }
}

TEST(RecordingAddress, InsertsTheArgumentsWithTheLoginAsUserInformation) {
    const TAppObj app;
    const std::string outputFile =
        "&outputFile=${SourceStreamName}_${RecordingStartTime}_${SegmentNumber}.mp4";
    struct Case {
        const char* name;
        std::string user, password, host, port, appName, stream;
        std::string start, stop;
    };
    const Case cases[] = {
        {"ordinary login", "rec", "pw", "10.0.0.5", "8086", "Phone", "PID_42",
         "http://rec:pw@10.0.0.5:8086/livestreamrecord?app=Phone&streamname=PID_42" + outputFile +
             "&action=startRecording",
         "http://rec:pw@10.0.0.5:8086/"
         "livestreamrecord?app=Phone&streamname=PID_42&action=stopRecording"},
        {"empty login", "", "", "media.example", "1935", "Phone", "PID_0",
         "http://:@media.example:1935/livestreamrecord?app=Phone&streamname=PID_0" + outputFile +
             "&action=startRecording",
         "http://:@media.example:1935/"
         "livestreamrecord?app=Phone&streamname=PID_0&action=stopRecording"},
        // Characters that would end the user information or start the host, port, path or query
        // travel percent-encoded; the host stays the one given.
        {"login with address characters", "rec user", "p@ss:w/rd?#%", "10.0.0.5", "8086", "Phone",
         "PID_7",
         "http://rec%20user:p%40ss%3Aw%2Frd%3F%23%25@10.0.0.5:8086/"
         "livestreamrecord?app=Phone&streamname=PID_7" +
             outputFile + "&action=startRecording",
         "http://rec%20user:p%40ss%3Aw%2Frd%3F%23%25@10.0.0.5:8086/"
         "livestreamrecord?app=Phone&streamname=PID_7"
         "&action=stopRecording"},
        {"user with colon and at sign", "evil@attacker.example:80", "x", "media.example", "1935",
         "Phone", "PID_1",
         "http://evil%40attacker.example%3A80:x@media.example:1935/"
         "livestreamrecord?app=Phone&streamname=PID_1" +
             outputFile + "&action=startRecording",
         "http://evil%40attacker.example%3A80:x@media.example:1935/"
         "livestreamrecord?app=Phone&streamname=PID_1"
         "&action=stopRecording"},
        {"unreserved marks kept", "Rec-1.a_b~", "Pw-2.c_d~", "10.0.0.5", "8086", "Phone", "PID_42",
         "http://Rec-1.a_b~:Pw-2.c_d~@10.0.0.5:8086/livestreamrecord?app=Phone&streamname=PID_42" +
             outputFile + "&action=startRecording",
         "http://Rec-1.a_b~:Pw-2.c_d~@10.0.0.5:8086/"
         "livestreamrecord?app=Phone&streamname=PID_42&action=stopRecording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app.FormHTTPStartRecordingString(c.user, c.password, c.host, c.port, c.appName,
                                                   c.stream),
                  c.start);
        EXPECT_EQ(app.FormHTTPStopRecordingString(c.user, c.password, c.host, c.port, c.appName,
                                                  c.stream),
                  c.stop);
    }
}

TEST(AppVersion, Is100129) {
    TAppObj app;
    app.SetAppVersion();
    EXPECT_EQ(app.AppVersion, "100129");
}

TEST(DeviceID, ComputerNameElseHostName) {
    TempUserFolders env;
    TAppObj app;
    env.Set("COMPUTERNAME", "STABLE-PC");
    EXPECT_EQ(app.GetDeviceID(), "STABLE-PC");
    env.Unset("COMPUTERNAME");
    EXPECT_FALSE(app.GetDeviceID().empty());  // the host name, not an empty identifier
}

}  // namespace
