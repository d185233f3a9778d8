#pragma once
// FTP transfer settings of one download; one instance for the life of the program.

#include "platform/net/FtpClient.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TFtpObj {
public:
    int Port = 0;
    std::string Host;
    std::string UserName;
    std::string PassWord;
    bool Passive = false;
    std::string TransferType;
    std::string Directory;
    std::string sFile;
    int sFileSize = 0;
    std::string fName;
    int fFileSize = 0;
    // Time-outs and least speed of the transfers (host, port and login come from the fields).
    platform::net::FtpSettings Limits;
    // Why the last DownloadFile gave false, in the network layer's words (empty after success).
    std::string LastError;
    // Told the bytes received so far and the size (0 while unknown), on the downloading thread.
    std::function<void(std::uint64_t received, std::uint64_t total)> OnProgress;

    // Fetches sFile into fName by the compressed-download rule (with "<sFile>.sig" beside it),
    // in the updates folder. True when this run produced fName; a network failure, a name that
    // is not a bare file name, damaged or oversize data give false (LastError says why).
    bool DownloadFile();
    bool DownloadFile(const std::string& folder);
    // Where fName lands: the updates folder (or the folder given to DownloadFile).
    std::string LocalPath() const { return folder_ + "/" + fName; }
    // Every file the last download may have left there: fName, its signature and the compressed
    // copy under sFile.
    std::vector<std::string> LocalFiles() const;

private:
    std::string folder_;
};

extern TFtpObj* FtpObj;
