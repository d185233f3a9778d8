/*
 * Finds the INI file, reads it into one settings struct and derives the database and FTP
 * parameters from that struct. Loading runs from DefaultPath through FromFile to FromIni, which
 * starts from the struct's defaults and overrides them key by key. Some hosts fall back to hosts
 * read earlier, so the order of those reads matters. Signing keys that are refused are left out
 * and kept as text, which RefusalNote later joins for a message.
 */
#include "common/InstallSettings.h"

#include "common/ProductFolders.h"
#include "platform/os/Signature.h"

#include <sys/stat.h>
#include <cstdlib>

namespace {

// Follows symbolic links. A folder, a device or a path that stat cannot reach counts as absent.
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The key's value when it lies within [low, high], else `fallback`.
int Bounded(const platform::os::IniFile& ini, const char* section, const char* key, int fallback,
            int low, int high) {
    // A value out of range is not clamped to the nearest limit: LeastSpeedTime = 0 gives the
    // default 60, not 1.
    const int value = ini.ReadInteger(section, key, fallback);
    return value >= low && value <= high ? value : fallback;
}

// An unset variable and an empty one give the same result, so callers test only for empty.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::string InstallSettings::DefaultPath() {
    // Returned without checking that the file exists, so a mistyped path does not silently fall
    // through to the user's or the system's file.
    if (const std::string explicitPath = Env(kInstallSettingsVariable); !explicitPath.empty()) {
        return explicitPath;
    }
    std::string configHome = Env("XDG_CONFIG_HOME");
    if (configHome.empty() && !Env("HOME").empty()) configHome = Env("HOME") + "/.config";
    if (!configHome.empty()) {
        // The user's file is chosen only when it exists; the path under /etc is the last resort
        // and is returned unchecked.
        const std::string user = configHome + "/" + kProductFolder + "/tavrolan.conf";
        if (FileExists(user)) return user;
    }
    return std::string("/etc/") + kProductFolder + "/tavrolan.conf";
}

InstallSettings InstallSettings::Load() {
    return FromFile(DefaultPath());
}

InstallSettings InstallSettings::FromFile(const std::string& path) {
    InstallSettings s = FromIni(platform::os::IniFile::Load(path));
    // Set after FromIni, which builds a fresh struct and knows nothing of the file's path.
    s.path = FileExists(path) ? path : std::string();
    return s;
}

