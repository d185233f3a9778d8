// Listens on a loopback port, prints it and forwards to the target port with the delay each way
// until it is terminated.

#include "tests/support/DelayingProxy.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <target port> <delay ms each way>\n", argv[0]);
        return 2;
    }
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    testsupport::DelayingProxy proxy(std::atoi(argv[1]),
                                     std::chrono::milliseconds(std::atoi(argv[2])));
    std::printf("%d\n", proxy.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&ending, &signal);
    return 0;
}
