#pragma once
// Locks shared by every player of the process.

#include <mutex>

// Taken by the sound path around each fill of the mixer buffer.
std::mutex& MixerMutex();
// Serialises the input interrupt callback across all players.
std::mutex& InterruptLock();
