#include "client/core/FTPunitU.h"

#include "common/CompressedDownload.h"

#include <cstdint>
#include <stdexcept>

TFtpObj* FtpObj = nullptr;

bool TFtpObj::DownloadFile() {
    return DownloadFile(UpdatesFolder());
}

bool TFtpObj::DownloadFile(const std::string& folder) {
    folder_ = folder;
    DownloadRequest request;
    request.server.host = Host;
    request.server.port = static_cast<uint16_t>(Port);
    request.server.user = UserName;
    request.server.password = PassWord;
    request.directory = Directory;
    request.remoteName = sFile;
    request.localName = fName;
    request.folder = folder;
    request.withSignature = true;
    try {
        return DownloadByRule(request);
    } catch (const platform::net::NetError&) {
        return false;
    } catch (const std::invalid_argument&) {
        return false;
    } catch (const DamagedDownload&) {
        return false;  // reported as a file that did not download
    }
}
