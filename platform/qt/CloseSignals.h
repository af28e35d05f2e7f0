#pragma once
#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (what a log-out sends) into a call on the UI thread,
// so that they end the program through the same close path as "Exit".
void OnCloseSignals(std::function<void()> close);
