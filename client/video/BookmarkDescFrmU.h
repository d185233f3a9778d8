#pragma once
// The highlight-description dialog: the archive screen shows it modally to name the highlight
// being marked, and stores the highlight under the description when Save ended it.

#include "client/screens/kit/ForgetsTyping.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <string>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

class TBookmarkDescFrm : public platform::ui::Form, public TForgetsTyping {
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
    // Hides with OK.
    void SaveButtonClick();
    void CancelButtonClick();

    // Shows the dialog application-modal and returns once it is hidden: OK after Save, Cancel
    // after Cancel, None when its window was closed.
    platform::ui::DialogButton ShowModal();
    platform::ui::DialogButton ModalResult = platform::ui::DialogButton::None;
    // The text typed; kept for the next showing (of the same account).
    std::string Description() const;

protected:
    // The next account starts from the designed text.
    void ForgetAccount() override;

private:
    QEventLoop* loop_ = nullptr;
};

extern TBookmarkDescFrm* BookmarkDescFrm;
