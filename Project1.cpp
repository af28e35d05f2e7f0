// The program: read the command line, make sure there is a display, then create the
// application, the desktop layer and the form and run the loop.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EmbeddedAssets.h"
#include "platform/qt/CloseSignals.h"
#include "platform/qt/QtPlatform.h"
#include "platform/xdg/DisplayProbe.h"
#include "settings/SettingsPath.h"
#include "window/CommandLine.h"
#include "window/Unit1.h"

TFrm1* Frm1 = nullptr;

namespace {

// The running executable, as the settings file is named after it.
std::string ExecutableFile(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : self.string();
}

int RunQt(int argc, char** argv) {
    // Plain Wayland windows can neither place themselves nor stay on top: use XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("figurine"));
    QApplication::setDesktopFileName(QStringLiteral("figurine"));
    QApplication::setQuitOnLastWindowClosed(false);  // the form's close path ends the loop

    QtPlatform platform;  // the figure's window: no taskbar button, no switcher entry
    TFrm1 form(platform, figure::DecodeSheetBmp(assets::SpriteSheet()));
    Frm1 = &form;
    platform.Attach(form);
    // A log-out saves and lets the session decide; a lost display saves on the way out.
    OnSessionEnd([&form] { form.FormCloseQuery(); }, [&platform] { platform.Close(); });
    SaveAtExit([&form] { form.FormCloseQuery(); });
    const int status = QApplication::exec();
    CancelSaveAtExit();  // closed the ordinary way: saved already
    platform.Detach();
    Frm1 = nullptr;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (invocation.frontEnd == cli::FrontEnd::Wayland) {
        std::fprintf(stderr, "%s: the wayland front end is not available in this build; use --front-end=qt\n",
                     program.c_str());
        return cli::kExitNoDisplay;
    }
    // Checked before the toolkit starts: Qt without a display aborts the whole program.
    if (const std::optional<std::string> why = UnreachableDisplay()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), cli::NoDisplayMessage(*why).c_str());
        return cli::kExitNoDisplay;
    }
    return RunQt(argc, argv);
}
