#include <optional>

#include "settings/ProfileFile.h"
#include "settings/SettingsLock.h"
#include "settings/SettingsPath.h"
#include "settings/ValueForms.h"
#include "window/Unit1.h"

using enum MenuItemId;
using settings::FormatInteger;

// Every way out comes here. The save stops silently at its first failure; the close
// always goes ahead.
bool TFrm1::FormCloseQuery() {
    try {
        SaveSettings();
    } catch (...) {
    }
    return true;
}

void TFrm1::SaveSettings() {
    const std::string executable = platform_.ExecutablePath();
    const std::optional<std::string> path = settings::SettingsPath(executable);
    settings::ProfileFile ini(path);
    // A second running copy that saves at the same moment waits for this whole save (or
    // this one for its): the file ends up holding one copy's keys, never a mix.
    std::optional<settings::SettingsLock> lock;
    if (path) lock.emplace(*path);

    // A target that came back cut stays in the file as it is: written back, it would be lost.
    settings::ProfileFile::Value target = ini.ReadValue("Execute", "Value", "...");
    if (target.text.empty()) target.text = "...";
    if (!target.cut) ini.Write("Execute", "Value", target.text);
    ini.Write("Position", "Left", FormatInteger(left_));
    ini.Write("Position", "Top", FormatInteger(top_));
    ini.Write("WindStyle", "OnTop", formStyle_ == TFormStyle::fsStayOnTop ? "1" : "0");
    ini.Write("Transparent", "Value", FormatInteger(alphaBlendValue_));
    ini.Write("Reflect", "Value", marks_.Checked(N6) ? "-1" : "0");
    ini.Write("Scale", "Value", settings::FormatFloat(double(FigurePixels(width_)) / FrameWidth(), platform_.DecimalSeparator()));
    if (marks_.Checked(N8)) {
        platform_.WriteAutostartEntry(executable);
        ini.Write("AutoRun", "Value", "1");
    } else {
        platform_.RemoveAutostartEntry(executable);
        ini.Write("AutoRun", "Value", "0");
    }
}
