#pragma once
// Registration for the current event: a contestant (the account holder or a family member), an
// animal when the event names them, the classes and rounds ticked in a tree, a comment, the
// event's waiver when it has one; the submit writes the entry as open lines and shows them.

#include "client/core/ScreenArrival.h"
#include "client/screens/kit/ToolBarScreen.h"

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct RegistrationEntry;

class TRegistrationFrm : public THubScreen, public TakesArrival {
public:
    TRegistrationFrm();
    ~TRegistrationFrm() override;

    QLabel* ENameFld = nullptr;
    QFrame* WaiverPanel = nullptr;
    QCheckBox* WaiverCheckBox = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* CDate = nullptr;
    QWidget* RegistrationLayout = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* NamesCombo = nullptr;
    QPushButton* AddNameBtn = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* AnimalsCombo = nullptr;
    QPushButton* AddCritterBtn = nullptr;
    QTreeWidget* ClassesView = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* CommentEdit = nullptr;
    QWidget* BottomLayout = nullptr;
    QPushButton* SubmitBtn = nullptr;

    // The key of the event whose classes the tree holds.
    int LastLoadedProducerID = 0;
    std::string LastLoadedAssociation;
    int LastLoadedEvent = 0;

    void ShowClasses();
    bool CheckRace();
    bool RegisterEvent();

    void NamesComboEnter();
    void AnimalsComboEnter();
    void AddNameBtnClick();
    void AddCritterBtnClick();
    void Label1Click();
    void WaiverCheckBoxChange();
    void ClassesViewChangeCheck(QTreeWidgetItem* item);
    void ClassItemClick(QTreeWidgetItem* item);
    void SubmitBtnClick();

    // Unticks every class (the invoice screens' Add to Invoice).
    void UntickClasses();
    void Arrive(const ScreenArrival& arrival) override;

protected:
    void FormShow() override;
    // The names, animals and ticks were the account's; the tree is built afresh.
    void ForgetAccount() override;

private:
    QWidget* BuildBody();
    void WireHandlers();
    void ShowRegistrationState();
    void TurnOnCheckBoxes();
    RegistrationEntry TickedEntry() const;
    void ForgetLoadedEvent();
};

extern TRegistrationFrm* RegistrationFrm;
