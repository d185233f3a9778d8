#include "client/player/sound/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

namespace sounddevice {

namespace {

int DefaultMixerOpen(int frequency, std::uint16_t format, int channels, int chunksize) {
    return Mix_OpenAudio(frequency, format, channels, chunksize);
}

// Plain values with constant initialisation: the library lifetime closes the device during
// static destruction, when objects with destructors of this unit may already be gone.
constinit std::atomic<TMixerOpen> mixerOpen{nullptr};
constinit std::atomic<int> chosenRateIndex{-1};
constinit std::atomic<int> channelsOpened{0};
constinit std::atomic<bool> sdlStarted{false};
constinit std::atomic<bool> deviceOpen{false};

// Not the mixer's mutex: the mixer thread holds that one, and Mix_OpenAudio waits for it.
std::mutex& DeviceMutex() {
    static std::mutex* mutex = new std::mutex;  // never destroyed, usable at program end
    return *mutex;
}

// SDL's reason for the last refusal; empty while it gave none.
std::string& LastRefusal() {
    static std::string* reason = new std::string;  // under DeviceMutex, never destroyed
    return *reason;
}

bool TryOpen(int rate) {
    TMixerOpen open = mixerOpen.load();
    if (!open) {
        open = DefaultMixerOpen;
    }
    SDL_ClearError();
    if (open(rate, AUDIO_S16SYS, kChannels, kChunkSize) == 0) {
        return true;
    }
    const char* error = SDL_GetError();
    if (error && *error) {
        LastRefusal() = error;
    }
    return false;
}

// SDL's reason, or ours when SDL gave none.
TSoundDeviceError OpenFailure() {
    const std::string reason = LastRefusal().empty() ? std::string(kNoReasonGiven) : LastRefusal();
    return TSoundDeviceError(std::string("SDL_OpenAudio:") + reason);
}

}  // namespace

void SetMixerOpen(TMixerOpen open) {
    mixerOpen.store(open);
}

int OpenSoundDevice() {
    std::lock_guard lock(DeviceMutex());
    const int index = chosenRateIndex.load();
    if (deviceOpen.load()) {
        return kCandidateRates[index];
    }
    // No timer subsystem: nothing here uses SDL's timers, and its thread would wake every
    // millisecond for as long as the process lives.
    if (SDL_Init(SDL_INIT_AUDIO) < 0) {
        throw TSoundDeviceError("Could not init SDL");
    }
    sdlStarted.store(true);
    LastRefusal().clear();
    if (index >= 0) {
        if (!TryOpen(kCandidateRates[index])) {
            throw OpenFailure();
        }
        deviceOpen.store(true);
        return kCandidateRates[index];
    }
    for (int i = 0; i < static_cast<int>(std::size(kCandidateRates)); ++i) {
        if (TryOpen(kCandidateRates[i])) {
            chosenRateIndex.store(i);
            deviceOpen.store(true);
            return kCandidateRates[i];
        }
    }
    throw OpenFailure();
}

int ChosenRate() {
    const int index = chosenRateIndex.load();
    return index >= 0 ? kCandidateRates[index] : 0;
}

bool DeviceOpen() {
    return deviceOpen.load();
}

void CountChannelOpened() {
    channelsOpened.fetch_add(1);
}

int ChannelsOpened() {
    return channelsOpened.load();
}

void CloseSoundDevice() {
    std::lock_guard lock(DeviceMutex());
    if (deviceOpen.exchange(false)) {
        Mix_CloseAudio();
    }
    if (sdlStarted.exchange(false)) {
        SDL_Quit();
    }
    chosenRateIndex.store(-1);
    channelsOpened.store(0);
}

}  // namespace sounddevice
