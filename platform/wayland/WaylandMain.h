#pragma once
#include <string>

class TFrm1;

namespace wayland {

// Runs the program on the native Wayland front end until it closes; the exit status.
// `program` names it in messages; `why` (why this front end runs) is said once the compositor
// answers; `frm1` names the form while it exists.
int RunFigure(const std::string& program, const std::string& why, TFrm1*& frm1);

}  // namespace wayland
