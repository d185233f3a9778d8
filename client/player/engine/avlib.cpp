/*
 * Checks the versions of the linked media libraries and sets FFmpeg up for the process. The public
 * Load and Unload functions take loadMutex and leave the FFmpeg work to the Locked helpers, so
 * LoadSDLLibraries can run both parts under one lock. Three flags remember what has been done; a
 * failed check throws before its flag is set, which is why the next call repeats it.
 * libraryLifetime undoes the set-up when the program's static objects are destroyed.
 */
#include "client/player/engine/avlib.h"

#include "client/player/AVLogBridge.h"
#include "client/player/FFmpeg.h"
#include "client/player/inputs/AirAudio.h"
#include "client/player/inputs/BitmapCap.h"
#include "client/player/inputs/BufferProtocol.h"
#include "client/player/inputs/DownloadProtocol.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/inputs/ScreenCapWin.h"
#include "client/player/inputs/StreamProtocol.h"
#include "client/player/sound/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cfenv>
#include <mutex>
#include <stdexcept>
#include <string>

namespace avlib {
const char* const kSoundLibraryName = "libSDL-1.2.so.0";
const char* const kMixerLibraryName = "libSDL_mixer-1.2.so.0";
}  // namespace avlib

namespace {

struct LibraryVersion {
    const char* name;
    // Gives the version found at run time, packed into one integer in the same way as
    // builtVersion.
    unsigned (*runtimeVersion)();
    unsigned builtVersion;
};

#define TAV_SONAME(lib, major) "lib" #lib ".so." #major
// The extra level lets the version macro expand to its number before # turns it into text;
// TAV_SONAME alone would put the macro's name into the file name.
#define TAV_SONAME_OF(lib, major) TAV_SONAME(lib, major)

// In the order the libraries depend on each other.
const LibraryVersion kFFmpegLibraries[] = {
    {TAV_SONAME_OF(avutil, LIBAVUTIL_VERSION_MAJOR), avutil_version, LIBAVUTIL_VERSION_INT},
    {TAV_SONAME_OF(swresample, LIBSWRESAMPLE_VERSION_MAJOR), swresample_version,
     LIBSWRESAMPLE_VERSION_INT},
    {TAV_SONAME_OF(swscale, LIBSWSCALE_VERSION_MAJOR), swscale_version, LIBSWSCALE_VERSION_INT},
    {TAV_SONAME_OF(avcodec, LIBAVCODEC_VERSION_MAJOR), avcodec_version, LIBAVCODEC_VERSION_INT},
    {TAV_SONAME_OF(avformat, LIBAVFORMAT_VERSION_MAJOR), avformat_version, LIBAVFORMAT_VERSION_INT},
    {TAV_SONAME_OF(avfilter, LIBAVFILTER_VERSION_MAJOR), avfilter_version, LIBAVFILTER_VERSION_INT},
    {TAV_SONAME_OF(avdevice, LIBAVDEVICE_VERSION_MAJOR), avdevice_version, LIBAVDEVICE_VERSION_INT},
};

std::runtime_error CanNotLoad(const char* library) {
    return std::runtime_error(std::string("Can not load ") + library);
}

// The interface of a library changes with its major version; a newer minor version keeps it.
bool CompatibleVersion(unsigned runtime, unsigned built) {
    return AV_VERSION_MAJOR(runtime) == AV_VERSION_MAJOR(built) &&
           AV_VERSION_MINOR(runtime) >= AV_VERSION_MINOR(built);
}

// Stricter than CompatibleVersion: the minor version must match exactly and only the patch level
// may be newer. Built with 1.2.14, 1.2.15 passes and 1.2.13 fails. A null runtime version fails
// too.
bool CompatibleSdlVersion(const SDL_version* runtime, const SDL_version& built) {
    return runtime && runtime->major == built.major && runtime->minor == built.minor &&
           runtime->patch >= built.patch;
}

// Guards the three flags below. It is not recursive, so the Locked helpers expect it to be held
// and must not take it themselves.
std::mutex loadMutex;
bool ffmpegChecked = false;
bool ffmpegRegistered = false;
bool sdlChecked = false;

void CheckFFmpegVersions() {
    for (const auto& library : kFFmpegLibraries) {
        if (!CompatibleVersion(library.runtimeVersion(), library.builtVersion)) {
            throw CanNotLoad(library.name);
        }
    }
}

void RegisterFFmpeg() {
    // The library's floating-point code must never trap in the program.
    fedisableexcept(FE_ALL_EXCEPT);
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    avformat_network_init();
    avdevice_register_all();
    RegisterOwnInputs();
    av_log_set_callback(FFmpegLogCallback);
}

void LoadFFmpegLocked() {
    if (!ffmpegChecked) {
        CheckFFmpegVersions();
        ffmpegChecked = true;
    }
    if (!ffmpegRegistered) {
        RegisterFFmpeg();
        ffmpegRegistered = true;
    }
}

void UnloadFFmpegLocked() {
    // The flag pairs each network deinit with one init, so an unload without a load, or a second
    // one, leaves FFmpeg's state alone.
    if (ffmpegRegistered) {
        av_log_set_callback(av_log_default_callback);
        avformat_network_deinit();
    }
    ffmpegRegistered = false;
    ffmpegChecked = false;
}

// At the end of the program, after every player is gone.
struct LibraryLifetime {
    // The sound device is closed before the library state is dropped. UnloadSDLLibraries locks
    // loadMutex, which is defined above this object and therefore outlives it.
    ~LibraryLifetime() {
        sounddevice::CloseSoundDevice();
        UnloadSDLLibraries();
    }
} libraryLifetime;

}  // namespace

void LoadFFmpegLibraries() {
    std::lock_guard lock(loadMutex);
    LoadFFmpegLocked();
}

void LoadSDLLibraries() {
    std::lock_guard lock(loadMutex);
    LoadFFmpegLocked();
    if (sdlChecked) {
        return;
    }
    // SDL_VERSION fills in the version of the headers compiled against; SDL_Linked_Version reports
    // the library actually loaded.
    SDL_version builtSdl;
    SDL_VERSION(&builtSdl);
    if (!CompatibleSdlVersion(SDL_Linked_Version(), builtSdl)) {
        throw CanNotLoad(avlib::kSoundLibraryName);
    }
    SDL_version builtMixer;
    SDL_MIXER_VERSION(&builtMixer);
    if (!CompatibleSdlVersion(Mix_Linked_Version(), builtMixer)) {
        throw CanNotLoad(avlib::kMixerLibraryName);
    }
    sdlChecked = true;
}

void UnloadFFmpegLibraries() {
    std::lock_guard lock(loadMutex);
    UnloadFFmpegLocked();
}

// Callers are not counted: one call undoes the set-up for the whole process, FFmpeg included,
// however many loads came before.
void UnloadSDLLibraries() {
    std::lock_guard lock(loadMutex);
    UnloadFFmpegLocked();
    sdlChecked = false;
}

// Our own input protocols and formats are reached through our own table before
// avformat_open_input: FFmpeg 5.1 keeps its registration internal. Registering twice is harmless.
void RegisterOwnInputs() {
    RegisterDownloadProtocol();
    RegisterBufferProtocol();
    RegisterStreamProtocol();
    RegisterBitmapFormats();
    RegisterScreenCapFormat();
    RegisterAirFormat();
}

bool FFmpegLibrariesLoaded() {
    std::lock_guard lock(loadMutex);
    return ffmpegRegistered;
}
