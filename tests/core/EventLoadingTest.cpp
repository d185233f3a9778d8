// Loading the current event, its producer, the producer's server block and the company defaults,
// with the caches that spare the producer, block and defaults queries.

#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/StatementLog.h"

#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <chrono>

using platform::db::Currency;
namespace chr = std::chrono;

namespace {

class EventLoading : public ::testing::Test {
protected:
    void SetUp() override {
        fx = std::make_unique<coretest::DataModuleFixture>("eventload");
        DoruMod->CVConnected = true;
        log = std::make_unique<coretest::StatementLog>(DoruMod->Corvella);
    }
    void TearDown() override {
        log.reset();
        fx.reset();
    }

    bool SelectEvent(int producer, const std::string& association, int event) {
        AppObj->ProducerID = producer;
        AppObj->Association = association;
        AppObj->Event = event;
        return AppObj->GetEvent();
    }

    std::unique_ptr<coretest::DataModuleFixture> fx;
    std::unique_ptr<coretest::StatementLog> log;
};

TEST_F(EventLoading, GetEventCopiesEveryColumnUnderItsFieldName) {
    // Every column gets a value of its own, so a swapped or missed column shows.
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName, EType, Memo, Address, City, "
        "State, BDate, EDate, CDate, Schedule, Tournament, THeader, TPID, TEvent, isProduct, "
        "Broadcast, AllowJoin, FieldStream, Archived, EFunction, TakeRegs, Drags, Draws, "
        "Standings, Results, TIMED, GAMES, JUDGED, PayWatch, PayAll, PayAllAmt, PayDaily, "
        "PayDailyAmt, PayDown, PayDownAmt, PWText, Arena, Approved, Contact, Dress, Eligibility, "
        "MemberDues, Rules, WebSite) values (3, 'HDS', 7, 'Name 7', 'Type 7', 'Memo 7', "
        "'Address 7', 'City 7', 'State 7', DATE '2031-05-06', DATE '2031-05-09', DATE "
        "'2031-05-01', "
        "TRUE, FALSE, TRUE, 11, 12, TRUE, FALSE, TRUE, FALSE, TRUE, FALSE, TRUE, FALSE, TRUE, "
        "FALSE, TRUE, FALSE, TRUE, FALSE, TRUE, TRUE, 12.5, FALSE, 3.25, TRUE, 0.0001, "
        "'Watch text 7', 'Arena 7', 'Approved 7', 'Contact 7', 'Dress 7', 'Eligibility 7', "
        "'Dues 7', 'Rules 7', 'Web 7')");
    AppObj->Live = true;
    ASSERT_TRUE(SelectEvent(3, "HDS", 7));

    TAppObj& a = *AppObj;
    EXPECT_EQ(a.ProducerID, 3);
    EXPECT_EQ(a.Event, 7);
    EXPECT_EQ(a.Association, "HDS");
    EXPECT_EQ(a.EName, "Name 7");
    EXPECT_EQ(a.EType, "Type 7");
    EXPECT_EQ(a.EMemo, "Memo 7");
    EXPECT_EQ(a.EventAddress, "Address 7");
    EXPECT_EQ(a.EventCity, "City 7");
    EXPECT_EQ(a.EventState, "State 7");
    EXPECT_EQ(a.BDate, chr::year_month_day(chr::year(2031), chr::month(5), chr::day(6)));
    EXPECT_EQ(a.EDate, chr::year_month_day(chr::year(2031), chr::month(5), chr::day(9)));
    EXPECT_EQ(a.CDate, chr::year_month_day(chr::year(2031), chr::month(5), chr::day(1)));
    EXPECT_TRUE(a.Schedule);
    EXPECT_FALSE(a.Tournament);
    EXPECT_TRUE(a.THeader);
    EXPECT_EQ(a.TPID, 11);
    EXPECT_EQ(a.TEvent, 12);
    EXPECT_TRUE(a.isProduct);
    EXPECT_FALSE(a.Broadcast);
    EXPECT_TRUE(a.AllowJoin);
    EXPECT_FALSE(a.FieldStream);
    EXPECT_TRUE(a.Archived);
    EXPECT_FALSE(a.EFunction);
    EXPECT_TRUE(a.TakeRegs);
    EXPECT_FALSE(a.Drags);
    EXPECT_TRUE(a.Draws);
    EXPECT_FALSE(a.Standings);
    EXPECT_TRUE(a.Results);
    EXPECT_FALSE(a.Timed);
    EXPECT_TRUE(a.Games);
    EXPECT_FALSE(a.Judged);
    EXPECT_TRUE(a.PayWatch);
    EXPECT_TRUE(a.PayAll);
    EXPECT_EQ(a.PayAllAmt, Currency::Parse("12.5000"));
    EXPECT_EQ(a.PayAllAmt.ToString(), "12.5000");
    EXPECT_FALSE(a.PayDaily);
    EXPECT_EQ(a.PayDailyAmt, Currency::Parse("3.25"));
    EXPECT_TRUE(a.PayDown);
    EXPECT_EQ(a.PayDownAmt, Currency::FromUnits(1));
    EXPECT_EQ(a.PWText, "Watch text 7");
    EXPECT_EQ(a.Arena, "Arena 7");
    EXPECT_EQ(a.Approved, "Approved 7");
    EXPECT_EQ(a.Contact, "Contact 7");
    EXPECT_EQ(a.Dress, "Dress 7");
    EXPECT_EQ(a.Eligibility, "Eligibility 7");
    EXPECT_EQ(a.MemberDues, "Dues 7");
    EXPECT_EQ(a.Rules, "Rules 7");
    EXPECT_EQ(a.WebSite, "Web 7");
    EXPECT_FALSE(a.Live);

