// The live screen's statements on a fresh database: the four stream lists, a stream's cameras,
// comments and joining a broadcast; and the pure rules they rest on.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/LiveStreams.h"
#include "tests/support/client/CoreFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The address is host, port, application and PID_ plus the producer number. Association "ME" with
// producer 5 gives Phone/PID_5; every other row gives PP_User/PID_5, the empty association
// included, which is not treated as an error.
TEST(LiveStreamRules, OwnStreamsPlayFromPhoneEveryOtherFromPPUser) {
    struct Case {
        const char* association;
        const char* address;
    } cases[] = {
        {"ME", "rtmp://127.0.0.1:1936/Phone/PID_5"},
        {"DEMO1", "rtmp://127.0.0.1:1936/PP_User/PID_5"},
        {"TBRA", "rtmp://127.0.0.1:1936/PP_User/PID_5"},
        {"me", "rtmp://127.0.0.1:1936/PP_User/PID_5"},  // the association compares exactly
        {"", "rtmp://127.0.0.1:1936/PP_User/PID_5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveStreamAddress("127.0.0.1", 1936, c.association, 5), c.address)
            << c.association;
}

TEST(LiveStreamRules, NamesAndTexts) {
    EXPECT_EQ(CameraButtonName(3), "Camera3Btn");
    // The position goes into the name as it is, sign included, with no clamping to a first camera.
    EXPECT_EQ(CameraButtonName(-1), "Camera-1Btn");
    EXPECT_EQ(CommentBubbleText("Nice run", "Dana Demo", "2026-12-16 10:00:00"),
              "Nice run - Dana Demo - 2026-12-16 10:00:00");
    // rfind from position 0 can match only at the start, so 0 means the option begins with this
    // text; the comma shows that rtmp is not the last entry.
    EXPECT_EQ(StreamWhitelistOption().rfind("protocol_whitelist=rtmp,", 0), 0u);
    EXPECT_EQ(std::string(kStreamProtocolWhitelist).find("file"), std::string::npos);
}

class LiveServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new fixture per test comes before the settings below. The host and port set here end
        // up in the expected addresses, so changing 1936 means changing the tables too.
        fx = std::make_unique<coretest::DataModuleFixture>("liveservices");
        DoruMod->CVConnected = true;
        AppObj->Media_Host = "127.0.0.1";
        AppObj->Media_Port = 1936;
    }
    void TearDown() override { fx.reset(); }

    struct StreamLine {
        std::string eName;
        std::string association;
        int fieldNum;
        std::string opens;  // the row's own address for per-field rows, else the live address
        // Compares all four members, so comparing two vectors checks the number and order of rows
        // as well as their contents.
        bool operator==(const StreamLine&) const = default;
    };

    // Reads whatever wStreams holds at the moment, so OpenStreamList has to run first. The walk
    // leaves the cursor at the end.
    static std::vector<StreamLine> StreamLines() {
        std::vector<StreamLine> lines;
        auto& d = DoruMod->wStreams;
        for (d.First(); !d.Eof(); d.Next()) {
            const std::string association = d.FieldByName("Association").AsString();
            lines.push_back(
                {d.FieldByName("EName").AsString(), association,
                 d.FieldByName("FieldNum").AsInteger(),
                 d.FieldByName("FieldStream").AsBoolean()
                     ? d.FieldByName("IP").AsString()
                     : LiveStreamAddress(AppObj->Media_Host, AppObj->Media_Port, association,
                                         d.FieldByName("ProducerID").AsInteger())});
        }
        return lines;
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// All rows go in once and stay for every case, so each list must also leave out the rows of the
// other producers.
TEST_F(LiveServicesTest, EachEventKindListsItsStreams) {
    const char* events =
        "insert into wEvents (ProducerID, Association, Event, EName, Broadcast, Schedule, "
        "Tournament, THeader, TPID,"
        " TEvent, FieldStream, isProduct) values ";
    // The viewer's row has its own producer 72 and is tied to the event by TPID 71 and TEvent 1;
    // it is listed although Broadcast and Schedule are false. Field B goes in before Field A, but
    // the list is expected by name, without the header Cup and without Field C, which is not
    // broadcast.
    for (const char* row : {
             // an ordinary event, a viewer's joined stream, an unbroadcast twin, a product
             "(71, 'TEST', 1, 'Main Arena', TRUE, TRUE, FALSE, FALSE, NULL, NULL, FALSE, FALSE)",
             "(72, 'ME', 0, 'Viewer Stream', FALSE, FALSE, TRUE, FALSE, 71, 1, FALSE, FALSE)",
             "(71, 'OTHER', 1, 'Quiet Twin', FALSE, TRUE, FALSE, FALSE, NULL, NULL, FALSE, FALSE)",
             "(71, 'PROD', 1, 'Product', TRUE, TRUE, FALSE, FALSE, NULL, NULL, FALSE, TRUE)",
             // a tournament: its header and three members, one not broadcast
             "(73, 'TEST', 1, 'Cup', TRUE, TRUE, TRUE, TRUE, 73, 1, FALSE, FALSE)",
             "(73, 'TEST', 2, 'Field B', TRUE, TRUE, TRUE, FALSE, 73, 1, FALSE, FALSE)",
             "(73, 'TEST', 3, 'Field A', TRUE, TRUE, TRUE, FALSE, 73, 1, FALSE, FALSE)",
             "(73, 'TEST', 4, 'Field C', FALSE, TRUE, TRUE, FALSE, 73, 1, FALSE, FALSE)",
             // an event streamed per field
             "(74, 'TEST', 1, 'Dressage Live', TRUE, TRUE, FALSE, FALSE, NULL, NULL, TRUE, FALSE)",
             // a tournament streamed per field
             "(75, 'TEST', 1, 'Rings', TRUE, TRUE, TRUE, TRUE, 75, 1, TRUE, FALSE)",
             "(75, 'TEST', 2, 'Ring 1', TRUE, TRUE, TRUE, FALSE, 75, 1, TRUE, FALSE)",
         })
        fx->Execute(std::string(events) + row);
    // An unscheduled field matters only in the tournament. Field 2 of producer 74 is still
    // expected as f2, whereas field 2 of producer 75 is not, although its camera below is both
    // scheduled and default.
    for (const char* row : {"(74, 1, TRUE)", "(74, 2, FALSE)", "(75, 1, TRUE)", "(75, 2, FALSE)"})
        fx->Execute(std::string("insert into wFields (ProducerID, FieldNum, Schedule) values ") +
                    row);
    // Field 2 goes in first, yet f1 is expected first, so the list must sort by field. The side
    // camera has Def false and stays out.
    for (const char* row : {"(74, 2, 1, TRUE, 'rtmp://h/f2')", "(74, 1, 1, TRUE, 'rtmp://h/f1')",
                            "(74, 1, 2, FALSE, 'rtmp://h/f1-side')"})
        fx->Execute(
            std::string("insert into wMedia (ProducerID, FieldNum, MPos, Def, IP) values ") + row);
    // Position 2 goes in before position 1, so r1-a ahead of r1-b shows sorting by CPos. A camera
    // needs both Schedule and Def: r1-side lacks the second, off the first.
    for (const char* row :
         {"(75, 1, 2, TRUE, TRUE, 'rtmp://h/r1-b')", "(75, 1, 1, TRUE, TRUE, 'rtmp://h/r1-a')",
          "(75, 1, 3, TRUE, FALSE, 'rtmp://h/r1-side')", "(75, 1, 4, FALSE, TRUE, 'rtmp://h/off')",
          "(75, 2, 1, TRUE, TRUE, 'rtmp://h/r2')"})
        fx->Execute(
            std::string(
                "insert into wFieldCams (ProducerID, FieldNum, CPos, Schedule, Def, IP) values ") +
            row);

    struct Case {
        const char* what;
        int producer;
        bool tournament, fieldStream;
        std::vector<StreamLine> lines;
    } cases[] = {
        {"ordinary event",
         71,
         false,
         false,
         {{"Main Arena", "TEST", 0, "rtmp://127.0.0.1:1936/PP_User/PID_71"},
          {"Viewer Stream", "ME", 0, "rtmp://127.0.0.1:1936/Phone/PID_72"}}},
        {"tournament",
         73,
         true,
         false,
         {{"Field A", "TEST", 0, "rtmp://127.0.0.1:1936/PP_User/PID_73"},
          {"Field B", "TEST", 0, "rtmp://127.0.0.1:1936/PP_User/PID_73"}}},
        {"per field",
         74,
         false,
         true,
         {{"Dressage Live", "TEST", 1, "rtmp://h/f1"},
          {"Dressage Live", "TEST", 2, "rtmp://h/f2"}}},
        {"tournament per field",
         75,
         true,
         true,
         {{"Ring 1", "TEST", 1, "rtmp://h/r1-a"}, {"Ring 1", "TEST", 1, "rtmp://h/r1-b"}}},
        {"no such event", 76, false, false, {}},
    };
    for (const Case& c : cases) {
        // AppObj keeps its values between passes, so each case sets the whole selection; a
        // Tournament or FieldStream left from the case before would ask for a different list.
        // Producer 76 has no rows and must give an empty list.
        AppObj->ProducerID = c.producer;
        AppObj->Event = 1;
        AppObj->Tournament = c.tournament;
        AppObj->FieldStream = c.fieldStream;
        AppObj->OpenStreamList();
        EXPECT_EQ(StreamLines(), c.lines) << c.what;
    }
}

TEST_F(LiveServicesTest, CamerasAreTheNonDefaultOnesByPosition) {
    for (const char* row :
         {"(81, 0, 3, FALSE, 'rtmp://h/c3', 'Chute')", "(81, 0, 1, TRUE, 'rtmp://h/main', 'Main')",
          "(81, 0, 2, FALSE, 'rtmp://h/c2', 'Gate')", "(81, 1, 4, FALSE, 'rtmp://h/f1', 'Field')"})
        fx->Execute(
            std::string(
                "insert into wMedia (ProducerID, FieldNum, MPos, Def, IP, Description) values ") +
            row);
    // Of the four rows, Main is dropped as the default and Field belongs to field 1. That leaves
    // positions 3 and 2, inserted in that order and returned as 2, 3.
    const auto cameras = AppObj->StreamCameras(81, 0);
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].position, 2);
    EXPECT_EQ(cameras[0].description, "Gate");
    EXPECT_EQ(cameras[0].ip, "rtmp://h/c2");
    EXPECT_EQ(cameras[1].position, 3);
    EXPECT_EQ(AppObj->StreamCameras(81, 1).size(), 1u);
    EXPECT_TRUE(AppObj->StreamCameras(82, 0).empty());
}

