#include "platform/Signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the handler on whichever thread takes the signal and read by every worker: an atomic
// that needs no lock is both safe in a handler and free of data races between threads.
std::atomic<int> gInterruption{0};
std::atomic<int> gWakeRead{-1};
std::atomic<int> gWakeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free);

sigset_t InterruptionSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterruptions) {
        sigaddset(&set, signal);
    }
    return set;
}

extern "C" void RecordInterruption(int signal) {
    const int saved = errno;
    int none = 0;
    gInterruption.compare_exchange_strong(none, signal);
    const int wake = gWakeWrite.load();
    if (wake >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake, &byte, 1);
    }
    errno = saved;
}

} // namespace

static_assert(sizeof(sigset_t) <= sizeof(TInterruptionsHeld::TFormer),
              "the signal mask held must fit the room kept for it");

TInterruptionsHeld::TInterruptionsHeld() {
    const sigset_t held = InterruptionSet();
    ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(FFormer));
}

TInterruptionsHeld::~TInterruptionsHeld() {
    ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(FFormer), nullptr);
}

void CatchInterruptions() {
    if (gWakeRead.load() < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            gWakeRead.store(fds[0]);
            gWakeWrite.store(fds[1]);
        }
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RecordInterruption;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kInterruptions) {
        ::sigaction(signal, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    // A program started with them held (as a parent may leave them) takes them from now on;
    // one already waiting is recorded at once.
    const sigset_t caught = InterruptionSet();
    ::pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
}

int Interruption() {
    return gInterruption.load();
}

TFileHandle::TNative InterruptionWakeup() {
    const int read = gWakeRead.load();
    return read < 0 ? TFileHandle::kInvalid : read;
}

void DrainInterruptionWakeup() {
    const int read = gWakeRead.load();
    char drained[64];
    while (read >= 0 && ::read(read, drained, sizeof drained) > 0) {
    }
}
