#pragma once
// Every highlight marked in the current event's archives, whoever marked it and whatever its
// flags: one record panel per highlight, eight in view.

#include "client/screens/kit/ToolBarScreen.h"

#include <cstdint>
#include <string>

namespace platform::ui {
class TLayoutGrid;
}

class THighlightsFrm : public TToolBarScreen {
public:
    THighlightsFrm();

    static constexpr int kRowsInView = 8;
    static constexpr int kPanelHeight = 73;

    platform::ui::TLayoutGrid* wwLayoutGrid1 = nullptr;

    int32_t HighlightsProdID = 0;
    int32_t HighlightsEventID = 0;
    std::string HighlightsAssoc;
    int32_t HighlightsCustID = 0;

    void FormCreate() override;
    void FormShow() override;
    void wwLayoutGrid1Click();
    // Back to the event hub when its Highlights entry led here, else to the main screen.
    void BackBtnClick() override;
};

extern THighlightsFrm* HighlightsFrm;
