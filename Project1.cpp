// The program: create the application, the desktop layer and the form, run the loop.
#include <QApplication>

#include "EmbeddedAssets.h"
#include "platform/qt/CloseSignals.h"
#include "platform/qt/QtPlatform.h"
#include "window/Unit1.h"

TFrm1* Frm1 = nullptr;

int main(int argc, char** argv) {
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
