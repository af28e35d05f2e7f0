#pragma once
#include <functional>

// The ways a Linux desktop ends the program, each led through the form's own close path so
// that every one of them saves. Toolkit-free: each front end watches the descriptor with
// its own event loop.
namespace xdg {

// Turns SIGTERM, SIGINT and SIGHUP (what a log-out sends) into a readable descriptor: the
// UI thread's loop watches it and, once it is readable, calls TakeCloseSignal and closes
// the program through the same path as "Exit". -1 when no descriptor can be had.
int CloseSignalDescriptor();
void TakeCloseSignal(int descriptor);

// When the display goes away (log-out without a session manager, a crashed server, a lost
// compositor connection) a toolkit may end the process with exit() from inside its event
// loop. `save` runs then, on the UI thread, touching nothing of the lost display. Cancelled
// by CancelSaveAtExit once the program has closed the ordinary way.
void SaveAtExit(std::function<void()> save);
void CancelSaveAtExit();

}  // namespace xdg
