/*
 * Turns requests for message boxes into modal Qt boxes, or passes them to a service installed in
 * Qt's place. ShowMessage, MessageDlg and MessageBox only fill in a DialogRequest; they meet in
 * Dialogs::Show, which bounds the text, moves to the user-interface thread and picks the service
 * there. Buttons go to Qt and back through a single mapping. The in-front flag and the installed
 * service are plain globals without a lock, so they must be set on the thread that reads them.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/Synchronize.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace platform::ui {

namespace {

QMessageBox::StandardButton StandardButtonFor(DialogButton button) {
    switch (button) {
        case DialogButton::OK:
            return QMessageBox::Ok;
        case DialogButton::Cancel:
            return QMessageBox::Cancel;
        case DialogButton::Abort:
            return QMessageBox::Abort;
        case DialogButton::Retry:
            return QMessageBox::Retry;
        case DialogButton::Ignore:
            return QMessageBox::Ignore;
        case DialogButton::Yes:
            return QMessageBox::Yes;
        case DialogButton::No:
            return QMessageBox::No;
        case DialogButton::Close:
            return QMessageBox::Close;
        case DialogButton::None:
            break;
    }
    return QMessageBox::NoButton;
}

// Searches StandardButtonFor backwards, so the two directions cannot disagree: for
// QMessageBox::Retry the first three buttons fail and the fourth matches. A new DialogButton must
// be added to this list too, or clicking it would answer None.
DialogButton DialogButtonFor(QMessageBox::StandardButton button) {
    for (DialogButton b :
         {DialogButton::OK, DialogButton::Cancel, DialogButton::Abort, DialogButton::Retry,
          DialogButton::Ignore, DialogButton::Yes, DialogButton::No, DialogButton::Close}) {
        if (StandardButtonFor(b) == button) return b;
    }
    return DialogButton::None;
}

QMessageBox::Icon IconFor(DialogType type) {
    switch (type) {
        case DialogType::Warning:
            return QMessageBox::Warning;
        case DialogType::Error:
            return QMessageBox::Critical;
        case DialogType::Information:
            return QMessageBox::Information;
        case DialogType::Confirmation:
            return QMessageBox::Question;
        case DialogType::Custom:
            break;
    }
    return QMessageBox::NoIcon;
}

bool boxesInFront = false;  // user-interface thread only

class MessageBoxService : public DialogService {
public:
    DialogButton Show(const DialogRequest& request) override {
        // Returns before a box is built, so a program that is ending never waits here for a click.
        if (request.closeAtOnce) return DialogButton::None;
        QMessageBox box(IconFor(request.type), QString::fromStdString(request.caption),
                        QString::fromStdString(request.text), QMessageBox::NoButton);
        box.setWindowModality(Qt::ApplicationModal);
        // Messages carry names and texts from the database and the network: never markup.
        box.setTextFormat(Qt::PlainText);
        for (DialogButton b : request.buttons) {
            if (auto standard = StandardButtonFor(b); standard != QMessageBox::NoButton) {
                box.addButton(standard);
            }
        }
        // An empty list, or one that holds only None, adds nothing above; the box then offers OK
        // and can still be answered.
        if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok);
        // Must come before show(): changing window flags on a visible widget makes Qt hide it.
        if (boxesInFront) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Shown raised and asking for the focus: the window system may hold a new window back
        // behind the one the user was at.
        box.show();
        box.raise();
        box.activateWindow();
        // The box is visible already; exec() adds the wait, in a nested event loop that keeps
        // handling the program's other events.
        box.exec();
        // A box left through the end of the loop (the program's end) has no clicked button.
        auto* clicked = box.clickedButton();
        return clicked ? DialogButtonFor(box.standardButton(clicked)) : DialogButton::None;
    }
};

MessageBoxService& ProgramService() {
    static MessageBoxService service;
    return service;
}

DialogService* installed = nullptr;  // user-interface thread only

std::string ApplicationTitle() {
    return Application::Title();
}

std::string CaptionFor(DialogType type) {
    switch (type) {
        case DialogType::Warning:
            return "Warning";
        case DialogType::Error:
            return "Error";
        case DialogType::Information:
            return "Information";
        case DialogType::Confirmation:
            return "Confirm";
        case DialogType::Custom:
            break;
    }
    return ApplicationTitle();
}

}  // namespace

// Counts QString units after conversion, not the bytes of the UTF-8 text: 1000 accented letters
// pass unchanged although they take 2000 bytes. Of 1001 characters the first 1000 stay and "..."
// follows, so the result can be 1003 long.
std::string BoundedMessageText(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    if (whole.size() <= kMaxMessageLength) return text;
    return (whole.left(kMaxMessageLength) + QStringLiteral("...")).toStdString();
}

namespace Dialogs {

// The lambda works on this call's own request and answer by reference, so it must have finished
// before Synchronize returns.
DialogButton Show(DialogRequest request) {
    request.text = BoundedMessageText(request.text);
    DialogButton answer = DialogButton::None;
    Synchronize([&] {
        // Asked on the user-interface thread just before showing, so an end requested while a
        // worker's call was waiting still counts. A closeAtOnce set by the caller stays set.
        request.closeAtOnce = request.closeAtOnce || Application::Terminated();
        DialogService* service = installed ? installed : &ProgramService();
        answer = service->Show(request);
    });
    return answer;
}

void ShowMessage(const std::string& text) {
    Show({ApplicationTitle(), text, DialogType::Custom, {DialogButton::OK}});
}

DialogButton MessageDlg(const std::string& text, DialogType type, const DialogButtons& buttons) {
    return Show({CaptionFor(type), text, type, buttons});
}

DialogButton MessageBox(const std::string& caption, const std::string& text,
                        const DialogButtons& buttons) {
    return Show({caption, text, DialogType::Custom, buttons});
}

// Read when a box is built, so a change reaches the next box and not one already open.
void KeepBoxesInFront(bool inFront) {
    boxesInFront = inFront;
}

// Takes no ownership: the service must outlive its use here, and the caller keeps the returned
// pointer to put it back later.
DialogService* InstallService(DialogService* service) {
    return std::exchange(installed, service);
}

// The recorder's constructor is private and open to this friend only, so make_unique could not
// call it. Recorders nest like a stack: with A installed and then B, B remembers A as previous, so
// B has to go before A.
std::unique_ptr<DialogRecorder> InstallRecorder() {
    std::unique_ptr<DialogRecorder> recorder(new DialogRecorder());
    recorder->previous_ = InstallService(recorder.get());
    return recorder;
}

}  // namespace Dialogs

}  // namespace platform::ui
