#pragma once
// Test fixture helper: points HOME, the XDG folders and the protection key at a fresh temporary
// tree for the life of the object, and puts the previous values back afterwards.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

class TempUserFolders {
public:
    TempUserFolders() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrolan-core-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        Set("HOME", root_ + "/home");
        Set("XDG_CONFIG_HOME", root_ + "/home/.config");
        Set("XDG_DOCUMENTS_DIR", root_ + "/home/Documents");
        Set("XDG_STATE_HOME", root_ + "/home/.local/state");
        Set("TAVROLAN_KEY_FILE", root_ + "/keys/user1.key");
        std::filesystem::create_directories(root_ + "/home");
        std::filesystem::create_directories(root_ + "/keys");
    }
    ~TempUserFolders() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;

    const std::string& Root() const { return root_; }
    // Switches to another user's protection key (a different key file).
    void UseKeyFile(const std::string& name) { Set("TAVROLAN_KEY_FILE", root_ + "/keys/" + name); }
    void Set(const std::string& name, const std::string& value) {
        Remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name) {
        Remember(name);
        ::unsetenv(name.c_str());
    }

private:
    void Remember(const std::string& name) {
        if (saved_.count(name)) return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};
