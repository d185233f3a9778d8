#pragma once
// Process-wide set-up of the media libraries (FFmpeg, SDL 1.2 and SDL_mixer 1.2, linked directly).

namespace avlib {
// File names of the libraries as the messages name them ("libavcodec.so.59").
extern const char* const kSoundLibraryName;
extern const char* const kMixerLibraryName;
}  // namespace avlib

// Checks that the FFmpeg libraries found at run time are the generation built for and, once per
// process, initialises them: folded repeated log lines, networking, devices, our own inputs, and
// the log bridge. Throws std::runtime_error "Can not load <library>" on a mismatch; a later call
// checks again.
void LoadFFmpegLibraries();
// LoadFFmpegLibraries, then the same check of SDL and SDL_mixer. Nothing of SDL is initialised
// here; the sound path opens the device on first use.
void LoadSDLLibraries();
// Undo the initialisation (log callback back to the library's own, networking released); the
// next Load initialises again.
void UnloadFFmpegLibraries();
void UnloadSDLLibraries();

// True once LoadFFmpegLibraries has initialised the libraries.
bool FFmpegLibrariesLoaded();
