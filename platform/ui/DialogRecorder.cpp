/*
 * Takes the place of real message boxes: each request is recorded and answered at once, from the
 * scripted answers in order or, when none are left, by a default chosen from its buttons.
 * Destruction puts the previous dialog service back.
 */
#include "platform/ui/DialogRecorder.h"

#include <algorithm>

namespace platform::ui {

namespace {

bool Offers(const DialogButtons& buttons, DialogButton button) {
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// Prefers OK, then Yes, then the first button: No and Cancel give No, and an empty list gives OK.
DialogButton DefaultAnswer(const DialogButtons& buttons) {
    if (buttons.empty() || Offers(buttons, DialogButton::OK)) return DialogButton::OK;
    if (Offers(buttons, DialogButton::Yes)) return DialogButton::Yes;
    return buttons.front();
}

}  // namespace

DialogRecorder::~DialogRecorder() {
    Dialogs::InstallService(previous_);
}

void DialogRecorder::Script(const DialogButtons& answers) {
    script_.insert(script_.end(), answers.begin(), answers.end());
}

std::vector<std::string> DialogRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const auto& d : dialogs_) texts.push_back(d.text);
    return texts;
}

std::string DialogRecorder::LastText() const {
    return dialogs_.empty() ? std::string() : dialogs_.back().text;
}

void DialogRecorder::Clear() {
    dialogs_.clear();
    script_.clear();
}

DialogButton DialogRecorder::Show(const DialogRequest& request) {
    RecordedDialog shown{request.caption, request.text,       request.type,
                         request.buttons, DialogButton::None, request.closeAtOnce};
    // A closeAtOnce request uses up no scripted answer and returns None.
    if (!request.closeAtOnce) {
        if (script_.empty()) {
            shown.answer = DefaultAnswer(request.buttons);
        } else {
            shown.answer = script_.front();
            script_.pop_front();
        }
    }
    // Recorded before OnShow runs, so boxes shown from there follow this one in the list.
    dialogs_.push_back(shown);
    if (OnShow) OnShow(RecordedDialog(shown));  // a copy: OnShow may show further boxes
    return shown.answer;
}

}  // namespace platform::ui
