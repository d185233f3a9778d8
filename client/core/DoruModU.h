#pragma once
// The client's data module: the one connection to the service database, the shared datasets
// that services and screens re-program, the reachability check and reconnection, and the
// start-up step. A hidden form that is never left visible.

#include "client/core/RoundChangeMark.h"
#include "common/InstallSettings.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

#include <cstdint>
#include <string>
#include <vector>

class TDoruMod : public platform::ui::Form {
public:
    // Loading the stored form: the connection is stored as connected, so it opens here, before
    // any reachability check. Throws when it cannot be opened.
    explicit TDoruMod(const InstallSettings& settings);
    ~TDoruMod() override;

    platform::db::Connection Corvella;
    bool CVConnected = false;
    std::string DBPort;
    bool DBConnected = false;

    platform::ui::Timer Timer1;

    platform::db::Dataset wNames{Corvella, "wNames"};
    platform::db::Dataset wEvents{Corvella, "wEvents"};
    platform::db::Dataset wEvent{Corvella, "wEvent"};
    platform::db::Dataset wProducers{Corvella, "wProducers"};
    platform::db::Dataset wFavorites{Corvella, "wFavorites"};
    platform::db::Dataset wInvoices{Corvella, "wInvoices"};
    platform::db::Dataset wJournal{Corvella, "wJournal"};
    platform::db::Dataset wChildren{Corvella, "wChildren"};
    platform::db::Dataset wAnimals{Corvella, "wAnimals"};
    platform::db::Dataset wStreams{Corvella, "wStreams"};
    platform::db::Dataset wMembers{Corvella, "wMembers"};
    platform::db::Dataset wAssociations{Corvella, "wAssociations"};
    platform::db::Dataset wInvoice{Corvella, "wInvoice"};
    platform::db::Dataset wMyEvents{Corvella, "wMyEvents"};
    platform::db::Dataset wMyEvent{Corvella, "wMyEvent"};
    platform::db::Dataset GamesStandings{Corvella, "GamesStandings"};
    platform::db::Dataset JudgedStandings{Corvella, "JudgedStandings"};
    // The round and change count each standings dataset was last opened on.
    RoundChangeMark GamesStandingsMark;
    RoundChangeMark JudgedStandingsMark;
    platform::db::Dataset wLiveStreamComments{Corvella, "wLiveStreamComments"};
    platform::db::Dataset wVODComments{Corvella, "wVODComments"};
    platform::db::Dataset VideoBookmarks{Corvella, "VideoBookmarks"};
    platform::db::Dataset wSchedule{Corvella, "wSchedule"};
    platform::db::Dataset wTeams{Corvella, "wTeams"};
    platform::db::Dataset wRosters{Corvella, "wRosters"};
    platform::db::Dataset wUnpaidInvoices{Corvella, "wUnpaidInvoices"};

    // Reachability check, (re)connection and the company defaults; sets and returns CVConnected.
    bool InitCV();
    // TCP echo to the service's server; a network failure says so in a modal box.
    bool EchoServer();

    // The connection's error and connection-lost events: one behaviour.
    void CorvellaError(const platform::db::DbError& error);
    void CorvellaLost();

    void wChildrenAfterInsert(platform::db::Dataset& DataSet);
    void wAnimalsAfterInsert(platform::db::Dataset& DataSet);
    void wMembersAfterInsert(platform::db::Dataset& DataSet);
    void wTeamsAfterInsert(platform::db::Dataset& DataSet);
    void wRostersAfterInsert(platform::db::Dataset& DataSet);
    void wMyEventAfterInsert(platform::db::Dataset& DataSet);
    void wMyEventsAfterInsert(platform::db::Dataset& DataSet);
    void wInvoicesAfterScroll(platform::db::Dataset& DataSet);

    void Timer1Timer();
    // At the end of the program: writes the saved-state record of the current AppObj into the
    // save-state stream, which is then stored for the next run.
    void FormSaveState() override;
    // Frees AppObj at the end of the program.
    void FormDestroy() override;

    // The data module's save-state stream: the record of the previous run until FormSaveState.
    std::vector<uint8_t> SaveStateStream;
    bool SaveStateLoaded = false;

    const InstallSettings& Settings() const { return settings_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

private:
    void Reconnect();
    void WireDatasets();
    void FillMyEventKey();
    const std::vector<uint8_t>& SaveStateStreamForReading();

    InstallSettings settings_;
    bool reconnecting_ = false;
};

extern TDoruMod* DoruMod;
