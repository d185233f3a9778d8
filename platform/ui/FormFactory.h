#pragma once
// One instance per screen class, held in a global named like the class without its T
// ("TLogonFrm* LogonFrm"), created on first use and kept until the program ends.

#include "platform/ui/Form.h"
#include "platform/ui/FormRegistry.h"

#include <memory>
#include <type_traits>

namespace platform::ui {

// Creates the instance with no owner when it is null and runs its FormCreate (guarded); returns
// the existing instance otherwise. The instance is set before FormCreate runs, so the handler may
// reach its own global. A constructor that throws leaves the instance null and the exception goes
// on to the caller. The application destroys the form when it ends (do not delete it yourself),
// and the global becomes null again when its form goes.
template <class T>
T* CreateForm(T*& instance) {
    static_assert(std::is_base_of_v<Form, T>, "CreateForm makes forms");
    if (!instance) {
        auto form = std::make_unique<T>();
        instance = form.release();
        FormRegistry::AdoptGlobal(instance);
        FormRegistry::RunCreate(*instance);
    }
    return instance;
}

}  // namespace platform::ui
