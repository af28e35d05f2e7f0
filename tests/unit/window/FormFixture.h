#pragma once
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#endif

#include <filesystem>
#include <memory>

#include "FakePlatform.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsPath.h"
#include "settings/settings_test_support.h"
#include "window/Unit1.h"

// A form on a fake desktop, with a private settings file.
class FormTest : public ::testing::Test {
protected:
#ifdef _WIN32
    // The application-data folder is the user's own: the file is private by its name.
    FormTest() { platform.executable = "C:\\Program Files\\Figurine\\figurine-test-" + std::to_string(::_getpid()) + ".exe"; }
    ~FormTest() override { std::filesystem::remove(std::filesystem::u8path(IniPath())); }
    std::string IniPath() const { return *settings::SettingsPath(platform.executable); }
#else
    settings_test::TempFolder config;
    settings_test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.Path()};
    std::string IniPath() const { return config / "figurine.ini"; }
#endif
    FakePlatform platform;
    std::unique_ptr<TFrm1> form;

    void WriteIni(const std::string& text) { settings_test::WriteText(IniPath(), text); }
    std::string ReadIni() const { return settings_test::ReadText(IniPath()); }

    TFrm1& Create() {
        form = std::make_unique<TFrm1>(platform, ShippedSheet());
        return *form;
    }
    // A created form placed at (left, top), with the calls so far forgotten.
    TFrm1& CreateAt(int left, int top) {
        Create().FormMoved(left, top);
        platform.Take();
        return *form;
    }
};
