// The program: choose the front end, then create the application, the desktop layer and the
// form and run the loop. With the native Wayland front end built in, the Qt one is a module
// of its own, loaded only when it runs: a figure on Wayland maps no Qt library.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "window/Unit1.h"
#ifdef FIGURINE_WITH_WAYLAND
#include <dlfcn.h>

#include <filesystem>

#include "platform/wayland/FrontEndChoice.h"
#include "platform/wayland/WaylandMain.h"
#include "platform/xdg/Process.h"
#else
#include "platform/qt/QtMain.h"
#endif

TFrm1* Frm1 = nullptr;

namespace {

#ifdef FIGURINE_WITH_WAYLAND
// The value of --front-end=VALUE, if given.
std::optional<std::string> FrontEndOption(int argc, char** argv) {
    constexpr const char* kOption = "--front-end=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kOption, std::strlen(kOption)) == 0) return std::string(argv[i] + std::strlen(kOption));
    return std::nullopt;
}

// A function of figurine-qt.so, beside the program (a build folder) or in ../lib/figurine
// (installed); null, having said why, when it cannot be loaded.
void* QtModuleFunction(const char* name) {
    const std::filesystem::path folder = std::filesystem::path(xdg::ExecutablePath()).parent_path();
    std::string error;
    for (const auto& path : {folder / "figurine-qt.so", folder.parent_path() / "lib" / "figurine" / "figurine-qt.so"}) {
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* function = dlsym(module, name)) return function;
        }
        error = dlerror();
    }
    std::fprintf(stderr, "figurine: the Qt front end cannot be loaded: %s\n", error.c_str());
    return nullptr;
}

int RunQtModule(int argc, char** argv) {
    using Entry = int (*)(int, char**, TFrm1**);
    auto* run = reinterpret_cast<Entry>(QtModuleFunction("figurine_run_qt_front_end"));
    return run ? run(argc, argv, &Frm1) : 1;
}

// `figurine --file-dialog=file|folder CAPTION`: the dialog alone, on the session's own display
// server (Wayland where there is one), for the native Wayland front end (wayland/FileChooser).
int RunFileDialog(const char* mode, const char* caption, char* program) {
    using Entry = int (*)(int, char**, const char*, const char*);
    auto* run = reinterpret_cast<Entry>(QtModuleFunction("figurine_run_file_dialog"));
    char* argv[] = {program, nullptr};
    return run ? run(1, argv, mode, caption) : 2;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef FIGURINE_WITH_WAYLAND
    constexpr const char* kFileDialog = "--file-dialog=";
    if (argc == 3 && std::strncmp(argv[1], kFileDialog, std::strlen(kFileDialog)) == 0)
        return RunFileDialog(argv[1] + std::strlen(kFileDialog), argv[2], argv[0]);
    const wayland::FrontEndChoice choice = wayland::ChooseFrontEnd(FrontEndOption(argc, argv));
    std::fprintf(stderr, "figurine: %s\n", choice.reason.c_str());
    if (choice.frontEnd == wayland::FrontEnd::Wayland) return wayland::RunFigure();
    return RunQtModule(argc, argv);
#else
    return RunQtFigure(argc, argv, Frm1);
#endif
}
