#pragma once
#include <optional>
#include <string>

#include "window/CommandLine.h"

// Which front end runs: the native Wayland one where the compositor offers the layer shell,
// else the Qt one (X11, or Xwayland on a Wayland session without it). The user may force
// either with --front-end or FIGURINE_FRONT_END (read by window/CommandLine).
namespace wayland {

enum class FrontEnd { Qt, Wayland };

struct FrontEndChoice {
    FrontEnd frontEnd;
    std::string reason;  // one line for stderr: which runs and why
};

// What is known at start: the front end asked for and where that came from ("--front-end"
// or "FIGURINE_FRONT_END"), whether this is a Wayland session, and (asked only when needed)
// whether its compositor offers the layer shell.
struct FrontEndFacts {
    cli::FrontEnd requested = cli::FrontEnd::Auto;
    std::string requestedBy;
    bool waylandSession = false;
    std::optional<bool> offersLayerShell;
};

// The choice itself; nullopt while it needs to know about the layer shell first.
std::optional<FrontEndChoice> DecideFrontEnd(const FrontEndFacts& facts);

// Reads WAYLAND_DISPLAY and, where it matters, asks the compositor's registry.
FrontEndChoice ChooseFrontEnd(cli::FrontEnd requested, const std::string& requestedBy);

// Connects to the compositor and looks for zwlr_layer_shell_v1 among its globals.
bool CompositorOffersLayerShell();

}  // namespace wayland
