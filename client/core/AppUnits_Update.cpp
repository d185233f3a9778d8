// The update hand-over: fetch the updater from the update server, check its signature, start it
// with the client's identity and version, and end the client.

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/FTPunitU.h"
#include "client/core/SharedRequery.h"

#include "common/ExecNewProcess.h"
#include "platform/os/Signature.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitWithoutFreezing.h"

#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <system_error>

using platform::db::Dataset;

void TAppObj::DownloadUpdate() {
    if (!ServiceConnected()) return;
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select * from wVersion where App = :App and Download = :Download");
    q.ParamByName("App").SetString(App);
    q.ParamByName("Download").SetBoolean(true);
    q.Open();
    if (q.RecordCount() == 0) return;
    q.First();

    FtpObj->Port = FTP_Port;
    FtpObj->Host = FTP_Host;
    FtpObj->UserName = FTP_Username;
    FtpObj->PassWord = FTP_Password;
    FtpObj->Directory = FTP_UpdatesDir;
    FtpObj->sFile = q.FieldByName("fSource").AsString();
    FtpObj->fName = q.FieldByName("fDest").AsString();
    const std::string fDest = FtpObj->fName;

    FtpObj->Limits = UpdateServerFtpSettings(DoruMod->Settings());
    // The window keeps painting while the updater arrives and shows how far it is; the download
    // touches no widget.
    platform::ui::WaitProgress progress;
    FtpObj->OnProgress = [&progress](std::uint64_t received, std::uint64_t total) {
        progress.Set(received, total);
    };
    const bool arrived = platform::ui::WaitWithoutFreezing(
        "Downloading " + FtpObj->sFile, [] { return FtpObj->DownloadFile(); }, &progress);
    FtpObj->OnProgress = nullptr;
    if (!arrived) {
        platform::ui::Dialogs::ShowMessage("The " + fDest + " file did not download.\n" +
                                           FtpObj->LastError);
        return;
    }
    // The file that was checked is the file that runs: opened once, checked through that
    // descriptor and started from it, so a file put in its path meanwhile is never run.
    const std::string program = FtpObj->LocalPath();
    const std::vector<std::string> args = {App, AppVersion};
    const std::string commandLine = CommandLineText(program, args);
    const int descriptor = open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (!platform::os::OpenedFileTrusted(
            descriptor, program + ".sig",
            platform::os::SplitTrustedKeys(DoruMod->Settings().trustedKeys))) {
        // Nothing that failed its check is kept where a later start could find it: neither the
        // program nor the compressed copy it came from.
        std::error_code ignored;
        for (const std::string& file : FtpObj->LocalFiles()) std::filesystem::remove(file, ignored);
        platform::ui::Dialogs::ShowMessage(UnableToRunMessage(commandLine) + "\nThe signature of " +
                                           fDest + " does not check: nothing was run." +
                                           DoruMod->Settings().RefusalNote());
    } else if (!MakeOwnerExecutable(descriptor) ||
               !ExecOpenedProgram(descriptor, program, args, false)) {
        platform::ui::Dialogs::ShowMessage(UnableToRunMessage(commandLine));
    }
    if (descriptor >= 0) close(descriptor);
    platform::ui::Application::Terminate();
}
