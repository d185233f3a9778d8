#pragma once
// The installation's settings: one INI file found through $TAVROLAN_CONF, else
// $XDG_CONFIG_HOME/tavrolan/tavrolan.conf (or ~/.config/...), else /etc/tavrolan/tavrolan.conf.

#include "platform/db/Connection.h"
#include "platform/net/FtpClient.h"
#include "platform/os/IniFile.h"

#include <string>
#include <vector>

struct InstallSettings {
    std::string path;  // the file that was read (empty when none was found)

    // [Database]
    std::string dbHost = "127.0.0.1";
    int dbPort = 3060;
    std::string dbAlias = "Corvella";
    std::string dbUser;
    std::string dbPassword;
    // Seconds a (re)connection may wait for the server: each failing statement waits this long per
    // reconnection attempt, with the interface blocked, so it stays short. A bad value: the
    // default.
    int dbConnectTimeoutSeconds = 3;
    // Seconds a statement, fetch, commit or rollback may wait for an answer before it is cut off
    // and handled as a lost connection (1 to 600). A bad value: the default.
    int dbStatementTimeoutSeconds = 15;
    // [Echo]
    std::string echoHost = "127.0.0.1";
    int echoPort = 7;
    // [Updates]
    std::string updateEchoHost;  // the update server's echo host (updater)
    // The update server's FTP transfers (updater and the client's hand-over), in seconds and bytes
    // a second; a bad value: the default.
    int ftpConnectTimeoutSeconds = 30;    // ConnectTimeout: lookup and connection
    int ftpLeastBytesPerSecond = 1024;    // LeastSpeed: slower than this ...
    int ftpLeastSpeedSeconds = 60;        // LeastSpeedTime: ... for this long ends a transfer
    int ftpReplyTimeoutSeconds = 30;      // ReplyTimeout: one control reply
    int ftpTransferTimeoutSeconds = 600;  // TransferTimeout: one transfer as a whole
    // [Web]
    std::string archiveListUrl;     // base address of the archive-list web server
    std::string caFile;             // extra CA bundle for HTTPS
    std::string picturesUrl;        // base address of the event pictures over HTTP (tests, demo)
    std::string securePicturesUrl;  // the same pictures over HTTPS
    // [Recording]
    std::string recordingUser;
    std::string recordingPassword;
    std::string recordingHost;
    std::string recordingPort = "8086";
    // [Updater]
    std::string localDbUser;
    std::string localDbPassword;
    std::string registryFile;
    std::string appFolder;  // the application's folder; empty: the working folder
    // [Signing]
    std::string trustedKeys;  // public-key files (PEM), separated by ';'; only keys to trust

    // What was refused while the file was read, naming the setting and the reason.
    std::vector<std::string> refusedSettings;
    // The refusals as a note to add to a message: " (...)", or empty.
    std::string RefusalNote() const;

    static std::string DefaultPath();
    static InstallSettings Load();  // from DefaultPath()
    static InstallSettings FromFile(const std::string& path);
    static InstallSettings FromIni(const platform::os::IniFile& ini);
};

// Connection parameters of the service database from the [Database] settings.
platform::db::ConnectionParams CorvellaParams(const InstallSettings& settings);

// FTP settings with the [Updates] time-outs and least speed; host, port and login left empty.
platform::net::FtpSettings UpdateServerFtpSettings(const InstallSettings& settings);