InstallSettings InstallSettings::FromIni(const platform::os::IniFile& ini) {
    // Most reads below pass the member's current value as the fallback, so those defaults are
    // stated only in the struct.
    InstallSettings s;
    s.dbHost = ini.ReadString("Database", "Host", s.dbHost);
    s.dbPort = ini.ReadInteger("Database", "Port", s.dbPort);
    s.dbAlias = ini.ReadString("Database", "Alias", s.dbAlias);
    s.dbUser = ini.ReadString("Database", "User");
    s.dbPassword = ini.ReadString("Database", "Password");
    const int timeout = ini.ReadInteger("Database", "ConnectTimeout", s.dbConnectTimeoutSeconds);
    if (timeout >= 1 && timeout <= 60) s.dbConnectTimeoutSeconds = timeout;
    const int statementTimeout =
        ini.ReadInteger("Database", "StatementTimeout", s.dbStatementTimeoutSeconds);
    if (statementTimeout >= 1 && statementTimeout <= 600)
        s.dbStatementTimeoutSeconds = statementTimeout;
    // Needs dbHost to be read already, as updateEchoHost needs echoHost. With only [Database] Host
    // = db1 in the file, the echo, update echo and recording hosts all become db1.
    s.echoHost = ini.ReadString("Echo", "Host", s.dbHost);
    s.echoPort = ini.ReadInteger("Echo", "Port", s.echoPort);
    s.updateEchoHost = ini.ReadString("Updates", "EchoHost", s.echoHost);
    s.ftpConnectTimeoutSeconds =
        Bounded(ini, "Updates", "ConnectTimeout", s.ftpConnectTimeoutSeconds, 1, 300);
    s.ftpLeastBytesPerSecond =
        Bounded(ini, "Updates", "LeastSpeed", s.ftpLeastBytesPerSecond, 1, 1 << 30);
    s.ftpLeastSpeedSeconds =
        Bounded(ini, "Updates", "LeastSpeedTime", s.ftpLeastSpeedSeconds, 1, 3600);
    s.ftpReplyTimeoutSeconds =
        Bounded(ini, "Updates", "ReplyTimeout", s.ftpReplyTimeoutSeconds, 1, 3600);
    s.ftpTransferTimeoutSeconds =
        Bounded(ini, "Updates", "TransferTimeout", s.ftpTransferTimeoutSeconds, 1, 86400);
    s.archiveListUrl = ini.ReadString("Web", "ArchiveListURL");
    s.caFile = ini.ReadString("Web", "CAFile");
    s.picturesUrl = ini.ReadString("Web", "PicturesURL");
    s.securePicturesUrl = ini.ReadString("Web", "SecurePicturesURL");
    s.recordingUser = ini.ReadString("Recording", "User");
    s.recordingPassword = ini.ReadString("Recording", "Password");
    s.recordingHost = ini.ReadString("Recording", "Host", s.dbHost);
    s.recordingPort = ini.ReadString("Recording", "Port", s.recordingPort);
    s.localDbUser = ini.ReadString("Updater", "LocalUser");
    s.localDbPassword = ini.ReadString("Updater", "LocalPassword");
    s.registryFile = ini.ReadString("Updater", "RegistryFile");
    s.appFolder = ini.ReadString("Updater", "AppFolder");
    // A key that cannot be trusted (of small order it would accept crafted signatures over any
    // file) is dropped here, where the setting is read, and the reason kept to be shown.
    std::string kept;
    // Each key is judged separately, so one refusal does not cost the others: from "a;b;c" with b
    // refused, "a;c" is kept.
    for (const std::string& key :
         platform::os::SplitTrustedKeys(ini.ReadString("Signing", "TrustedKeys"))) {
        const std::string problem = platform::os::TrustedKeyProblem(key);
        if (problem.empty()) {
            kept += (kept.empty() ? "" : ";") + key;
        } else {
            s.refusedSettings.push_back("[Signing] TrustedKeys: " + key + " is refused, " +
                                        problem);
        }
    }
    // When every key is refused this is empty, just as when none is set; only refusedSettings
    // tells the two cases apart.
    s.trustedKeys = kept;
    return s;
}

platform::db::ConnectionParams CorvellaParams(const InstallSettings& settings) {
    platform::db::ConnectionParams p;
    p.host = settings.dbHost;
    p.port = settings.dbPort;
    p.database = settings.dbAlias;
    p.user = settings.dbUser;
    p.password = settings.dbPassword;
    p.connectTimeoutSeconds = settings.dbConnectTimeoutSeconds;
    p.statementTimeoutSeconds = settings.dbStatementTimeoutSeconds;
    return p;
}

platform::net::FtpSettings UpdateServerFtpSettings(const InstallSettings& settings) {
    platform::net::FtpSettings ftp;
    ftp.connectTimeoutSeconds = settings.ftpConnectTimeoutSeconds;
    ftp.leastBytesPerSecond = settings.ftpLeastBytesPerSecond;
    // Works together with leastBytesPerSecond: by default, a transfer slower than 1024 bytes a
    // second for 60 seconds is ended.
    ftp.stallTimeoutSeconds = settings.ftpLeastSpeedSeconds;
    ftp.replyTimeoutSeconds = settings.ftpReplyTimeoutSeconds;
    ftp.totalTimeoutSeconds = settings.ftpTransferTimeoutSeconds;
    return ftp;
}

std::string InstallSettings::RefusalNote() const {
    std::string note;
    for (const std::string& refusal : refusedSettings) note += (note.empty() ? "" : "; ") + refusal;
    // The leading blank lets callers append the note directly to a message: two refusals give "
    // (a; b)", none gives an empty string.
    return note.empty() ? note : " (" + note + ")";
}
