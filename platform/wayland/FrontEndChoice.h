#pragma once
#include <optional>
#include <string>

// Which front end runs: the native Wayland one where the compositor offers the layer shell,
// else the Qt one (X11, or Xwayland on a Wayland session without it). The user may force
// either with --front-end=auto|qt|wayland or FIGURINE_FRONT_END (the option wins).
namespace wayland {

enum class FrontEnd { Qt, Wayland };

struct FrontEndChoice {
    FrontEnd frontEnd;
    std::string reason;  // one line for stderr: which runs and why
};

// What is known at start: the forced value and where it came from ("--front-end",
// "FIGURINE_FRONT_END"; empty when none), whether this is a Wayland session, and (asked
// only when needed) whether its compositor offers the layer shell.
struct FrontEndFacts {
    std::string forced;
    std::string forcedBy;
    bool waylandSession = false;
    std::optional<bool> offersLayerShell;
};

// The choice itself; nullopt while it needs to know about the layer shell first.
std::optional<FrontEndChoice> DecideFrontEnd(const FrontEndFacts& facts);

// Reads the environment (WAYLAND_DISPLAY, FIGURINE_FRONT_END) and, where it matters, asks
// the compositor's registry. `option` is the value of --front-end, if given.
FrontEndChoice ChooseFrontEnd(const std::optional<std::string>& option);

// Connects to the compositor and looks for zwlr_layer_shell_v1 among its globals.
bool CompositorOffersLayerShell();

}  // namespace wayland
