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
};

extern TFtpObj* FtpObj;
