#pragma once
#include <optional>
#include <string>

class QWidget;

// The program's own file and folder dialogs (Qt's widgets, not the desktop's), owned by
// `parent` when there is one. nullopt when cancelled; the folder dialog may give an empty
// path, which the form reads as "nothing bound".
std::optional<std::string> ChooseFileDialog(QWidget* parent, const std::string& filterCaption);
std::optional<std::string> ChooseFolderDialog(QWidget* parent, const std::string& caption);

// The dialogs as a program of their own for a front end without Qt: `mode` is "file" or
// "folder". Prints the chosen path and a NUL byte on standard output; status 1 when
// cancelled. Entry of the Qt module (figurine-qt.so).
extern "C" int figurine_run_file_dialog(int argc, char** argv, const char* mode, const char* caption);
