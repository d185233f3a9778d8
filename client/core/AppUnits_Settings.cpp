// TAppObj: the per-user settings file Tavrolan.INI (last account, stay-signed-in, producer).
#include "client/core/AppUnits.h"

#include "client/core/TextCase.h"
#include "common/ProductFolders.h"
#include "platform/os/DataProtection.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"

namespace {

const char* const kSection = "User";

std::string SettingsFilePath() {
    return platform::os::DocumentsFolder() + "/Tavrolan.INI";
}

}  // namespace

void TAppObj::LoadIni() {
    ReportElapsedTime("TAppOb.LoadIni Begin");
    const auto ini = platform::os::IniFile::Load(SettingsFilePath());
    Email = ini.ReadString(kSection, "Email");
    const std::string protectedPassword = ini.ReadString(kSection, "Password");
    // Another user's (or a damaged) value unprotects to empty, so no automatic sign-in follows.
    UPassword = protectedPassword.empty()
                    ? std::string()
                    : platform::os::Unprotect(protectedPassword, ProductProtectionKeyPath());
    StayLoggedIn = ini.ReadBool(kSection, "StayLoggedIn", false);
    Producer = ini.ReadBool(kSection, "Producer", false);
    ReportElapsedTime("TAppOb.LoadIni End");
}

void TAppObj::SaveIni() {
    const std::string path = SettingsFilePath();
    // Keys and sections written by anyone else stay as they are. The e-mail is lowered the
    // same way as for sign-in.
    auto ini = platform::os::IniFile::Load(path);
    ini.WriteString(kSection, "Email", LowerCaseText(Email));
    ini.WriteString(kSection, "Password",
                    platform::os::Protect(UPassword, ProductProtectionKeyPath()));
    ini.WriteBool(kSection, "StayLoggedIn", StayLoggedIn);
    ini.WriteBool(kSection, "Producer", Producer);
    ini.Save(path, 0600);
}
