#pragma once
#include <functional>

// The Qt side of the ways the desktop ends the program (the signals and the exit-time save
// themselves are in platform/xdg/CloseSignals.h).

// SIGTERM, SIGINT and SIGHUP end the program through `close`, on the UI thread.
void OnCloseSignals(std::function<void()> close);

// The session manager asks the program to save before a log-out that may still be
// cancelled: `save` runs and the program keeps running. Whatever then ends the event loop
// (the session manager's "die" included) runs `close` first.
void OnSessionEnd(std::function<void()> save, std::function<void()> close);