TEST_F(LiveServicesTest, PostedCommentsReadBackOldestFirstUnderTheirStream) {
    coretest::SignInAs(1);
    AppObj->RName = "Dana Demo";
    // Parentheses are needed: with braces the two values would be taken as a list of characters. A
    // comment of exactly the greatest length must come back uncut.
    const std::string longest(kMaxLiveCommentLength, 'x');
    AppObj->PostLiveComment(91, 2, "first");
    AppObj->PostLiveComment(91, 2, longest);
    // Same producer, different second number: both together identify the stream, so this comment
    // must not be among the two read back.
    AppObj->PostLiveComment(91, 3, "other stream");
    AppObj->OpenLiveComments(91, 2);
    auto& d = DoruMod->wLiveStreamComments;
    ASSERT_EQ(d.RecordCount(), 2);
    d.First();
    EXPECT_EQ(d.FieldByName("Comment").AsString(), "first");
    EXPECT_EQ(d.FieldByName("UserName").AsString(), "Dana Demo");
    EXPECT_EQ(d.FieldByName("CustID").AsInteger(), 1);
    // No date is passed when posting, so it has to be filled in on the way to the table.
    EXPECT_FALSE(d.FieldByName("CommentDate").IsNull());
    d.Next();
    EXPECT_EQ(d.FieldByName("Comment").AsString(), longest);
}

