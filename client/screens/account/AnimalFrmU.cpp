/*
 * Builds the editor for one row of wAnimals. Its controls are bound to the dataset by column name,
 * so no code here copies values between row and screen. The base class receives the dataset, the
 * list screen's name, the delete action and the prompts, and supplies the panel and form layout
 * that the controls go into.
 */
#include "client/screens/account/AnimalFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/RecordColumns.h"
#include "client/core/ScreenNames.h"
#include "platform/ui/BoundControls.h"

#include <QFormLayout>

TAnimalFrm* AnimalFrm = nullptr;

namespace rc = record_columns;

TAnimalFrm::TAnimalFrm()
    : TRecordEditorScreen("Animal", DoruMod->wAnimals, screen_names::kAnimalsFrm,
                          [](int32_t rec) { AppObj->DeleteAnimal(rec); },
                          {"HORSE", "Enter the animal's name.", "Delete this animal?"}) {
    Edit2 = new platform::ui::TBoundEdit(Panel1, "Edit2", DoruMod->wAnimals, "HORDER");
    Edit2->SetDigitsOnly(rc::kHorderDigits);
    Edit2->setMinimumHeight(style::kEditHeight);
    Fields()->addRow("Order", Edit2);
    Edit1 = new platform::ui::TBoundEdit(Panel1, "Edit1", DoruMod->wAnimals, "HORSE");
    Edit1->SetMaxLength(rc::kHorse);
    Edit1->setMinimumHeight(style::kEditHeight);
    Fields()->addRow("Name", Edit1);
    // The box carries its own caption, so its form row below gets an empty label.
    CheckBox1 = new platform::ui::TBoundCheckBox(Panel1, "CheckBox1", DoruMod->wAnimals, "GORIGHT",
                                                 "Go Right");
    Fields()->addRow("", CheckBox1);
}

void TAnimalFrm::FormCreate() {
    AppObj->ReportElapsedTime("TAnimalFrm.FormCreate Begin");
}