    // Producer 3 and its block 3 came along; the event row stays open for the screens.
    EXPECT_EQ(a.ProducerIDLoaded, 3);
    EXPECT_EQ(a.Block, 3);
    EXPECT_EQ(a.BlockLoaded, 3);
    EXPECT_EQ(a.Media_Port, 1937);
    ASSERT_TRUE(DoruMod->wEvent.Active());
    EXPECT_EQ(DoruMod->wEvent.RecordCount(), 1);
    EXPECT_EQ(DoruMod->wEvent.FieldByName("EName").AsString(), "Name 7");
    EXPECT_TRUE(DoruMod->wProducers.Active());
}

TEST_F(EventLoading, AKeyWithoutExactlyOneRowChangesNothingAndLoadsNoProducer) {
    struct Case {
        int producer;
        std::string association;
        int event;
    };
    const Case cases[] = {
        {1, "TBRA", 99},  // no such event
        {1, "tbra", 1},   // the association is compared exactly
        {2, "TBRA", 1},   // producer 2 holds no TBRA events
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.association + " " + std::to_string(c.event));
        AppObj->EName = "before";
        AppObj->Live = true;
        AppObj->ProducerIDLoaded = 0;
        log->Clear();
        EXPECT_FALSE(SelectEvent(c.producer, c.association, c.event));
        EXPECT_EQ(AppObj->EName, "before");
        EXPECT_TRUE(AppObj->Live);
        EXPECT_EQ(AppObj->ProducerID, c.producer);
        EXPECT_EQ(AppObj->Association, c.association);
        EXPECT_EQ(AppObj->ProducerIDLoaded, 0);
        EXPECT_EQ(log->Total(), 1);
        EXPECT_TRUE(DoruMod->wEvent.Active());
        EXPECT_EQ(DoruMod->wEvent.RecordCount(), 0);
    }
}

TEST_F(EventLoading, TwoEventsOfOneProducerCostOneProducerAndOneBlockQuery) {
    ASSERT_TRUE(SelectEvent(1, "TBRA", 1));
    ASSERT_TRUE(SelectEvent(1, "TBRA", 2));
    EXPECT_EQ(log->Count("from wEvents"), 2);
    EXPECT_EQ(log->Count("from wProducers"), 1);
    EXPECT_EQ(log->Count("from wBlocks"), 1);
    EXPECT_EQ(log->Total(), 4);
    EXPECT_EQ(AppObj->EName, "Summer Barrel Futurity");
    EXPECT_EQ(AppObj->Media_Port, 1935);
}

