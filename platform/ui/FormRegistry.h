#pragma once
// The forms that belong to the application (those made by CreateForm): they live until the
// program ends and are destroyed then, newest first, after their save-state and destroy handlers.

namespace platform::ui {

class Form;

class FormRegistry {
public:
    static void Adopt(Form* form);
    static void Forget(Form* form);  // a form that goes earlier (its destructor calls this)
    static bool Owns(const Form* form);
    static void RunCreate(Form& form);  // FormCreate, guarded
    static void DestroyAll();
};

} // namespace platform::ui
