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
    // Passive, IPv4; the time-outs and least speed of [Updates] (30 s to connect, less than
    // 1 KiB/s for 60 s ends a transfer) and the server of block 1 of wBlocks are set by the run.
    platform::net::FtpSettings FtpData;
    std::string PrgmDir;  // the updater's folder, with a trailing "/"

    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    void FtpDataWorkBegin();
    void FtpDataWork(std::uint64_t received);
    void FtpDataWorkEnd();
    // Asked by the FTP client many times a second, also while it waits for a reply: the window is
    // served a few dozen times a second, and a transfer ends once the program is to end (window
    // closed, SIGTERM).
    bool FtpDataAbort();

private:
    std::chrono::steady_clock::time_point lastServed_{};
};
