#pragma once
#include <functional>
#include <memory>

namespace xdg {

// Follows whether the user's session is locked, as logind's LockedHint of this process's
// session says (the screen locker sets it), over the system bus. Everything runs from the
// default GLib main context of the thread that made the watch: the first value once known
// and every change arrive there as calls of `changed`. Where there is no system bus, no
// logind or no session of ours, nothing is ever reported.
//
// The bus is spoken to through libdbus, which Qt links already, rather than GIO, whose
// libraries would add some 2.5 MiB to the program's resident memory.
class SessionLockWatch {
public:
    explicit SessionLockWatch(std::function<void(bool locked)> changed);
    ~SessionLockWatch();
    SessionLockWatch(const SessionLockWatch&) = delete;
    SessionLockWatch& operator=(const SessionLockWatch&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace xdg
