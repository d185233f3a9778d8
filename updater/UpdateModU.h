#pragma once
// The run's three one-shot timers, the FTP client's settings and its progress handlers.

#include "platform/net/FtpClient.h"
#include "platform/ui/Timer.h"

#include <chrono>
#include <cstdint>
#include <string>

inline constexpr int kStepPauseMs = 3000;

class TUpdateMod {
public:
    TUpdateMod();

    platform::ui::Timer Timer1, Timer2, Timer3;
    // Passive, IPv4, 30 s to connect, 60 s without data ends a transfer; the server comes from
    // block 1 of wBlocks.
    platform::net::FtpSettings FtpData;
    std::string PrgmDir;  // the updater's folder, with a trailing "/"

    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    void FtpDataWorkBegin();
    void FtpDataWork(std::uint64_t received);
    void FtpDataWorkEnd();

private:
    std::chrono::steady_clock::time_point lastServed_{};
};
