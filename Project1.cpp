// The program: read the command line, choose the front end, make sure there is a display,
// then create the application, the desktop layer and the form and run the loop. With the
// native Wayland front end built in, each front end is a shared module carried inside the
// program as data and loaded only when it runs: a figure on Wayland maps no Qt library, and
// one on X11 none of the Wayland front end's (cairo, pango, GIO).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/xdg/DisplayProbe.h"
#include "platform/xdg/ExecutablePath.h"
#include "settings/SettingsPath.h"
#include "window/CommandLine.h"
#include "window/Unit1.h"
#ifdef FIGURINE_WITH_WAYLAND
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <span>

#include "platform/wayland/FrontEndChoice.h"
#else
#include "platform/qt/QtMain.h"
#endif

TFrm1* Frm1 = nullptr;

#ifdef FIGURINE_WITH_WAYLAND
namespace assets {
std::span<const unsigned char> QtFrontEndModule();       // figurine-qt.so
std::span<const unsigned char> WaylandFrontEndModule();  // figurine-wayland.so
}
#endif

namespace {

// The running executable, as the settings file is named after it.
std::string ExecutableFile(const char* argv0) {
    const std::string self = xdg::OwnExecutablePath();
    return self.empty() ? std::string(argv0) : self;
}

#ifdef FIGURINE_WITH_WAYLAND
// The carried bytes are read once, to be copied; their whole pages are then handed back, so
// that the module is not resident twice (they are read again from the file if ever needed).
void ForgetPages(std::span<const unsigned char> bytes) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(bytes.data()) + page - 1) / page * page;
    const auto end = (std::uintptr_t(bytes.data()) + bytes.size()) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// Loads a carried module from memory (a memory file), once: the program needs no file
// beside it and may be copied anywhere.
void* LoadCarried(std::span<const unsigned char> bytes, const char* name) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += std::size_t(n);
    }
    ForgetPages(bytes);
    void* loaded = written == bytes.size() ? dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL)
                                           : nullptr;
    ::close(fd);  // the mapping stays
    return loaded;
}

void* QtModule() {
    static void* const module = LoadCarried(assets::QtFrontEndModule(), "figurine-qt.so");
    return module;
}

void* WaylandModule() {
    static void* const module = LoadCarried(assets::WaylandFrontEndModule(), "figurine-wayland.so");
    return module;
}

// A function of a carried module; null, having said why, when it cannot be loaded.
void* ModuleFunction(void* module, const char* frontEnd, const char* name) {
    if (module)
        if (void* function = dlsym(module, name)) return function;
    const char* why = dlerror();
    std::fprintf(stderr, "figurine: the %s front end cannot be loaded: %s\n", frontEnd, why ? why : "no memory for it");
    return nullptr;
}

void* QtModuleFunction(const char* name) { return ModuleFunction(QtModule(), "Qt", name); }

int RunWayland(const std::string& program, const std::string& why) {
    using Entry = int (*)(const char*, const char*, TFrm1**);
    auto* run = reinterpret_cast<Entry>(ModuleFunction(WaylandModule(), "Wayland", "figurine_run_wayland_front_end"));
    return run ? run(program.c_str(), why.c_str(), &Frm1) : cli::kExitNoDisplay;
}

int RunQt(int argc, char** argv) {
    using Entry = int (*)(int, char**, TFrm1**);
    auto* run = reinterpret_cast<Entry>(QtModuleFunction("figurine_run_qt_front_end"));
    return run ? run(argc, argv, &Frm1) : cli::kExitNoDisplay;
}

// `figurine --file-dialog=file|folder CAPTION`: the program's own dialog alone, on the
// session's Wayland display, for the native Wayland front end where no portal answers.
int RunFileDialog(const char* mode, const char* caption, char* program) {
    using Entry = int (*)(int, char**, const char*, const char*);
    auto* run = reinterpret_cast<Entry>(QtModuleFunction("figurine_run_file_dialog"));
    char* argv[] = {program, nullptr};
    return run ? run(1, argv, mode, caption) : 2;
}

// Where a forced front end came from, for the line that says which runs.
std::string RequestedBy(const std::vector<std::string>& args) {
    const bool byOption = std::ranges::any_of(args, [](const std::string& a) { return a.starts_with("--front-end"); });
    return byOption ? "--front-end" : cli::kFrontEndVariable;
}
#else
int RunQt(int argc, char** argv) { return RunQtFigure(argc, argv, Frm1); }
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef FIGURINE_WITH_WAYLAND
    constexpr const char* kFileDialog = "--file-dialog=";
    if (argc == 3 && std::strncmp(argv[1], kFileDialog, std::strlen(kFileDialog)) == 0)
        return RunFileDialog(argv[1] + std::strlen(kFileDialog), argv[2], argv[0]);
#endif
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const cli::Invocation invocation =
        cli::ParseCommandLine(args, std::getenv(cli::kFrontEndVariable), cli::kThisHost);
    const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "figurine").filename().string();
    const auto usage = [&] {
        const std::string executable = ExecutableFile(argc > 0 ? argv[0] : "figurine");
        return cli::UsageText(program, settings::SettingsPath(executable).value_or(""), cli::kThisHost);
    };
    switch (invocation.action) {
        case cli::Action::Help:
            std::fputs(usage().c_str(), stdout);
            return cli::kExitOk;
        case cli::Action::Version:
            std::fputs(cli::VersionText().c_str(), stdout);
            return cli::kExitOk;
        case cli::Action::Fail:
            std::fprintf(stderr, "%s: %s\n%s", program.c_str(), invocation.error.c_str(), usage().c_str());
            return cli::kExitUsage;
        case cli::Action::Run:
            break;
    }
#ifdef FIGURINE_WITH_WAYLAND
    const wayland::FrontEndChoice choice = wayland::ChooseFrontEnd(invocation.frontEnd, RequestedBy(args));
    if (choice.frontEnd == wayland::FrontEnd::Wayland) return RunWayland(program, choice.reason);
#else
    if (invocation.frontEnd == cli::FrontEnd::Wayland) {
        std::fprintf(stderr, "%s: the wayland front end is not available in this build; use --front-end=qt\n",
                     program.c_str());
        return cli::kExitNoDisplay;
    }
#endif
    // Checked before the toolkit starts: Qt without a display aborts the whole program.
    if (const std::optional<std::string> why = UnreachableDisplay()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), cli::NoDisplayMessage(*why).c_str());
        return cli::kExitNoDisplay;
    }
#ifdef FIGURINE_WITH_WAYLAND
    std::fprintf(stderr, "%s: %s\n", program.c_str(), choice.reason.c_str());
#endif
    return RunQt(argc, argv);
}
