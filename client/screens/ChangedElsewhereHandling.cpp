/*
 * Installs an exception hook that shows the user a message for errors ChangedElsewhereWords has
 * words for, then reloads the full-window forms on show.
 */
#include "client/screens/ChangedElsewhereHandling.h"

#include "client/core/ChangedElsewhere.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QPointer>
#include <vector>

namespace {

bool ShowChangedElsewhere(std::exception_ptr error) {
    const std::string words = ChangedElsewhereWords(error);
    // No words means the error is of another kind, and false reports it as not handled here.
    if (words.empty()) return false;
    platform::ui::Dialogs::ShowMessage(words);
    // Taken first: a reload may hand over to a screen that then shows itself fresh already.
    std::vector<QPointer<platform::ui::Form>> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<platform::ui::Form*>(window);
        if (form && form->Visible() && form->FullWindow()) shown.emplace_back(form);
    }
    for (const QPointer<platform::ui::Form>& form : shown) {
        // A QPointer turns null if an earlier reload destroyed its form, and an earlier reload may
        // also have hidden it, so both are checked again.
        if (form && form->Visible()) platform::ui::Guard([&] { form->Reload(); });
    }
    return true;
}

}  // namespace

void InstallChangedElsewhereHandling() {
    platform::ui::SetExceptionHook(ShowChangedElsewhere);
}
