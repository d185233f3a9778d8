#include "client/core/FTPunitU.h"

TFtpObj* FtpObj = nullptr;
