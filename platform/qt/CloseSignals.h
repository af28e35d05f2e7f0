#pragma once
#include <functional>

// The ways the desktop ends the program, each led through the form's own close path so that
// every one of them saves.

// Turns SIGTERM, SIGINT and SIGHUP (what a log-out sends) into a call on the UI thread,
// so that they end the program through the same close path as "Exit".
void OnCloseSignals(std::function<void()> close);

// The session manager asks the program to save before a log-out that may still be
// cancelled: `save` runs and the program keeps running. Whatever then ends the event loop
// (the session manager's "die" included) runs `close` first.
void OnSessionEnd(std::function<void()> save, std::function<void()> close);

// When the X server goes away (log-out without a session manager, a crashed server, xkill),
// Qt ends the process with exit() from inside the event loop. `save` runs then, on the UI
// thread, touching nothing of the lost display. Cancelled by CancelSaveAtExit once the
// program has closed the ordinary way.
void SaveAtExit(std::function<void()> save);
void CancelSaveAtExit();
