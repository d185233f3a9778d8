// The file step: the application's program files from the update server, each checked against
// its signature before it replaces the installed one.

#include "updater/MainFrmU.h"

#include "updater/Globals.h"
#include "updater/ServerModU.h"
#include "updater/UpdateModU.h"
#include "updater/UpdateRules.h"
#include "updater/WinShell.h"

#include "common/BackgroundFileWriter.h"
#include "common/CompressedDownload.h"
#include "common/ExecNewProcess.h"
#include "platform/db/Dataset.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Clock.h"
#include "platform/os/Signature.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dialogs.h"

#include <QProgressBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using platform::db::Dataset;
using platform::ui::Application;
using platform::ui::Dialogs::MessageBox;
using platform::ui::Dialogs::ShowMessage;

namespace {

// lstat looks at the entry itself, so a link whose target is gone still counts as existing. Any
// lstat error reads as absent.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// A fresh file beside `target` that goes away with the holder unless it was moved.
class PartFile {
public:
    // mkstemp replaces the six X's in path_ with a unique ending and creates the file, readable
    // and writable by its owner alone. The descriptor is closed at once because the writer is
    // given the path; FetchChecked sets the final mode before the move.
    explicit PartFile(const std::string& target) : path_(target + ".part.XXXXXX") {
        const int fd = mkstemp(path_.data());
        if (fd < 0)
            throw std::runtime_error("Cannot create a file beside " + target + ": " +
                                     std::strerror(errno));
        close(fd);
    }
    ~PartFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    const std::string& Path() const { return path_; }
    void Release() { path_.clear(); }

private:
    std::string path_;
};

// Holds a file that is about to be removed or replaced open, and lets go of it on a thread of its
// own: the last close frees the file's cached pages and blocks, tens of milliseconds for a large
// program, which nobody needs to wait for.
class ReleaseLater {
public:
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW refuses a link. Anything
    // but a regular file is let go in the body; a failed open leaves fd_ negative, and the
    // destructor then does nothing.
    explicit ReleaseLater(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
        struct stat info {};
        if (fd_ >= 0 && (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~ReleaseLater() {
        if (fd_ >= 0) std::thread([fd = fd_] { close(fd); }).detach();
    }
    ReleaseLater(const ReleaseLater&) = delete;
    ReleaseLater& operator=(const ReleaseLater&) = delete;

private:
    int fd_;
};

// A local file out of the way: made writable when read-only, then removed. Empty when it is
// gone, else the system's reason it stays.
std::string ClearAway(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return {};
    if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
        chmod(path.c_str(), info.st_mode | S_IWUSR);
    // A link is removed itself and its target left alone. ENOENT means something else removed the
    // entry since the lstat above, which is as good as removing it here.
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return {};
    return std::strerror(errno);
}

// Creates each folder on the way to fDest from the top down, since mkdir makes one level at a
// time. For "a/b/c.dat" it makes folder/a, then folder/a/b; the part after the last slash is the
// file and is not created. EEXIST is no error, so repeated runs pass.
void MakeFolders(const std::string& folder, const std::string& fDest) {
    std::size_t slash = fDest.find('/');
    while (slash != std::string::npos) {
        const std::string path = folder + "/" + fDest.substr(0, slash);
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            throw std::runtime_error("Cannot create " + path + ": " + std::strerror(errno));
        }
        slash = fDest.find('/', slash + 1);
    }
}

void SetCursor(int cursor) {
    if (platform::ui::CursorService* service = platform::ui::PlatformCursorService())
        service->SetCursor(cursor);
}

// A null column reads as 0, so a row with no version is not newer than any installed version from
// 0 up.
int IntegerOf(Dataset& q, const char* name) {
    platform::db::Field field = q.FieldByName(name);
    return field.IsNull() ? 0 : field.AsInteger();
}

// A null column reads as false, so a file row with no Enabled value is skipped, and a version row
// with no Download value counts as disabled.
bool BooleanOf(Dataset& q, const char* name) {
    platform::db::Field field = q.FieldByName(name);
    return !field.IsNull() && field.AsBoolean();
}

struct FileRow {
    bool enabled = false;
    int version = 0;
    std::string source, destination;
    bool keepIfExists = false;
    std::uint64_t maxBytes = kMaxDownloadBytes;  // the row's fSize, when it states one
};

// A null, zero or negative fSize gives the 256 MiB ceiling. A positive one is used as it is, even
// above that ceiling.
std::uint64_t StatedSize(Dataset& q) {
    const int size = IntegerOf(q, "fSize");
    return size > 0 ? static_cast<std::uint64_t>(size) : kMaxDownloadBytes;
}

// Reads the whole list into memory, so the query is done before the downloads begin. The Rec order
// is the order in which the files are fetched.
std::vector<FileRow> FileRows(const std::string& app) {
    Dataset q(ServerMod->Corvella);
    q.SetSQL("select * from wVersionDet where App = :App order by Rec");
    q.ParamByName("App").SetString(app);
    q.Open();
    std::vector<FileRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        rows.push_back({BooleanOf(q, "Enabled"), IntegerOf(q, "Version"),
                        q.FieldByName("fSource").AsString(), q.FieldByName("fDest").AsString(),
                        BooleanOf(q, "KeepIfExists"), StatedSize(q)});
    }
    return rows;
}

// Sizes the first bar only; it does not decide what is fetched. With installed 3 and rows of
// version 3, 4 and a disabled 5, the count is 1 and the bar's maximum becomes 2.
int CountNewer(const std::vector<FileRow>& rows, int installed) {
    int count = 0;
    for (const FileRow& row : rows) count += row.enabled && row.version > installed ? 1 : 0;
    return count;
}

// Makes the version row just written permanent and opens the next transaction, so a failure on a
// later file does not undo the record of one already installed.
void CommitLocal() {
    ServerMod->KXDatabase.Commit();
    ServerMod->KXDatabase.StartTransaction();
}

}  // namespace

// max() yields one row even on an empty table, with a null that IntegerOf turns into 0. RECs 5, 12
// and 1003 give 12, and CheckDesktopFiles then inserts its next row as 13.
int HighestLocalRec() {
    Dataset q(ServerMod->KXDatabase);
    q.SetSQL("select max(REC) as MAXREC from KXVersion where REC < 1000");
    q.Open();
    q.First();
    return IntegerOf(q, "MAXREC");
}

// The loops step once per enabled row while the maximum counts only newer rows plus one, so the
// bar may be full early; the clamp holds it at its maximum.
void TMainFrm::StepBar(QProgressBar* bar) {
    bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    Application::ProcessMessages();
}

bool TMainFrm::CheckUpdate() {
    Reg_Filters = false;
    Application::ProcessMessages();
    SetCursor(platform::ui::crSQLWait);
    try {
        if (IsClient()) {
            CheckClientFiles();
        } else {
            CheckDesktopFiles();
        }
    } catch (...) {
        SetCursor(platform::ui::crDefault);
        throw;
    }
    return false;
}

namespace {

struct VersionRow {
    bool download = false;
    bool registerFiles = false;
    std::string unRegisterFilter, registerFilter;
};

// The application's wVersion row; nullopt when there is not exactly one.
std::optional<VersionRow> ReadVersionRow(const std::string& app) {
    Dataset q(ServerMod->Corvella);
    q.SetSQL("select * from wVersion where App = :App");
    q.ParamByName("App").SetString(app);
    q.Open();
    if (q.RecordCount() != 1) return std::nullopt;
    q.First();
    return VersionRow{BooleanOf(q, "Download"), BooleanOf(q, "Register"),
                      q.FieldByName("UnRegisterFilter").AsString(),
                      q.FieldByName("RegisterFilter").AsString()};
}

void DownloadsDisabled() {
    MessageBox(kBoxCaption, "Downloads are disabled for the moment, please check back later!");
    MainFrm->EndsAfterStep = true;
    Application::Terminate();
}

}  // namespace

// Each enabled row is fetched whatever its version; the installed version only sizes the bar. A
// false from FTPdownload marks the run incomplete and the loop goes on, while an exception ends
// the step. The command file runs before the files are fetched, and the second file is fetched
// after them.
void TMainFrm::CheckClientFiles() {
    const auto version = ReadVersionRow(AppStr);
    if (!version) return;
    if (!version->download) {
        DownloadsDisabled();
        return;
    }
    const int installed = StrToInt(AppVersion1);
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    const std::vector<FileRow> rows = FileRows(AppStr);
    const int count = CountNewer(rows, installed);
    if (version->registerFiles) RunCommandFile(version->unRegisterFilter);
    ProgressBar1->setMaximum(count + 1);
    for (const FileRow& row : rows) {
        if (!row.enabled) continue;
        if (!FTPdownload(row.source, row.destination, row.maxBytes)) FilesIncomplete = true;
        StepBar(ProgressBar1);
    }
    ProgressBar1->setValue(ProgressBar1->maximum());
    if (version->registerFiles) FetchSecondFile(version->registerFilter);
}

// Fetches a file when its KXVersion row is older than the server's or absent, and records the new
// version only after the download succeeded, so a failed one is tried again on a later run.
// Recorded 3 against row version 4 is fetched and updated to 4; recorded 4 against 4 is left
// alone.
void TMainFrm::CheckDesktopFiles() {
    ShowStatus("Checking for updates, please wait!");
    int nextRec = HighestLocalRec();
    const auto version = ReadVersionRow(AppStr);
    if (!version) return;
    if (!version->download) {
        DownloadsDisabled();
        return;
    }
    // This version feeds only the bar's count; the decision for each file below reads that file's
    // FVERSION.
    int installed = 0;
    {
        Dataset q(ServerMod->KXDatabase);
        q.SetSQL("select Ver from KXVersion where FName = :FName");
        q.ParamByName("FName").SetString(AppStr);
        q.Open();
        if (q.RecordCount() == 1) {
            q.First();
            installed = IntegerOf(q, "Ver");
        }
    }
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    const std::vector<FileRow> rows = FileRows(AppStr);
    const int count = CountNewer(rows, installed);
    if (version->registerFiles) RunCommandFile(version->unRegisterFilter);
    ProgressBar1->setMaximum(count + 1);
    // From the highest REC to the first free one; it moves on again only after an insert, so a
    // failed download uses up no number.
    ++nextRec;
    const std::string folder = AppFolder();
    for (const FileRow& row : rows) {
        if (!row.enabled) continue;
        const std::string name = BareDestinationName(row.destination);
        CheckRelativeDestination(row.destination);
        // KeepIfExists protects a file that is already there from being replaced, even by a newer
        // version, and its KXVersion row is then left as it is. Once the file is gone, the usual
        // version comparison applies again.
        const bool keep = row.keepIfExists && Exists(folder + "/" + row.destination);
        Dataset q(ServerMod->KXDatabase);
        q.SetSQL("select * from KXVersion where FNAME = :FNAME");
        q.ParamByName("FNAME").SetString(name);
        q.Open();
        if (q.RecordCount() > 0) {
            q.First();
            const int recorded = IntegerOf(q, "FVERSION");
            q.Close();
            if (recorded < row.version && !keep) {
                if (FTPdownload(row.source, row.destination, row.maxBytes)) {
                    Dataset u(ServerMod->KXDatabase);
                    u.SetSQL(
                        "update KXVersion set FVERSION = :FVERSION, FTYPE = 'App', LASTUPDDT = "
                        ":LASTUPDDT "
                        "where FNAME = :FNAME");
                    u.ParamByName("FVERSION").SetInteger(row.version);
                    u.ParamByName("LASTUPDDT").SetDate(platform::os::Today());
                    u.ParamByName("FNAME").SetString(name);
                    u.ExecSQL();
                    CommitLocal();
                } else {
                    FilesIncomplete = true;
                }
            }
        } else if (!keep) {
            q.Close();
            if (FTPdownload(row.source, row.destination, row.maxBytes)) {
                Dataset i(ServerMod->KXDatabase);
                i.SetSQL(
                    "insert into KXVersion (REC, FNAME, FTYPE, FVERSION, LASTUPDDT) "
                    "values (:REC, :FNAME, 'App', :FVERSION, :LASTUPDDT)");
                i.ParamByName("REC").SetInteger(nextRec);
                i.ParamByName("FNAME").SetString(name);
                i.ParamByName("FVERSION").SetInteger(row.version);
                i.ParamByName("LASTUPDDT").SetDate(platform::os::Today());
                i.ExecSQL();
                CommitLocal();
                ++nextRec;
            } else {
                FilesIncomplete = true;
            }
        }
        StepBar(ProgressBar1);
    }
    ProgressBar1->setValue(ProgressBar1->maximum());
    Application::ProcessMessages();
    if (version->registerFiles) FetchSecondFile(version->registerFilter);
}

// Gets the command file if it is not there yet, checks its signature and runs it. A copy already
// in place is checked against the .sig beside it, which is why the fetch here asks to keep the
// signature.
void TMainFrm::RunCommandFile(const std::string& unRegisterFilter) {
    if (!IsBareFileName(unRegisterFilter)) {
        throw std::invalid_argument("Refusing the command file name '" + unRegisterFilter +
                                    "': not a bare file name");
    }
    const std::string path = UpdateMod->PrgmDir + unRegisterFilter;
    bool trusted = true;
    if (!Exists(path)) {
        try {
            FetchChecked(unRegisterFilter, path, unRegisterFilter, true);
        } catch (const UntrustedDownload&) {
            trusted = false;  // not started; the files and scripts still follow
        }
    }
    // There is no file here when FetchChecked returned false, and the method ends without a
    // further box. After a refused signature, trusted is false, so the flow goes on to the box
    // below instead.
    if (trusted && !Exists(path)) return;
    // The shell reads the file that was checked, through its descriptor: a file put in its path
    // after the check is not what runs. No command line is built from names.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    trusted = trusted && platform::os::OpenedFileTrusted(
                             descriptor, path + ".sig",
                             platform::os::SplitTrustedKeys(ServerMod->Settings().trustedKeys));
    if (!trusted || !ExecOpenedScript(descriptor, path)) ShowMessage("Unable to run " + path);
    if (descriptor >= 0) ::close(descriptor);
}

