#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "tools/tools.h"

namespace tvo {

namespace {

// Written by the signal handler on any thread; nothing else is ordered against it.
std::atomic<int> ctrlCCount{0};
static_assert(std::atomic<int>::is_always_lock_free, "the interrupt counter is used in a signal handler");

constexpr int kMaxPresses = 5;
constexpr int kForcedExitStatus = 128 + SIGINT;

void WriteStderr(const char* text, std::size_t n) {
    // Only async-signal-safe calls here; a short or failed write is not retried.
    ssize_t written = ::write(STDERR_FILENO, text, n);
    (void)written;
}

}  // namespace

void Tools::InstallCtrlC() {
    ::signal(SIGINT, &Tools::CtrlCHandler);
}

void Tools::CtrlCHandler(int) {
    static const char kPressed[] = "A Tarvo user has pressed ctrl-c\n";
    static const char kKilled[] = "Tarvo forced killed by ctrl-c\n";
    WriteStderr(kPressed, sizeof(kPressed) - 1);
    int count = ctrlCCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (count > kMaxPresses) {
        WriteStderr(kKilled, sizeof(kKilled) - 1);
        // Not 0: a forced end must not look like success to the parent process.
        ::_exit(kForcedExitStatus);
    }
}

int Tools::GetCtrlC() {
    return ctrlCCount.load(std::memory_order_relaxed);
}

void Tools::ResetCtrlC() {
    ctrlCCount.store(0, std::memory_order_relaxed);
}

}  // namespace tvo
