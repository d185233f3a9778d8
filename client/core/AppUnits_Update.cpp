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
    // The window keeps painting while the updater arrives; the download touches no widget.
    if (!platform::ui::WaitWithoutFreezing([] { return FtpObj->DownloadFile(); })) {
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
        // A program that failed its check is not kept where a later start could find it.
        std::error_code ignored;
        std::filesystem::remove(program, ignored);
        std::filesystem::remove(program + ".sig", ignored);
        platform::ui::Dialogs::ShowMessage(UnableToRunMessage(commandLine) +
                                           DoruMod->Settings().RefusalNote());
    } else if (!MakeOwnerExecutable(descriptor) ||
               !ExecOpenedProgram(descriptor, program, args, false)) {
        platform::ui::Dialogs::ShowMessage(UnableToRunMessage(commandLine));
    }
    if (descriptor >= 0) close(descriptor);
    platform::ui::Application::Terminate();
}
