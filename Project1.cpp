// The program: choose the front end, create the application, the desktop layer and the
// form, run the loop.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <QApplication>

#include "EmbeddedAssets.h"
#include "platform/qt/CloseSignals.h"
#include "platform/qt/QtPlatform.h"
#include "platform/xdg/CloseSignals.h"
#include "window/Unit1.h"
#ifdef FIGURINE_WITH_WAYLAND
#include "platform/wayland/FrontEndChoice.h"
#include "platform/wayland/WaylandMain.h"
#endif

TFrm1* Frm1 = nullptr;

namespace {

int RunQtFigure(int argc, char** argv) {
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
    xdg::SaveAtExit([&form] { form.FormCloseQuery(); });
    const int status = QApplication::exec();
    xdg::CancelSaveAtExit();  // closed the ordinary way: saved already
    platform.Detach();
    Frm1 = nullptr;
    return status;
}

// The value of --front-end=VALUE, if given.
std::optional<std::string> FrontEndOption(int argc, char** argv) {
    constexpr const char* kOption = "--front-end=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kOption, std::strlen(kOption)) == 0) return std::string(argv[i] + std::strlen(kOption));
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef FIGURINE_WITH_WAYLAND
    const wayland::FrontEndChoice choice = wayland::ChooseFrontEnd(FrontEndOption(argc, argv));
    std::fprintf(stderr, "figurine: %s\n", choice.reason.c_str());
    if (choice.frontEnd == wayland::FrontEnd::Wayland) return wayland::RunFigure();
#else
    (void)FrontEndOption;
#endif
    return RunQtFigure(argc, argv);
}
