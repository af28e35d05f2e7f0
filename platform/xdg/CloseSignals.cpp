#include "platform/xdg/CloseSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace xdg {
namespace {

int signalPipe[2] = {-1, -1};

void WriteToPipe(int) {
    const int savedErrno = errno;  // the interrupted code may be about to read errno
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);  // async-signal-safe
    errno = savedErrno;
}

// Never destroyed: made after the exit handler is registered, it would be gone before the
// handler runs.
std::function<void()>& SaveAtExitCall() {
    static std::function<void()>& save = *new std::function<void()>;
    return save;
}

std::thread::id uiThread;

void RunSaveAtExit() {
    // exit() from another thread would race the UI thread that owns the form: no save then.
    if (std::this_thread::get_id() != uiThread) return;
    if (auto save = std::exchange(SaveAtExitCall(), nullptr)) save();
}

}  // namespace

int CloseSignalDescriptor() {
    if (signalPipe[0] >= 0) return signalPipe[0];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = WriteToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    return signalPipe[0];
}

void TakeCloseSignal(int descriptor) {
    char buffer[16];
    [[maybe_unused]] ssize_t ignored = ::read(descriptor, buffer, sizeof buffer);
}

void SaveAtExit(std::function<void()> save) {
    static const bool registered = std::atexit(RunSaveAtExit) == 0;
    if (!registered) return;
    uiThread = std::this_thread::get_id();
    SaveAtExitCall() = std::move(save);
}

void CancelSaveAtExit() { SaveAtExitCall() = nullptr; }

}  // namespace xdg
