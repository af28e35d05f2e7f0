#include "platform/qt/CloseSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "platform/xdg/CloseSignals.h"

void OnCloseSignals(std::function<void()> close) {
    const int descriptor = xdg::CloseSignalDescriptor();
    if (descriptor < 0) return;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [descriptor, close = std::move(close)] {
        xdg::TakeCloseSignal(descriptor);
        close();
    });
}

void OnSessionEnd(std::function<void()> save, std::function<void()> close) {
    // Qt asks for the data once for every save the session manager starts, whether or not a
    // log-out follows; a cancelled log-out sends nothing more.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
                     [save = std::move(save)](QSessionManager&) { save(); });
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, qGuiApp, std::move(close));
}
