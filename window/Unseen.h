#pragma once
#include <cstdint>

// Why nobody can see the figure at the moment. Each reason is reported by the front end that
// watches for it, and holds until that front end reports its end.
enum class UnseenReason : std::uint8_t { ScreenSaver, MonitorsOff, SessionLocked };

// The reasons that hold now. The animation pauses while any of them does; none of this is
// ever saved.
class UnseenReasons {
public:
    // Sets or clears one reason; true when that changes whether any reason holds.
    bool Set(UnseenReason reason, bool holds) {
        const bool before = Any();
        const auto bit = std::uint8_t(1u << unsigned(reason));
        bits_ = std::uint8_t(holds ? bits_ | bit : bits_ & ~bit);
        return before != Any();
    }
    bool Any() const { return bits_ != 0; }

private:
    std::uint8_t bits_ = 0;
};
