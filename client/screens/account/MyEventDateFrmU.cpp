#include "client/screens/account/MyEventDateFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Widgets.h"
#include "platform/os/Clock.h"
#include "platform/ui/BoundControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>

TMyEventDateFrm* MyEventDateFrm = nullptr;

using namespace platform::ui;

namespace {

// The local time of day now, to the minute the controls show.
platform::db::TimeOfDay LocalTimeNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(platform::os::Now());
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::duration_cast<platform::db::TimeOfDay>(std::chrono::hours(local.tm_hour) +
                                                               std::chrono::minutes(local.tm_min));
}

}  // namespace

TMyEventDateFrm::TMyEventDateFrm() : TToolBarScreen("My Event Dates") {
    platform::db::Dataset& row = DoruMod->wMyEvent;
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    auto* fields = new QWidget(body);
    fields->setMaximumWidth(360);
    auto* form = new QFormLayout(fields);
    BDate = new TBoundDateEdit(fields, "BDate", row, "BDATE");
    BTime = new TBoundTimeEdit(fields, "BTime", row, "BTIME");
    EndDate = new TBoundDateEdit(fields, "EndDate", row, "EDATE");
    EndTime = new TBoundTimeEdit(fields, "EndTime", row, "ETIME");
    form->addRow("Begin Date", BDate);
    form->addRow("Begin Time", BTime);
    form->addRow("End Date", EndDate);
    form->addRow("End Time", EndTime);
    column->addWidget(fields, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* bottom = new QWidget(body);
    bottom->setObjectName("BottomPanel");
    auto* buttons = new QHBoxLayout(bottom);
    SaveButton = MakeButton(bottom, "SaveButton", "Save", style::kEditHeight);
    CancelButton = MakeButton(bottom, "CancelButton", "Cancel", style::kEditHeight);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    column->addWidget(bottom);
    OnClick(SaveButton, [this] { SaveButtonClick(); });
    OnClick(CancelButton, [this] { CancelButtonClick(); });
    SetBody(body);
}

// A new event starts today, now; once per visit while it is still being inserted. What the row
// held before is kept for Cancel and Back.
void TMyEventDateFrm::FormShow() {
    platform::db::Dataset& row = DoruMod->wMyEvent;
    shownWith_.clear();
    if (row.Active() && !row.IsEmpty())
        for (const char* field : kDateFields)
            shownWith_.push_back(row.FieldByName(field).AsValue());
    if (row.Active() && row.State() == platform::db::DatasetState::Insert && !bDatesInitialized) {
        const platform::db::Date today = platform::os::Today();
        const platform::db::TimeOfDay now = LocalTimeNow();
        row.FieldByName("BDATE").SetDate(today);
        row.FieldByName("EDATE").SetDate(today);
        row.FieldByName("BTIME").SetValue(now);
        row.FieldByName("ETIME").SetValue(now);
        bDatesInitialized = true;
    }
}

// The dates stay in the row for the editor's Save, which stores the event; nothing is stored here.
void TMyEventDateFrm::SaveButtonClick() {
    AppObj->TakeMyEventDates();  // a refusal stops here with its message
    shownWith_.clear();
    HandOff(*this, screen_names::kMyEventFrm);
    bDatesInitialized = false;
}

// The bound controls wrote into the row as they changed: what it held before is put back.
void TMyEventDateFrm::CancelButtonClick() {
    RestoreDates();
    HandOff(*this, screen_names::kMyEventFrm);
    bDatesInitialized = false;
}

void TMyEventDateFrm::RestoreDates() {
    platform::db::Dataset& row = DoruMod->wMyEvent;
    const bool editing = row.State() == platform::db::DatasetState::Edit ||
                         row.State() == platform::db::DatasetState::Insert;
    if (editing && shownWith_.size() == std::size(kDateFields)) {
        // Written also when equal: a control changed but not yet written shows the row again.
        for (size_t i = 0; i < shownWith_.size(); ++i)
            row.FieldByName(kDateFields[i]).SetValue(shownWith_[i]);
    }
    shownWith_.clear();
}

void TMyEventDateFrm::BackBtnClick() {
    CancelButtonClick();
}
