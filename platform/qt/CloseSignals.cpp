#include "platform/qt/CloseSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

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

void OnCloseSignals(std::function<void()> close) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
        char buffer[16];
        [[maybe_unused]] ssize_t ignored = ::read(signalPipe[0], buffer, sizeof buffer);
        close();
    });
    struct sigaction action {};
    action.sa_handler = WriteToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void OnSessionEnd(std::function<void()> save, std::function<void()> close) {
    // Qt asks for the data once for every save the session manager starts, whether or not a
    // log-out follows; a cancelled log-out sends nothing more.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
                     [save = std::move(save)](QSessionManager&) { save(); });
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, qGuiApp, std::move(close));
}

void SaveAtExit(std::function<void()> save) {
    static const bool registered = std::atexit(RunSaveAtExit) == 0;
    if (!registered) return;
    uiThread = std::this_thread::get_id();
    SaveAtExitCall() = std::move(save);
}

void CancelSaveAtExit() { SaveAtExitCall() = nullptr; }