TEST_F(EventLoading, AfterBlockOneTheCachedProducerBringsBackItsOwnBlock) {
    ASSERT_TRUE(SelectEvent(2, "PYSL", 1));
    EXPECT_EQ(AppObj->Media_Port, 1936);
    AppObj->GetBlock(1);  // the Update command's block
    EXPECT_EQ(AppObj->Media_Port, 1935);
    EXPECT_EQ(AppObj->FTP_UpdatesDir, "/updates");
    log->Clear();

    ASSERT_TRUE(SelectEvent(2, "PYSL", 4));
    EXPECT_EQ(log->Count("from wProducers"), 0);
    EXPECT_EQ(log->Count("from wBlocks"), 1);
    EXPECT_EQ(AppObj->BlockLoaded, 2);
    EXPECT_EQ(AppObj->Media_Host, "127.0.0.1");
    EXPECT_EQ(AppObj->Media_Port, 1936);
}

TEST_F(EventLoading, AMissingProducerIsCachedAndKeepsThePreviousBlockValues) {
    ASSERT_TRUE(SelectEvent(1, "TBRA", 1));
    fx->Execute(
        "insert into wEvents (ProducerID, Association, Event, EName) values (77, 'X', 1, "
        "'Orphan')");
    log->Clear();
    ASSERT_TRUE(SelectEvent(77, "X", 1));
    EXPECT_EQ(AppObj->ProducerIDLoaded, 77);  // set although no producer row exists
    EXPECT_EQ(AppObj->Block, 0);
    EXPECT_EQ(AppObj->BlockLoaded, 1);  // no block 0: nothing changes
    EXPECT_EQ(AppObj->Media_Port, 1935);
    EXPECT_EQ(log->Count("from wProducers"), 1);
    EXPECT_EQ(log->Count("from wBlocks"), 1);

    log->Clear();
    ASSERT_TRUE(SelectEvent(77, "X", 1));
    EXPECT_EQ(log->Count("from wProducers"), 0);
    EXPECT_EQ(log->Count("from wBlocks"), 1);  // block 0 never got cached, so it is asked again
}

TEST_F(EventLoading, ACachedBlockIsNotReadAgainEvenWhenItsRowChanged) {
    AppObj->GetBlock(2);
    fx->Execute("update wBlocks set Media_Port = 4000 where Block = 2");
    log->Clear();
    AppObj->GetBlock(2);
    EXPECT_EQ(log->Total(), 0);
    EXPECT_EQ(AppObj->Media_Port, 1936);
}

TEST_F(EventLoading, RightAfterStartProducerAndBlockZeroDoNothing) {
    AppObj->GetProducer(0);
    AppObj->GetBlock(0);
    EXPECT_EQ(log->Total(), 0);
}

TEST_F(EventLoading, AfterLogOffTheSameProducerIsLoadedAgain) {
    ASSERT_TRUE(SelectEvent(1, "TBRA", 1));
    AppObj->ProducerIDLoaded = -1;
    AppObj->BlockLoaded = -1;
    log->Clear();
    ASSERT_TRUE(SelectEvent(1, "TBRA", 1));
    EXPECT_EQ(log->Count("from wProducers"), 1);
    EXPECT_EQ(log->Count("from wBlocks"), 1);
    EXPECT_EQ(AppObj->ProducerIDLoaded, 1);
    EXPECT_EQ(AppObj->BlockLoaded, 1);
}

TEST_F(EventLoading, DefaultsAreReadOncePerRunAndAMissingCompanyIsAskedAgain) {
    AppObj->GetDefaults("tavrolan");
    AppObj->GetDefaults("tavrolan");
    EXPECT_EQ(log->Count("from wDefaults"), 1);
    EXPECT_EQ(AppObj->DefaultCompanyLoaded, "tavrolan");
    EXPECT_EQ(AppObj->CPayments, "CPayments");
    EXPECT_EQ(AppObj->BankFees, "BankFees");
    EXPECT_EQ(AppObj->Bill_Min, Currency::Parse("1.5"));
    EXPECT_EQ(AppObj->TSales, "TSales");

    log->Clear();
    AppObj->GetDefaults("nobody");
    AppObj->GetDefaults("nobody");
    EXPECT_EQ(log->Count("from wDefaults"), 2);
    EXPECT_EQ(AppObj->DefaultCompanyLoaded, "tavrolan");
    EXPECT_EQ(AppObj->CPayments, "CPayments");
}

TEST_F(EventLoading, ViewingAnEventSetsTheTypeOfTheSearchProfile) {
    AppObj->Use_Category = true;
    AppObj->EType = "Barrel Racing";
    ASSERT_TRUE(SelectEvent(3, "HDS", 1));
    EXPECT_EQ(AppObj->EType, "Dressage");
}

}  // namespace
