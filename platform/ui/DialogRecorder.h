#pragma once
// Stand-in for the message boxes under test: records every box and answers from a script.

#include "platform/ui/Dialogs.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

struct RecordedDialog {
    std::string caption;
    std::string text;
    DialogType type = DialogType::Custom;
    DialogButtons buttons;
    DialogButton answer = DialogButton::None;
    bool closedAtOnce = false;  // asked for after the program's end was requested
};

class DialogRecorder : public DialogService {
public:
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;
    ~DialogRecorder() override;  // puts back the service that was in use before

    // Answers for the next boxes, in order; once used up, each box gets the default answer:
    // OK when offered, else Yes, else the first button.
    void Script(const DialogButtons& answers);

    const std::vector<RecordedDialog>& Shown() const { return dialogs_; }
    std::vector<std::string> Texts() const;
    std::string LastText() const;  // empty when nothing was shown
    void Clear();

    // Runs while a box is "open", before it answers (for looking at the screens meanwhile).
    std::function<void(const RecordedDialog&)> OnShow;

    DialogButton Show(const DialogRequest& request) override;

private:
    friend std::unique_ptr<DialogRecorder> Dialogs::InstallRecorder();
    DialogRecorder() = default;

    DialogService* previous_ = nullptr;
    std::deque<DialogButton> script_;
    std::vector<RecordedDialog> dialogs_;
};

}  // namespace platform::ui
