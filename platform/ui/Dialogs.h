#pragma once
// Every message box and confirmation of the programs goes through this service. The program
// shows QMessageBox; tests install a recorder so that nothing waits for a user.

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// Numbered like the original framework's modal results, so stored or compared numbers still hold.
enum class DialogButton {
    None = 0,
    OK = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    Close = 8
};
using DialogButtons = std::vector<DialogButton>;  // in the order they are offered

enum class DialogType { Warning, Error, Information, Confirmation, Custom };

struct DialogRequest {
    std::string caption;
    std::string text;
    DialogType type = DialogType::Custom;
    DialogButtons buttons{DialogButton::OK};
    // The program is ending: the box closes at once without waiting and answers None.
    bool closeAtOnce = false;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows the box modally and returns the chosen button (None when closed without a choice).
    virtual DialogButton Show(const DialogRequest& request) = 0;
};

class DialogRecorder;

// A message holds at most this many characters: a longer one (a name of any length from a server
// or the database) is cut there and ends in "...", so the box and its buttons fit on the screen.
inline constexpr int kMaxMessageLength = 1000;
std::string BoundedMessageText(const std::string& text);

namespace Dialogs {

// Caption: the application title; one OK button.
void ShowMessage(const std::string& text);
// Caption from the type ("Warning", "Error", "Information", "Confirm"; the title for Custom).
DialogButton MessageDlg(const std::string& text, DialogType type, const DialogButtons& buttons);
DialogButton MessageBox(const std::string& caption, const std::string& text,
                        const DialogButtons& buttons = {DialogButton::OK});

// The boxes stand in front of every other program's windows (the window system keeps them above),
// for a program that runs on its own while the user may be at another one (the updater). Off by
// default: a box is then in front of the program's own windows only.
void KeepBoxesInFront(bool inFront);
// Every box goes through here; called from a worker thread it runs on the user-interface thread.
DialogButton Show(DialogRequest request);

// Replaces the service in use and returns the previous one (nullptr stands for QMessageBox).
DialogService* InstallService(DialogService* service);

// Installs a recorder that stays in use until it is destroyed; see DialogRecorder.h.
std::unique_ptr<DialogRecorder> InstallRecorder();

}  // namespace Dialogs

}  // namespace platform::ui
