#include "window/CommandLine.h"

#include <array>
#include <optional>
#include <vector>

#ifndef FIGURINE_VERSION
#define FIGURINE_VERSION "0"
#endif

namespace cli {
namespace {

constexpr std::array kFrontEnds{FrontEnd::Auto, FrontEnd::Qt, FrontEnd::Wayland};
constexpr std::string_view kFrontEndOption = "--front-end";

std::optional<FrontEnd> FrontEndNamed(std::string_view name) {
    for (FrontEnd candidate : kFrontEnds)
        if (FrontEndName(candidate) == name) return candidate;
    return std::nullopt;
}

Invocation Failure(std::string error) { return {Action::Fail, FrontEnd::Auto, std::move(error)}; }

std::string UnknownFrontEnd(std::string_view source, std::string_view name) {
    return std::string(source) + ": unknown front end '" + std::string(name) + "' (auto, qt or wayland)";
}

}  // namespace

std::string_view FrontEndName(FrontEnd frontEnd) {
    switch (frontEnd) {
        case FrontEnd::Qt: return "qt";
        case FrontEnd::Wayland: return "wayland";
        case FrontEnd::Auto: break;
    }
    return "auto";
}

Invocation ParseCommandLine(std::span<const std::string> args, const char* frontEndVariable, Host host) {
    const bool choosesFrontEnd = host == Host::Linux;
    std::optional<FrontEnd> fromOption;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") return {Action::Help, FrontEnd::Auto, {}};
        if (arg == "--version") return {Action::Version, FrontEnd::Auto, {}};
        if (choosesFrontEnd && arg.starts_with(kFrontEndOption)) {
            std::string_view rest = std::string_view(arg).substr(kFrontEndOption.size());
            std::string_view name;
            if (rest.starts_with('=')) {
                name = rest.substr(1);
            } else if (rest.empty()) {
                if (i + 1 == args.size()) return Failure("option '--front-end' needs a name (auto, qt or wayland)");
                name = args[++i];
            } else {
                return Failure("unknown option '" + arg + "'");
            }
            fromOption = FrontEndNamed(name);
            if (!fromOption) return Failure(UnknownFrontEnd("--front-end", name));
            continue;
        }
        if (arg.starts_with('-') && arg != "-") return Failure("unknown option '" + arg + "'");
        return Failure("unexpected argument '" + arg + "'");
    }
    Invocation run{Action::Run, FrontEnd::Auto, {}};
    if (fromOption) {
        run.frontEnd = *fromOption;
    } else if (choosesFrontEnd && frontEndVariable != nullptr && *frontEndVariable != '\0') {
        const std::optional<FrontEnd> fromVariable = FrontEndNamed(frontEndVariable);
        if (!fromVariable) return Failure(UnknownFrontEnd(kFrontEndVariable, frontEndVariable));
        run.frontEnd = *fromVariable;
    }
    return run;
}

namespace {

constexpr std::string_view kAbout =
    "Shows an animated figure on the desktop. Right-click it for its menu, drag it with any mouse button, "
    "double-click it to open the file or folder it stands for.";

std::string_view ShownPath(std::string_view settingsPath) {
    return settingsPath.empty() ? std::string_view("none (no folder for it)") : settingsPath;
}

// For a terminal: columns, wrapped at 80.
std::string TerminalUsage(std::string_view program, std::string_view settingsPath) {
    std::string text = "Usage: " + std::string(program) + " [OPTION]...\n";
    text += "Shows an animated figure on the desktop. Right-click it for its menu, drag it\n"
            "with any mouse button, double-click it to open the file or folder it stands for.\n\n"
            "  -h, --help            show this help and exit\n"
            "      --version         show the version and exit\n"
            "      --front-end=NAME  the desktop layer that shows the figure:\n"
            "                          auto     the best one for this session (the default)\n"
            "                          qt       X11, also through Xwayland\n"
            "                          wayland  a native Wayland layer\n"
            "                        FIGURINE_FRONT_END=NAME in the environment chooses\n"
            "                        the same; the option wins over it\n\n";
    text += "Settings file: " + std::string(ShownPath(settingsPath)) + "\n";
    text += "Autostart: on from the first start, through an entry in ~/.config/autostart/;\n"
            "the menu's Autostart item turns it off. Messages go to standard error.\n\n"
            "Exit status: 0 when the figure ends normally, 1 when no display can be reached,\n"
            "2 for a command line it does not understand.\n";
    return text;
}

// For a message box, which wraps paragraphs itself and lines columns up at tabs.
std::string MessageBoxUsage(std::string_view program, std::string_view settingsPath) {
    std::string text = "Usage: " + std::string(program) + " [OPTION]...\n\n" + std::string(kAbout) + "\n\n";
    text += "-h, --help\tshow this help and exit\n"
            "--version\tshow the version and exit\n\n";
    text += "Settings file: " + std::string(ShownPath(settingsPath)) + "\n\n";
    text += "Autostart: on from the first start, through the current user's Run key; the menu's Autostart item "
            "turns it off.\n\n"
            "Exit status: 0 when the figure ends normally, 2 for a command line it does not understand.\n";
    return text;
}

}  // namespace

std::string UsageText(std::string_view program, std::string_view settingsPath, Host host) {
    return host == Host::Linux ? TerminalUsage(program, settingsPath) : MessageBoxUsage(program, settingsPath);
}

std::string VersionText() {
    return "figurine " FIGURINE_VERSION "\nCopyright (c) 2026 Figurine authors. MIT licence.\n";
}

std::string NoDisplayMessage(std::string_view why) {
    return "cannot reach a display: " + std::string(why) + "; set DISPLAY or WAYLAND_DISPLAY";
}

}  // namespace cli
