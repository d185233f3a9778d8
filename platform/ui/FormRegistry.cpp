/*
 * Keeps the application's forms in one list, each with the function that clears its global.
 * CreateForm adds to it, a form's destructor takes its entry out, and DestroyAll empties it from
 * the end.
 */
#include "platform/ui/FormRegistry.h"

#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

struct Adoption {
    Form* form;
    std::function<void()> clearGlobal;
};

std::vector<Adoption>& Adopted() {
    static std::vector<Adoption> forms;  // in creation order; user-interface thread only
    return forms;
}

std::vector<Adoption>::iterator Find(const Form* form) {
    auto& forms = Adopted();
    return std::find_if(forms.begin(), forms.end(),
                        [form](const Adoption& a) { return a.form == form; });
}

}  // namespace

void FormRegistry::Adopt(Form* form, std::function<void()> clearGlobal) {
    Adopted().push_back({form, std::move(clearGlobal)});
}

// Does nothing for a form that was never adopted, so any form's destructor may call it. The
// function is moved out first because erase destroys the entry that holds it.
void FormRegistry::Forget(Form* form) {
    const auto found = Find(form);
    if (found == Adopted().end()) return;
    const std::function<void()> clearGlobal = std::move(found->clearGlobal);
    Adopted().erase(found);
    if (clearGlobal) clearGlobal();
}

bool FormRegistry::Owns(const Form* form) {
    return Find(form) != Adopted().end();
}

void FormRegistry::RunCreate(Form& form) {
    Guard([&] { form.FormCreate(); });
}

void FormRegistry::DestroyAll() {
    auto& forms = Adopted();
    // Reads the last entry afresh on each turn, since the handlers may add or remove forms.
    while (!forms.empty()) {
        Form* form = forms.back().form;
        Guard([&] { form->FormSaveState(); });
        Guard([&] { form->FormDestroy(); });
        delete form;  // its destructor forgets it and clears its global
        // An entry left behind would make the loop delete the same form twice.
        if (!forms.empty() && forms.back().form == form) Forget(form);
    }
}

}  // namespace platform::ui
