/*
 * Runs the updater's window from the confirmation question to the point where the file transfer
 * may start. FormShow takes the application's name and version from the command line, and a Yes
 * enables Timer1. StartUpdate goes through the connections in order, reads the FTP block through
 * GetBlockInfo and hands the finished settings to UpdateMod before it enables Timer2 for the next
 * step. A run stops in one of two ways: Terminate ends the program, while ShowFailure leaves the
 * window open with the reason in its caption.
 */
#include "updater/MainFrmU.h"

#include "updater/Globals.h"
#include "updater/ServerModU.h"
#include "updater/UpdateModU.h"
#include "updater/WinShell.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/SignalTermination.h"

#include <QHBoxLayout>
#include <QProgressBar>

#include <unistd.h>

using platform::ui::Application;
using platform::ui::DialogButton;
using platform::ui::Dialogs::MessageBox;
using platform::ui::Dialogs::ShowMessage;

namespace {

QProgressBar* NewBar(QWidget* parent, int width) {
    auto* bar = new QProgressBar(parent);
    bar->setFixedWidth(width);
    bar->setTextVisible(false);
    bar->setValue(0);
    return bar;
}

}  // namespace

TMainFrm::TMainFrm() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SetCaption("Kelvanto Update");
    // Of the 499 pixels the left margin takes 5 and the bars 152 + 172 = 324, so the stretch fills
    // the remaining 170 and keeps the bars at the right edge.
    setFixedSize(499, 25);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    outer->addWidget(panel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(5, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    ProgressBar1 = NewBar(panel, 152);
    ProgressBar2 = NewBar(panel, 172);
    row->addWidget(ProgressBar1);
    row->addWidget(ProgressBar2);
}

// With the arguments "TVRapp 12", AppStr becomes "TVRapp" and AppVersion1 "12"; an argument left
// out reads as empty, and only the name is required here. The run goes on from Timer1, so this
// method returns before any connection is tried.
void TMainFrm::FormShow() {
    UpdateMod->PrgmDir = ProgramDirectory();
    AppStr = ProgramArguments.size() > 1 ? ProgramArguments[1] : std::string();
    AppVersion1 = ProgramArguments.size() > 2 ? ProgramArguments[2] : std::string();
    if (AppStr.empty()) {
        MessageBox(kBoxCaption, "Unable to identify app to update, Aborting process!");
        Application::Terminate();
        return;
    }
    const DialogButton answer =
        MessageBox("Tavrolan!", AppStr + " is about to be updated, continue?",
                   {DialogButton::Yes, DialogButton::No});
    if (answer == DialogButton::Yes) {
        UpdateMod->Timer1.SetEnabled(true);
    } else {
        Application::Terminate();
    }
}

void TMainFrm::FormClose() {
    EndsAfterStep = false;  // the user's own end request cancels a transfer under way
    Application::Terminate();
}

void TMainFrm::ShowStatus(const std::string& status) {
    SetCaption(status);
    Application::ProcessMessages();
}

// Line breaks become spaces because the reason goes into a one-line caption. Nothing here ends the
// program: the window stays until it is closed.
void TMainFrm::ShowFailure(const std::string& why) {
    std::string reason = why;
    for (char& ch : reason)
        if (ch == '\n' || ch == '\r') ch = ' ';
    ProgressBar1->setEnabled(false);
    ProgressBar2->setEnabled(false);
    // In front, so that the failure is seen also by a user who went on at another window.
    BringToFront();
    ShowStatus(kUpdateFailed + reason);
}

void TMainFrm::StepFailed(std::exception_ptr error) {
    platform::ui::HandleException(error);
    ShowFailure(platform::ui::ExceptionMessage(error));
}

// True only when the end was requested and the file step did not ask for it itself. FetchChecked
// uses this to tell a cancelled signature fetch from a signature that cannot be had.
bool TMainFrm::TransferCancelled() const {
    return Application::Terminated() && !EndsAfterStep;
}

bool TMainFrm::IsClient() const {
    return AppStr == kClientApp;
}

// The configured folder wins; with none, the working directory is used, or "." when getcwd fails,
// for instance on a path longer than the buffer.
std::string TMainFrm::AppFolder() const {
    const std::string& configured = ServerMod->Settings().appFolder;
    if (!configured.empty()) return configured;
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

void TMainFrm::StartUpdate() {
    ShowStatus("Connecting to KXDatabase");
    if (!IsClient()) {
        if (!ServerMod->InitDatabase()) {
            MessageBox(kBoxCaption, "Unable to access KXDatabase.");
            Application::Terminate();
            return;
        }
        ShowStatus("Connecting to Tavrolan Server");
        if (!ServerMod->EchoServer()) {
            MessageBox(kBoxCaption, "Unable to access Corvella.");
            Application::Terminate();
            return;
        }
    }
    ShowStatus("Connecting to Corvella");
    const bool connected = ServerMod->InitCorvella();
    platform::ui::TerminateOnSignals();  // the database client may have taken the signals
    if (!connected) {
        ShowFailure("unable to connect to Corvella");  // no box: the run stops silently
        return;
    }
    ShowStatus("Retrieving FTP Parameters");
    if (!GetBlockInfo()) {
        ShowMessage("Unable to load FTP parameters!");
        ShowFailure("Unable to load FTP parameters!");
        return;
    }
    if (!FTP_Enabled) {
        ShowMessage("FTP has been disabled!");
        ShowFailure("FTP has been disabled!");
        return;
    }
    platform::net::FtpSettings ftp = UpdateServerFtpSettings(ServerMod->Settings());
    // These two are carried over from the present FtpData, so they must be read before the
    // assignment below replaces it. Port, host, user and password come from the block GetBlockInfo
    // has just loaded.
    ftp.passive = UpdateMod->FtpData.passive;
    ftp.ipv4Only = UpdateMod->FtpData.ipv4Only;
    ftp.port = FTP_Port;
    ftp.host = FTP_Host;
    ftp.user = FTP_Username;
    ftp.password = FTP_Password;
    // The window paints while a server is slow; closing it or a log-out ends the transfer.
    ftp.abortRequested = [] { return UpdateMod->FtpDataAbort(); };
    UpdateMod->FtpData = ftp;
    UpdateMod->Timer2.SetEnabled(true);
    Application::ProcessMessages();
}

// Loads the single row with Block 1; no row or several count as failure. With FTP_Enabled set,
// port 70000 or a null port (read as 0) returns false before port, host and log-in are stored.
// With it cleared, the same row returns true, and StartUpdate reports FTP as disabled.
bool TMainFrm::GetBlockInfo() {
    if (!ServerMod->CVConnected) return false;
    platform::db::Dataset q(ServerMod->Corvella);
    q.SetSQL("select * from wBlocks where Block = :Block");
    q.ParamByName("Block").SetInteger(1);
    q.Open();
    if (q.RecordCount() != 1) return false;
    q.First();
    const std::int32_t port =
        q.FieldByName("FTP_Port").IsNull() ? 0 : q.FieldByName("FTP_Port").AsInteger();
    FTP_Enabled =
        !q.FieldByName("FTP_Enabled").IsNull() && q.FieldByName("FTP_Enabled").AsBoolean();
    // A port number outside the TCP range makes an enabled block unusable rather than another
    // port; a disabled block is reported as disabled, whatever its port.
    if (FTP_Enabled && (port < 1 || port > 65535)) return false;
    FTP_Port = port;
    FTP_Host = q.FieldByName("FTP_Host").AsString();
    FTP_Username = q.FieldByName("FTP_Username").AsString();
    FTP_Password = q.FieldByName("FTP_Password").AsString();
    FTP_UpdatesDir = q.FieldByName("FTP_UpdatesDir").AsString();
    return true;
}

void TMainFrm::FinishUpdate() {
    Application::ProcessMessages();
    MessageBox(kBoxCaption, "Update was successful! You will need to restart the app.");
    Application::Terminate();
}
