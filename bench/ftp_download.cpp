// Cost of the updater's FTPdownload (fetch, streamed inflation, signature check, sync, rename) of a
// 50 MB compressed release from a local FTP server, against curl piped into zlib-flate in the
// same run. Prints the medians and their ratio (target: at most 1.2). For comparison it also
// times the reference with the steps the updater may not skip: the signature check (openssl) and
// the sync of the file.

#include "bench/BenchProgram.h"
#include "bench/Median.h"
#include "updater/Globals.h"
#include "updater/MainFrmU.h"
#include "updater/ServerModU.h"
#include "updater/UpdateModU.h"

#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "tests/support/FtpTestServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Size of the release before compression, 52 428 800 bytes. The short form lowers it to 2 MiB,
// which has to happen before WriteRelease reads it.
std::size_t releaseBytes = 50u * 1024 * 1024;
int timedRuns = 5;

// Returns the status of the shell, 0 for success. For a pipeline that is the status of its last
// command, so for curl piped into zlib-flate it is zlib-flate's.
int Shell(const std::string& command) {
    return std::system(command.c_str());
}

// Program-like content: compresses to about a third, like a release.
void WriteRelease(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    // The fixed seed gives the same bytes on each run, so figures from different runs compare the
    // same content.
    unsigned state = 12345;
    for (std::size_t written = 0; written < releaseBytes; written += line.size()) {
        // Unsigned arithmetic wraps at 2^32 by definition. From 12345 the first state is
        // 3554416254, and shifted right by 8 bits it gives the line "section 0 value 13884438".
        // That line is 25 bytes long, so the next one starts with "section 25".
        state = state * 1103515245u + 12345u;
        line = "section " + std::to_string(written) + " value " + std::to_string(state >> 8) + "\n";
        out << line;
    }
}

}  // namespace

// Returns 0 only when each download and reference command succeeded and the updater's file equals
// the release. The speed ratio is printed but does not change the result.
int main(int argc, char** argv) {
    EndWithChildrenOnSignal();
    TBenchArguments args("bench_ftp_download",
                         "The updater's FTPdownload of a 50 MB compressed release from an FTP "
                         "server of its own on loopback against curl piped into zlib-flate.",
                         {{"--runs", "N", "downloads of each (5; 1 in the short form)"}});
    args.Parse(argc, argv);
    timedRuns = args.Int("--runs", 5, 1);
    if (args.Short()) releaseBytes = 2u * 1024 * 1024;
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // before it. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto dialogs = platform::ui::Dialogs::InstallRecorder();
    platform::ui::Application app(argc, argv);

    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a string literal.
    char pattern[] = "/tmp/bench-ftp.XXXXXX";
    const std::string root = mkdtemp(pattern);
    fs::create_directories(root + "/ftp/updates");
    fs::create_directories(root + "/app");
    // Downloads are checked in the updates folder; here one on the application folder's disk.
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    const std::string plain = root + "/release.bin";
    const std::string published = root + "/ftp/updates/release.zip";
    WriteRelease(plain);
    const std::string key = root + "/k.pem", pub = root + "/p.pem";
    // The signature is made over the uncompressed release but stored beside the compressed one, as
    // release.zip.sig. Despite its name, release.zip holds a bare zlib stream, which is what
    // zlib-flate writes and reads back.
    if (Shell("openssl genpkey -algorithm ed25519 -out " + key + " && openssl pkey -in " + key +
              " -pubout -out " + pub + " && openssl pkeyutl -sign -rawin -inkey " + key + " -in " +
              plain + " -out " + published + ".sig && zlib-flate -compress < " + plain + " > " +
              published) != 0) {
        std::fprintf(stderr, "cannot make the release (needs openssl and zlib-flate from qpdf)\n");
        return 1;
    }
    testenv::FtpTestServer server(root + "/ftp");
    if (!server.Running()) return 1;

    InstallSettings settings;
    settings.appFolder = root + "/app";
    settings.trustedKeys = pub;
    // Each global pointer is set before the next object is constructed. The objects live on main's
    // stack, so the pointers are valid only until main returns.
    TServerMod serverMod(settings);
    ServerMod = &serverMod;
    TUpdateMod updateMod;
    UpdateMod = &updateMod;
    TMainFrm mainFrm;
    MainFrm = &mainFrm;
    // The server's root is the ftp folder, so this is the same directory that the curl address
    // below names.
    mainFrm.FTP_UpdatesDir = "/updates";
    updateMod.FtpData.host = "127.0.0.1";
    updateMod.FtpData.port = server.Port();
    updateMod.FtpData.user = "anonymous";

    std::vector<double> ours, reference, checked;
    const std::string curl = "curl -s ftp://127.0.0.1:" + std::to_string(server.Port()) +
                             "/updates/release.zip | zlib-flate -uncompress > " + root +
                             "/curl.bin";
    // Does the whole fetch again, then verifies the inflated file against the published signature
    // and syncs that one file. The && chain makes a failed check fail the command.
    const std::string curlChecked = curl + " && openssl pkeyutl -verify -rawin -pubin -inkey " +
                                    pub + " -in " + root + "/curl.bin -sigfile " + published +
                                    ".sig > /dev/null && sync " + root + "/curl.bin";
    // The three variants take turns within each round, so a slow spell of the machine falls on all
    // of them and not on one alone.
    for (int run = 0; run < timedRuns; ++run) {
        auto start = Clock::now();
        if (!mainFrm.FTPdownload("release.zip", "release.bin")) return 1;
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        if (Shell(curl) != 0) return 1;
        reference.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        if (Shell(curlChecked) != 0) return 1;
        checked.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // Compares the file left by the last round, outside the timed parts.
    const bool same = Shell("cmp -s " + plain + " " + root + "/app/release.bin") == 0;
    // The ratio is taken between the medians, not per round: 0.60 s against 0.50 s prints 1.20,
    // just at the target.
    std::printf(
        "FTPdownload %.3f s, curl | zlib-flate %.3f s, ratio %.2f (target <= 1.2), output %s\n",
        Median(ours), Median(reference), Median(ours) / Median(reference),
        same ? "equal" : "DIFFERS");
    std::printf(
        "with the check and the sync: curl | zlib-flate, openssl verify, sync %.3f s, ratio %.2f\n",
        Median(checked), Median(ours) / Median(checked));
    // The globals are cleared while their objects still exist, so they do not dangle during the
    // destructors at the end of main.
    MainFrm = nullptr;
    UpdateMod = nullptr;
    ServerMod = nullptr;
    fs::remove_all(root);
    return same ? 0 : 1;
}
