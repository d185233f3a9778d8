/*
 * Hands out two process-wide mutexes, each built on first use.
 */
#include "client/player/PlayerLocks.h"

std::mutex& MixerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::mutex& InterruptLock() {
    static std::mutex mutex;
    return mutex;
}
