#pragma once
// The forms that belong to the application (those made by CreateForm): they live until the
// program ends and are destroyed then, newest first, after their save-state and destroy handlers.
// Each form may come with the global that holds it; the global is cleared when the form goes,
// however it goes.

#include <functional>

namespace platform::ui {

class Form;

class FormRegistry {
public:
    // clearGlobal: sets the form's global to null; it runs only while the global still holds
    // this form.
    static void Adopt(Form* form, std::function<void()> clearGlobal = {});
    // Adopts a form held in a global ("TDataMod* DataMod").
    template <class T>
    static void AdoptGlobal(T*& global) {
        T* form = global;
        Adopt(form, [&global, form] {
            if (global == form) global = nullptr;
        });
    }
    static void Forget(Form* form);  // a form that goes earlier (its destructor calls this)
    static bool Owns(const Form* form);
    static void RunCreate(Form& form);  // FormCreate, guarded
    static void DestroyAll();
};

}  // namespace platform::ui
