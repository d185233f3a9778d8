#include "tests/support/client/CoreFixture.h"

#include "tests/support/LoopbackPort.h"

#include "platform/db/Dataset.h"
#include "platform/ui/FormRegistry.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace coretest {

int ClosedLoopbackPort() {
    return testsupport::UnusedLoopbackPort();
}

DataModuleFixture::DataModuleFixture(const std::string& suite, bool demo,
                                     const std::function<void(InstallSettings&)>& adjust)
    : db(testsupport::FreshDatabaseParams(suite, demo)),
      settings(SettingsFor(db)),
      dialogs(platform::ui::Dialogs::InstallRecorder()) {
    if (adjust) adjust(settings);
    DoruMod = new TDoruMod(settings);
    platform::ui::FormRegistry::AdoptGlobal(DoruMod);
    platform::ui::FormRegistry::RunCreate(*DoruMod);
}

DataModuleFixture::~DataModuleFixture() {
    if (DoruMod != nullptr) DoruMod->FormDestroy();
    delete DoruMod;  // its global goes with it
}

void DataModuleFixture::Execute(const std::string& sql) const {
    platform::db::Connection other(testsupport::OwnerParams(db));
    other.Open();
    other.ExecuteImmediate(sql);
}

int DataModuleFixture::CountRows(const std::string& sql) const {
    // What the database holds, also where the client's login may not read (the bank cheques).
    platform::db::Connection other(testsupport::OwnerParams(db));
    other.Open();
    platform::db::Dataset q(other);
    q.SetSQL(sql);
    q.Open();
    return q.RecordCount();
}

platform::db::Date DataModuleFixture::ServerToday() const {
    platform::db::Connection other(db);
    other.Open();
    platform::db::Dataset q(other);
    q.SetSQL("select CURRENT_DATE from RDB$DATABASE");
    q.Open();
    return q.FieldAt(0).AsDate();
}

}  // namespace coretest
