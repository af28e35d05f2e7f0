#include "settings/AbsolutePath.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsPath.h"
#include "window/Unit1.h"

namespace {

constexpr const char* kNothingBound = "...";

// "..." (and an empty or relative value) binds nothing: handing it to the desktop would
// open whatever folder the program happens to run in.
bool IsBoundTarget(const std::string& target) {
    return !target.empty() && target != kNothingBound && settings::IsAbsolutePath(target);
}

}  // namespace

void TFrm1::N1Click() {
    try {
        if (const auto file = platform_.ChooseFile("All Formats (*.*)")) {
            settings::ProfileFile ini(settings::SettingsPath(platform_.ExecutablePath()));
            ini.Write("Execute", "Value", *file);
        }
        TrimWorkingSet();
    } catch (...) {
    }
}

void TFrm1::N2Click() {
    try {
        settings::ProfileFile ini(settings::SettingsPath(platform_.ExecutablePath()));
        if (const auto folder = platform_.ChooseFolder("Select Directory"))
            ini.Write("Execute", "Value", folder->empty() ? kNothingBound : *folder);
        TrimWorkingSet();
    } catch (...) {
    }
}

void TFrm1::Scr1DblClick() {
    try {
        const settings::ProfileFile ini(settings::SettingsPath(platform_.ExecutablePath()));
        const std::string target = ini.Read("Execute", "Value", kNothingBound);
        if (IsBoundTarget(target)) platform_.OpenPath(target);
        platform_.PlayClick();
        TrimWorkingSet();
    } catch (...) {
    }
}
