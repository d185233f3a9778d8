#include "platform/ui/FormRegistry.h"

#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

std::vector<Form*>& Adopted() {
    static std::vector<Form*> forms;  // in creation order; user-interface thread only
    return forms;
}

} // namespace

void FormRegistry::Adopt(Form* form) {
    Adopted().push_back(form);
}

void FormRegistry::Forget(Form* form) {
    auto& forms = Adopted();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

bool FormRegistry::Owns(const Form* form) {
    const auto& forms = Adopted();
    return std::find(forms.begin(), forms.end(), form) != forms.end();
}

void FormRegistry::RunCreate(Form& form) {
    Guard([&] { form.FormCreate(); });
}

void FormRegistry::DestroyAll() {
    auto& forms = Adopted();
    while (!forms.empty()) {
        Form* form = forms.back();
        forms.pop_back();
        Guard([&] { form->FormSaveState(); });
        Guard([&] { form->FormDestroy(); });
        delete form;
    }
}

} // namespace platform::ui
