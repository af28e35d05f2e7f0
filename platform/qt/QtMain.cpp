#include "platform/qt/QtMain.h"

#include <QApplication>

#include "EmbeddedAssets.h"
#include "platform/qt/CloseSignals.h"
#include "platform/qt/QtPlatform.h"
#include "platform/xdg/CloseSignals.h"
#include "window/Unit1.h"

int RunQtFigure(int argc, char** argv, TFrm1*& frm1) {
    // Plain Wayland windows can neither place themselves nor stay on top: use XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("figurine"));
    QApplication::setDesktopFileName(QStringLiteral("figurine"));
    QApplication::setQuitOnLastWindowClosed(false);  // the form's close path ends the loop

    QtPlatform platform;  // the figure's window: no taskbar button, no switcher entry
    TFrm1 form(platform, figure::DecodeSheetBmp(assets::SpriteSheet()));
    frm1 = &form;
    platform.Attach(form);
    // A log-out saves and lets the session decide; a lost display saves on the way out.
    OnSessionEnd([&form] { form.FormCloseQuery(); }, [&platform] { platform.Close(); });
    xdg::SaveAtExit([&form] { form.FormCloseQuery(); });
    const int status = QApplication::exec();
    xdg::CancelSaveAtExit();  // closed the ordinary way: saved already
    platform.Detach();
    frm1 = nullptr;
    return status;
}

extern "C" int figurine_run_qt_front_end(int argc, char** argv, TFrm1** frm1) { return RunQtFigure(argc, argv, *frm1); }
