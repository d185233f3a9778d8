#pragma once
// FTP transfer settings of one download; one instance for the life of the program.

#include <string>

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

    // Fetches sFile into fName by the compressed-download rule (with "<sFile>.sig" beside it),
    // in the updates folder. True when this run produced fName; a network failure or a name that
    // is not a bare file name gives false. Throws std::runtime_error for corrupt compressed data.
    bool DownloadFile();
    bool DownloadFile(const std::string& folder);
    // Where fName lands: the updates folder (or the folder given to DownloadFile).
    std::string LocalPath() const { return folder_ + "/" + fName; }

private:
    std::string folder_;
};

extern TFtpObj* FtpObj;
