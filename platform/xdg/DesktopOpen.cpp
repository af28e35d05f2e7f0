#include "platform/xdg/DesktopOpen.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/Notice.h"

extern char** environ;

namespace xdg {
namespace {

// The first executable file of that name in a folder of $PATH (the usual default when unset).
// An empty or relative entry of $PATH would search the current folder: those are skipped.
std::string FindOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
        if (!folder.starts_with('/')) continue;
        std::string candidate = std::string(folder) + "/" + std::string(name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace

void OpenWithDesktop(const std::string& target) {
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) {
        settings::NoticeOnce("xdg-open was not found on PATH: nothing can be opened");
        return;
    }
    std::string program = opener, argument = target;
    char* const argv[] = {program.data(), argument.data(), nullptr};
    // Twice forked: the opener's parent ends at once and is reaped here, so the opener
    // belongs to init and the program never waits for it. Between fork and exec only
    // async-signal-safe calls: other threads may hold any lock at the moment of the fork.
    const pid_t child = ::fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::setsid();  // a signal to the program's process group does not reach it
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            for (int signal : {SIGPIPE, SIGCHLD}) ::sigaction(signal, &byDefault, nullptr);
            ::execve(argv[0], argv, environ);
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
}

}  // namespace xdg