TEST_F(LiveServicesTest, JoiningTwiceKeepsOneProducerRowAndOneOwnEvent) {
    coretest::SignInAs(4);  // coach@ has no producer row of his own
    AppObj->RName = "Cory Coach";
    const char* producers = "select * from wProducers where CustID = 4 and Association = 'ME'";
    // Starting from zero rows is what lets the later count of one prove that joining created the
    // row, and created it once.
    ASSERT_EQ(fx->CountRows(producers), 0);

    AppObj->ProducerID = 1;
    AppObj->Event = 1;
    AppObj->JoinBroadcast();
    EXPECT_EQ(AppObj->MyAssociation, "ME");
    EXPECT_EQ(AppObj->MyEvent, 0);
    EXPECT_EQ(AppObj->MyBlock, 0);
    ASSERT_GT(AppObj->MyProducerID, 0);
    const int own = AppObj->MyProducerID;
    const std::string ownEvent = "select * from wEvents where ProducerID = " + std::to_string(own) +
                                 " and Association = 'ME' and Event = 0";
    // The own event points at the joined one through TPID and TEvent and is marked as a tournament
    // member, not a header: the same shape as the viewer's row in the list test above.
    EXPECT_EQ(fx->CountRows(ownEvent +
                            " and EName = 'Cory Coach' and TPID = 1 and TEvent = 1 and Tournament"
                            " and not THeader"),
              1);

    AppObj->ProducerID = 2;
    AppObj->Event = 1;
    // Cleared so that the second join has to find the existing producer number again instead of
    // reusing the one left in AppObj.
    AppObj->MyProducerID = 0;
    AppObj->JoinBroadcast();
    EXPECT_EQ(AppObj->MyProducerID, own);
    EXPECT_EQ(fx->CountRows(producers), 1);
    EXPECT_EQ(fx->CountRows(ownEvent), 1);
    // With a single own event in the table, a link to producer 2 means the second join replaced
    // the link to producer 1.
    EXPECT_EQ(fx->CountRows(ownEvent + " and TPID = 2 and TEvent = 1"), 1);
    EXPECT_EQ(fx->CountRows("select * from wProducers where ProducerID = " + std::to_string(own) +
                            " and Block_Num = 0"),
              1);
}

}  // namespace
