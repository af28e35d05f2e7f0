#pragma once
#include <functional>
#include <memory>

namespace xdg {

// Follows whether the user's session is locked, as logind's LockedHint of this process's
// session says (the screen locker sets it), over the system bus. Everything runs from the
// calling thread's default GLib main context: the first value once known and every change
// arrive there as calls of `changed`. Where there is no system bus, no logind or no session
// of ours, nothing is ever reported.
class SessionLockWatch {
public:
    explicit SessionLockWatch(std::function<void(bool locked)> changed);
    ~SessionLockWatch();
    SessionLockWatch(const SessionLockWatch&) = delete;
    SessionLockWatch& operator=(const SessionLockWatch&) = delete;

    struct State;  // shared with the bus's callbacks, which may come after the watch has gone

private:
    State* state_;
};

}  // namespace xdg
