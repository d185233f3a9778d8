#pragma once
// The highlight-description dialog: the archive screen shows it modally to name the highlight
// being marked; Save stores the highlight through the archive screen.

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

class TBookmarkDescFrm : public platform::ui::Form {
public:
    TBookmarkDescFrm();
    ~TBookmarkDescFrm() override;

    static constexpr int kDescriptionMaxLength = 100;  // VIDEONAME

    QLabel* Label1 = nullptr;
    QLineEdit* BookmarkDescriptionEdit = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void FormCreate() override;
    void FormHide() override;
    // Sets the archive screen's description, stores the highlight and hides with OK; when the
    // store fails the dialog stays shown.
    void SaveButtonClick();
    void CancelButtonClick();

    // Shows the dialog application-modal and returns once it is hidden: OK after Save, Cancel
    // after Cancel, None when its window was closed.
    platform::ui::DialogButton ShowModal();
    platform::ui::DialogButton ModalResult = platform::ui::DialogButton::None;

private:
    QEventLoop* loop_ = nullptr;
};

extern TBookmarkDescFrm* BookmarkDescFrm;
