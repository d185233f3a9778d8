#pragma once
// Editor of one animal: its list order (digits only), name and "Go Right".

#include "client/screens/kit/RecordEditorScreen.h"

namespace platform::ui {
class TBoundCheckBox;
class TBoundEdit;
}  // namespace platform::ui

class TAnimalFrm : public TRecordEditorScreen {
public:
    TAnimalFrm();

    platform::ui::TBoundEdit* Edit2 = nullptr;  // "Order"
    platform::ui::TBoundEdit* Edit1 = nullptr;  // "Name"
    platform::ui::TBoundCheckBox* CheckBox1 = nullptr;

protected:
    void FormCreate() override;
};

extern TAnimalFrm* AnimalFrm;
