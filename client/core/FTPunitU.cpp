/*
 * Turns one object's settings into a download request, and turns the failures it catches into
 * false plus a reason in LastError. The folder is remembered, so LocalPath and LocalFiles can
 * afterwards name what that run may have left.
 */
#include "client/core/FTPunitU.h"

#include "common/CompressedDownload.h"

#include <cstdint>
#include <stdexcept>

TFtpObj* FtpObj = nullptr;

std::vector<std::string> TFtpObj::LocalFiles() const {
    std::vector<std::string> files = {LocalPath(), LocalPath() + ".sig"};
    // Skipped when sFile equals fName, which is already listed, or when it is not a bare name,
    // which could point outside the folder.
    if (IsCompressedSource(sFile) && sFile != fName && IsBareFileName(sFile))
        files.push_back(folder_ + "/" + sFile);
    return files;
}

bool TFtpObj::DownloadFile() {
    return DownloadFile(UpdatesFolder());
}

bool TFtpObj::DownloadFile(const std::string& folder) {
    // Set before anything can fail, so LocalFiles names this run's folder even after false.
    folder_ = folder;
    LastError.clear();
    DownloadRequest request;
    // Must come first: copying Limits later would overwrite the host, port and login set below.
    request.server = Limits;
    request.server.host = Host;
    request.server.port = static_cast<uint16_t>(Port);
    request.server.user = UserName;
    request.server.password = PassWord;
    request.directory = Directory;
    request.remoteName = sFile;
    request.localName = fName;
    request.folder = folder;
    request.withSignature = true;
    request.onProgress = OnProgress;
    try {
        if (DownloadByRule(request)) return true;
        LastError = "FTP download at " + Host + ": " + fName + " did not arrive";
    } catch (const platform::net::NetError& e) {
        LastError = e.what();
    } catch (const std::invalid_argument& e) {
        LastError = e.what();
    } catch (const DamagedDownload& e) {
        LastError = e.what();  // reported as a file that did not download
    } catch (const UnsignedDownload& e) {
        LastError = e.what();  // nothing was fetched
    } catch (const std::runtime_error& e) {
        LastError = e.what();  // the updates folder cannot be written
    }
    return false;
}
