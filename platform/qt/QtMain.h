#pragma once

class TFrm1;

// Runs the program on the Qt front end until it closes (X11, or Xwayland on a Wayland
// session); the exit status. `frm1` names the form while it exists.
int RunQtFigure(int argc, char** argv, TFrm1*& frm1);

// The same, as the entry of the Qt front end built as a module of its own
// (figurine-qt.so), which the program loads only when it runs on Qt.
extern "C" int figurine_run_qt_front_end(int argc, char** argv, TFrm1** frm1);