void TMainFrm::FetchSecondFile(const std::string& registerFilter) {
    if (!IsBareFileName(registerFilter)) {
        throw std::invalid_argument("Refusing the file name '" + registerFilter +
                                    "': not a bare file name");
    }
    // Fetched only when it is not there; a copy already installed stays, and no version is
    // compared.
    if (!Exists(AppFolder() + "/" + registerFilter)) FTPdownload(registerFilter, registerFilter);
}

// The name and path checks come before MakeFolders, so a refused name leaves no new folders
// behind. The signature is not kept, unlike for the command file.
bool TMainFrm::FTPdownload(const std::string& fSrce, const std::string& fDest,
                           std::uint64_t maxBytes) {
    if (!IsBareFileName(fSrce)) {
        throw std::invalid_argument("Refusing the source name '" + fSrce +
                                    "': not a bare file name");
    }
    CheckRelativeDestination(fDest);
    const std::string folder = AppFolder();
    CheckNoLinkOnTheWay(folder, fDest);
    MakeFolders(folder, fDest);
    return FetchChecked(fSrce, folder + "/" + fDest, fDest, false, maxBytes);
}

bool TMainFrm::FetchChecked(const std::string& fSrce, const std::string& target,
                            const std::string& shownName, bool keepSignature,
                            std::uint64_t maxBytes) {
    // Everything arrives in the updates folder first: the application folder only ever gets a
    // file whose signature checked, and the compressed copy kept there can replace nothing.
    const std::string staging = UpdatesFolder();
    const bool compressed = IsCompressedSource(fSrce);
    const std::string copy = staging + "/" + fSrce;
    if (compressed) {
        ReleaseLater old(copy);
        if (const std::string why = ClearAway(copy); !why.empty()) {
            FilesIncompleteReason = "Unable to remove the old copy " + copy + ": " + why;
            ShowMessage(FilesIncompleteReason);
            return false;
        }
    }

    platform::net::FtpClient ftp(UpdateMod->FtpData);
    ftp.OnProgress = [](std::uint64_t received, std::uint64_t) {
        UpdateMod->FtpDataWork(received);
    };
    ftp.Connect();
    // A refused log-in is reported by a plain false with the reason stored, so the file loops go
    // on to the next row.
    if (!ftp.Connected()) {
        FilesIncompleteReason = "the update server took no log-in for " + fSrce;
        return false;
    }
    ShowStatus("Downloading " + fSrce);
    ftp.ChangeFolder(FTP_UpdatesDir);

    // The signature first: a file whose signature cannot be had is not fetched at all, and one
    // that is fetched is checked while it arrives, in the same single pass that inflates and
    // writes it, and is never read back.
    std::vector<unsigned char> signatureBytes;
    const auto unsignedFile = [&](const std::string& why) {
        return UntrustedDownload("The signature " + fSrce + ".sig could not be had (" + why +
                                 "); " + fSrce + " was not fetched, " + shownName +
                                 " was not replaced");
    };
    try {
        UpdateMod->FtpDataWorkBegin();
        signatureBytes = FetchSignatureBytes(ftp, fSrce + ".sig");
        UpdateMod->FtpDataWorkEnd();
    } catch (const platform::net::NetError& error) {
        if (TransferCancelled()) throw;  // cancelled, not unsigned
        throw unsignedFile(error.what());
    } catch (const DamagedDownload& oversize) {
        throw unsignedFile(oversize.what());
    }
    // Declared outside the block below because the writer's worker feeds it: it has to outlive the
    // writer.
    platform::os::SignatureCheck check(
        signatureBytes, platform::os::SplitTrustedKeys(ServerMod->Settings().trustedKeys));

    PartFile staged(staging + "/" + BareDestinationName(target));
    std::vector<unsigned char> head;
    bool trusted = false;
    {
        // This thread receives and inflates; a worker writes the file and feeds the check.
        BackgroundFileWriter out(
            staged.Path(),
            [&check](const unsigned char* bytes, std::size_t n) { check.Update(bytes, n); });
        UpdateMod->FtpDataWorkBegin();
        // The callback gets the bytes after inflating, and these are what the signature is checked
        // against. head collects the first four for NewFileMode across block borders: blocks of 3
        // and 10 bytes add 3, then 1.
        FetchByRule(
            ftp, fSrce,
            [&](const unsigned char* bytes, std::size_t n) {
                if (head.size() < 4)
                    head.insert(head.end(), bytes,
                                bytes + std::min<std::size_t>(n, 4 - head.size()));
                out.Write(bytes, n);
            },
            compressed ? copy : std::string(), maxBytes, [&out] { return out.Room(); });
        UpdateMod->FtpDataWorkEnd();
        if (compressed) ShowStatus("Uncompressing " + fSrce);
        // Closing comes before asking for the verdict: the worker updates check, and Trusted must
        // take in the last bytes too.
        out.Close(false);
        trusted = check.Trusted();
    }
    if (!trusted) {
        // The compressed copy is as unchecked as what it inflated to: it goes too.
        if (compressed) ClearAway(copy);
        throw UntrustedDownload("The signature of " + fSrce + " does not check; " + shownName +
                                " was not replaced" + ServerMod->Settings().RefusalNote());
    }
    struct stat old {};
    // An existing regular file hands its permission bits to the new one; otherwise NewFileMode
    // picks them from the first bytes. The mode is set before the move, so the target appears with
    // its final permissions and not with mkstemp's owner-only ones.
    const unsigned mode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                              ? (old.st_mode & 07777)
                              : NewFileMode(head);
    chmod(staged.Path().c_str(), mode);
    // Opened before the move, while the name still leads to the old file; afterwards it would hold
    // the new one.
    ReleaseLater replaced(target);
    try {
        platform::os::MoveFileAtomically(staged.Path(), target);
    } catch (const std::system_error&) {
        MessageBox(kBoxCaption, "Unable to remove old program file - " + shownName);
        // Marked as the step's own end request, so that the transfers of the remaining rows do not
        // count as cancelled.
        EndsAfterStep = true;
        Application::Terminate();
        return false;
    }
    staged.Release();
    // Written after the move, so the kept .sig belongs to the file now in place. A failure to
    // write it is only shown; the file stays installed and the result does not change.
    if (keepSignature) {
        try {
            platform::os::WriteFileAtomically(
                target + ".sig", std::string(signatureBytes.begin(), signatureBytes.end()));
        } catch (const std::system_error& error) {
            // Without its signature beside it the file is refused when it is about to run.
            ShowMessage("Unable to keep the signature of " + shownName + ": " + error.what());
        }
    }
    if (!Exists(target)) FilesIncompleteReason = shownName + " is not in place";
    return Exists(target);
}
