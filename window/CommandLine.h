#pragma once
// The program's command line, read the same way by every front end before any window or
// toolkit exists: what to do (run, or print help or the version), and which desktop layer.
#include <span>
#include <string>
#include <string_view>

#include "window/Host.h"

namespace cli {

enum class FrontEnd { Auto, Qt, Wayland };

enum class Action { Run, Help, Version, Fail };

struct Invocation {
    Action action = Action::Run;
    FrontEnd frontEnd = FrontEnd::Auto;
    std::string error;  // with Action::Fail: one line saying what was wrong
};

// Exit statuses: the figure ended normally or help was shown; no display to show it on;
// a command line (or FIGURINE_FRONT_END) the program does not understand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoDisplay = 1;
inline constexpr int kExitUsage = 2;

inline constexpr const char* kFrontEndVariable = "FIGURINE_FRONT_END";

// args are the arguments after the program name; frontEndVariable is the value of
// FIGURINE_FRONT_END, nullptr when unset. The option wins over the variable; the first
// of --help and --version wins over everything after it. Windows has one front end, so
// --front-end and the variable mean nothing there.
Invocation ParseCommandLine(std::span<const std::string> args, const char* frontEndVariable, Host host);

// What --help prints. settingsPath is where this user's settings file is (empty: none).
// Linux's is for a terminal; Windows' for a message box (paragraphs unwrapped, tabs).
std::string UsageText(std::string_view program, std::string_view settingsPath, Host host);

// What --version prints: "figurine 1.0.0" and the copyright line.
std::string VersionText();

std::string_view FrontEndName(FrontEnd frontEnd);

// The one line printed when no display can be reached; why says what was tried.
std::string NoDisplayMessage(std::string_view why);

}  // namespace cli
