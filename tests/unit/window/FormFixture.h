#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "FakePlatform.h"
#include "settings/ProfileFile.h"
#include "settings/settings_test_support.h"
#include "window/Unit1.h"

// A form on a fake desktop, with a private settings folder.
class FormTest : public ::testing::Test {
protected:
    settings_test::TempFolder config;
    settings_test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.Path()};
    FakePlatform platform;
    std::unique_ptr<TFrm1> form;

    std::string IniPath() const { return config / "figurine.ini"; }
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
