#pragma once
// The process's one sound device: SDL's audio, and SDL_mixer at a fixed output format
// (signed 16-bit in machine order, stereo, chunks of 1024 sample frames). The first player with
// sound opens it; it stays open until the program ends, after every player is gone.

#include <cstdint>
#include <stdexcept>

namespace sounddevice {

constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;
// Tried in this order; the first that opens is kept for the rest of the process.
constexpr int kCandidateRates[] = {44100, 48000, 96000, 192000};

// The device (or SDL's sound) cannot be started: there is no sound output on this machine.
class TSoundDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Mix_OpenAudio's signature; tests replace it to refuse a rate.
using TMixerOpen = int (*)(int frequency, std::uint16_t format, int channels, int chunksize);
// Null restores Mix_OpenAudio.
void SetMixerOpen(TMixerOpen open);

// The reason given when the device refuses every rate and SDL says nothing.
inline constexpr const char* kNoReasonGiven = "the sound device refused every rate tried";
// Opens the device when it is not open yet and returns its rate. Throws TSoundDeviceError
// "Could not init SDL" or "SDL_OpenAudio:<SDL's error>" (kNoReasonGiven when SDL gives none).
int OpenSoundDevice();
// The device's rate, 0 while it never opened.
int ChosenRate();
bool DeviceOpen();
// A player's mixer channel was opened (the count only grows).
void CountChannelOpened();
int ChannelsOpened();

// At program end: closes the mixer and quits SDL when they were started. Also lets a test start
// from a closed device with no rate chosen.
void CloseSoundDevice();

}  // namespace sounddevice
