#pragma once
// Editor of one family member: the name (club and team are kept with the row but not shown).

#include "client/screens/kit/RecordEditorScreen.h"

namespace platform::ui {
class TBoundEdit;
}

class TChildFrm : public TRecordEditorScreen {
public:
    TChildFrm();

    platform::ui::TBoundEdit* Edit1 = nullptr;  // "Name"
    platform::ui::TBoundEdit* ClubEdit = nullptr;
    platform::ui::TBoundEdit* TeamEdit = nullptr;

protected:
    void FormCreate() override;
};

extern TChildFrm* ChildFrm;
