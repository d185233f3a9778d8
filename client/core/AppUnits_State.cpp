// TAppObj: the saved-state record of the previous run.
#include "client/core/AppUnits.h"

#include "client/core/SavedState.h"

std::vector<uint8_t> TAppObj::SaveState() const {
    return EncodeSavedState(
        {App, MachineName, LoggedIn, CustID, Invoice, Path, CurrentScreen, Producer});
}

bool TAppObj::ReadState(const std::vector<uint8_t>& bytes) {
    // Parsed completely first: a damaged record leaves every field as it was.
    const std::optional<SavedStateRecord> record = DecodeSavedState(bytes);
    if (!record) return false;
    App = record->App;
    MachineName = record->MachineName;
    LoggedIn = record->LoggedIn;
    CustID = record->CustID;
    Invoice = record->Invoice;
    Path = record->Path;
    CurrentScreen = record->CurrentScreen;
    Producer = record->Producer;
    return true;
}
