#include "settings/AbsolutePath.h"
#include "settings/Notice.h"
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

// A path that the file could not give back whole would later open, and be saved as, a
// shorter path: another file or nothing. It is refused when chosen, and the user told.
bool Keepable(Platform& platform, const std::string& path) {
    if (settings::ProfileFile::ReadsBackWhole(path)) return true;
    platform.ShowMessage("The chosen path is longer than " + std::to_string(settings::ProfileFile::kMaxValueLength) +
                         " characters, more than the shortcut can keep: the shortcut stays as it was.");
    return false;
}

}  // namespace

void TFrm1::N1Click() {
    try {
        if (const auto file = platform_.ChooseFile("All Formats (*.*)"); file && Keepable(platform_, *file)) {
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
        if (const auto folder = platform_.ChooseFolder("Select Directory"); folder && Keepable(platform_, *folder))
            ini.Write("Execute", "Value", folder->empty() ? kNothingBound : *folder);
        TrimWorkingSet();
    } catch (...) {
    }
}

void TFrm1::Scr1DblClick() {
    try {
        const settings::ProfileFile ini(settings::SettingsPath(platform_.ExecutablePath()));
        const settings::ProfileFile::Value target = ini.ReadValue("Execute", "Value", kNothingBound);
        if (target.cut)
            settings::NoticeOnce("The shortcut's path in " + ini.Path().value_or("") + " is longer than " +
                                 std::to_string(settings::ProfileFile::kMaxValueLength) + " characters: it is not opened");
        else if (IsBoundTarget(target.text))
            platform_.OpenPath(target.text);
        platform_.PlayClick();
        TrimWorkingSet();
    } catch (...) {
    }
}
