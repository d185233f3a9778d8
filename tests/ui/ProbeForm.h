#pragma once
// A form that counts its handler calls; each handler can also run a test's action.

#include "platform/ui/Form.h"

#include <functional>
#include <utility>
#include <vector>

namespace uitest {

class ProbeForm : public platform::ui::Form {
public:
    int creates = 0;
    int shows = 0;
    int hides = 0;
    int closes = 0;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keyUps;

    std::function<void()> onShow;
    std::function<void()> onClose;
    std::function<void(int)> onKeyUp;

    void FormCreate() override { ++creates; }
    void FormShow() override {
        ++shows;
        if (onShow) onShow();
    }
    void FormHide() override { ++hides; }
    void FormClose() override {
        ++closes;
        if (onClose) onClose();
    }
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers) override {
        keyUps.emplace_back(key, modifiers);
        if (onKeyUp) onKeyUp(key);
    }
};

}  // namespace uitest
