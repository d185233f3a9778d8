#pragma once
// The updater's window and its run: confirmation, connections, program files, database scripts.

#include "platform/ui/Form.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

class QProgressBar;

// The most any one program file may be when its row states no size.
inline constexpr std::uint64_t kMaxDownloadBytes = 256ull * 1024 * 1024;

// A fetched file whose signature does not check; nothing was replaced.
class UntrustedDownload : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The highest REC below 1000 of the local version table, 0 when there is none.
int HighestLocalRec();

class TMainFrm : public platform::ui::Form {
public:
    TMainFrm();

    bool FTP_Enabled = false;
    std::int32_t FTP_Port = 0;
    std::string FTP_Host, FTP_Username, FTP_Password, FTP_UpdatesDir;
    bool Reg_Filters = false;
    std::string AppStr;
    std::string AppVersion1;
    // Set by the file step when a file did not arrive: no success box then. Why, when known.
    bool FilesIncomplete = false;
    std::string FilesIncompleteReason;
    // Set when the file step itself asked for the end after it (its remaining rows still run);
    // any other end request (window closed, SIGTERM) cancels a transfer under way.
    bool EndsAfterStep = false;
    bool TransferCancelled() const;

    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;

    void FormShow() override;
    void FormClose() override;

    void StartUpdate();
    bool GetBlockInfo();
    bool CheckUpdate();
    // At most `maxBytes` land (the row's fSize, else the ceiling for any download).
    bool FTPdownload(const std::string& fSrce, const std::string& fDest,
                     std::uint64_t maxBytes = kMaxDownloadBytes);
    bool CheckSQLUpdates();
    void FinishUpdate();

    // The caption, painted at once.
    void ShowStatus(const std::string& status);
    // The run has stopped: the caption says that the update failed and why, and the bars stop.
    void ShowFailure(const std::string& why);
    // A step ended by an error: the error's box, then the failure in the caption.
    void StepFailed(std::exception_ptr error);
    // The folder program files are installed under: [Updater] AppFolder, else the working folder.
    std::string AppFolder() const;

private:
    bool IsClient() const;
    void CheckClientFiles();
    void CheckDesktopFiles();
    void RunCommandFile(const std::string& unRegisterFilter);
    void FetchSecondFile(const std::string& registerFilter);
    // Fetches into `target` (absolute) by the compressed-download rule; the file replaces the old
    // one only after its signature passed. False (after the box) when the old one cannot be
    // replaced.
    bool FetchChecked(const std::string& fSrce, const std::string& target,
                      const std::string& shownName, bool keepSignature,
                      std::uint64_t maxBytes = kMaxDownloadBytes);
    void StepBar(QProgressBar* bar);
};
