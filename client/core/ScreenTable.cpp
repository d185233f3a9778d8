/*
 * Keeps a map from screen name to the functions that open or find the screen. Registration fills
 * it, and the three queries go through one lookup but treat an unknown name differently: opening
 * throws, while the others answer null or false.
 */
#include "client/core/ScreenTable.h"

#include <map>
#include <stdexcept>

namespace {

std::map<std::string, ScreenEntry>& Table() {
    static std::map<std::string, ScreenEntry> table;  // user-interface thread only
    return table;
}

const ScreenEntry* Find(const std::string& name) {
    const auto found = Table().find(name);
    return found == Table().end() ? nullptr : &found->second;
}

}  // namespace

void RegisterScreen(const std::string& name, ScreenEntry entry) {
    // A name registered twice keeps the later entry.
    Table()[name] = std::move(entry);
}

platform::ui::Form& ScreenNamed(const std::string& name) {
    const ScreenEntry* entry = Find(name);
    if (entry == nullptr) throw std::logic_error("no screen is registered as " + name);
    return entry->open();
}

platform::ui::Form* ExistingScreen(const std::string& name) {
    const ScreenEntry* entry = Find(name);
    return entry == nullptr ? nullptr : entry->existing();
}

bool RestorableScreen(const std::string& name) {
    const ScreenEntry* entry = Find(name);
    return entry != nullptr && entry->restorable;
}
