#pragma once
// What both invoice screens share: the event they show, the header band with its date, number,
// balance, status label and three buttons (which the invoice services set), and the journal grid
// in its open-line or paid layout.

#include "client/core/InvoiceScreens.h"
#include "client/core/ScreenArrival.h"
#include "client/screens/kit/ToolBarScreen.h"
#include "platform/ui/DataLink.h"

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class TDbGrid;
}

class TInvoiceScreenForm : public TToolBarScreen, public IInvoiceScreen, public TakesArrival {
public:
    TInvoiceScreenForm();
    ~TInvoiceScreenForm() override;

    // The event whose invoice or open lines are shown, set by the screen that opens this one.
    int Event = 0;
    int ProducerID = 0;
    std::string Association;
    void Arrive(const ScreenArrival& arrival) override;

    QLineEdit* ENameFld = nullptr;  // holds the event name, never shown
    QLineEdit* DateFld = nullptr;
    QLineEdit* InvoiceFld = nullptr;
    QLineEdit* BalanceFld = nullptr;
    QLabel* Status = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* PayBtn = nullptr;
    QPushButton* DelInvoiceBtn = nullptr;
    platform::ui::TDbGrid* wJournalGrid = nullptr;

    void SetStatus(const std::string& text) override;
    void SetPayVisible(bool visible) override;
    void SetAddVisible(bool visible) override;
    void SetDeleteVisible(bool visible) override;

    void AddBtnClick();
    void PayBtnClick();
    virtual void DelInvoiceBtnClick();
    void DelButtonClick(int recNo);  // the "X" of that row
    void BackBtnClick() override;

    // The animal column follows the event's flag; an event without a row leaves it as it is.
    void SetHorsesOn(int ProducerID_, const std::string& Association_, int Event_);
    // "Delete" shown, "DRAW" and "LOC" hidden, the animal, quantity and carry editable; the
    // paid layout the other way round.
    void ApplyOpenLineLayout();
    void ApplyPaidLayout();

protected:
    // The registry name of this screen, for the screens that return to it.
    virtual const char* ScreenName() const = 0;
    // Reads the lines and their totals again (after a charge changed).
    virtual void ReloadLines() = 0;
    void FormHide() override;

private:
    void ApplyLayout(bool paid);
    void CopyEventToApp() const;
    void PostPendingEdit();
    void TakeOpenCell();

    platform::db::DataListenerHandle journalEdits_;
    bool quantityEdited_ = false;  // the pending edit changed a quantity
};
