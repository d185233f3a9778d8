/*
 * Builds the editor for one row of wChildren from edits bound to its columns. The base class
 * receives the list screen to go with it, the delete action and the prompts, and supplies the
 * panel and form layout.
 */
#include "client/screens/account/ChildFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/RecordColumns.h"
#include "client/core/ScreenNames.h"
#include "platform/ui/BoundControls.h"

#include <QFormLayout>
#include <QLabel>

TChildFrm* ChildFrm = nullptr;

namespace rc = record_columns;

TChildFrm::TChildFrm()
    : TRecordEditorScreen(
          "Child", DoruMod->wChildren, screen_names::kChildrenFrm,
          [](int32_t rec) { AppObj->DeleteChild(rec); },
          {"RNAME", "Enter the family member's name.", "Delete this family member?"}) {
    Edit1 = new platform::ui::TBoundEdit(Panel1, "Edit1", DoruMod->wChildren, "RNAME");
    Edit1->SetMaxLength(rc::kRName);
    Edit1->setMinimumHeight(style::kEditHeight);
    Fields()->addRow("Name", Edit1);
    // The club and team edits are bound like the name but get no form row, so hiding them leaves
    // neither a caption nor a gap.
    ClubEdit = new platform::ui::TBoundEdit(Panel1, "ClubEdit", DoruMod->wChildren, "CLUBNAME");
    ClubEdit->SetMaxLength(rc::kClubName);
    ClubEdit->hide();
    TeamEdit = new platform::ui::TBoundEdit(Panel1, "TeamEdit", DoruMod->wChildren, "TEAMNAME");
    TeamEdit->SetMaxLength(rc::kTeamName);
    TeamEdit->hide();
}

void TChildFrm::FormCreate() {
    AppObj->ReportElapsedTime("TChildFrm.FormCreate Begin");
}
