// Two running copies of the program closed at the same moment (say a second one started at
// log-on): the settings file must end up as one copy's whole save, never a mix of both.
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "settings/settings_test_support.h"
#include "window/Unit1.h"

namespace {

using enum MenuItemId;
using settings_test::ReadText;
using settings_test::WriteText;

// Runs each form's close query in a child of its own; all of them start at once.
void CloseAllAtOnce(std::initializer_list<TFrm1*> forms) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (TFrm1* form : forms) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            char byte;
            (void)!::read(gate[0], &byte, 1);  // returns when the parent closes the gate
            form->FormCloseQuery();
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST(ConcurrentSaves, TwoCopiesClosingTogetherLeaveOneCopysWholeSave) {
    const settings_test::TempFolder config;
    const settings_test::ScopedEnv xdg("XDG_CONFIG_HOME", config.Path());
    const std::string path = config / "figurine.ini";
    const std::string starts[] = {"", "; mine\n[Execute]\nValue=/home/me/plan.txt\n[Scale]\nValue=1\n[Position]\nTop=1\n"};

    constexpr int kRounds = 200;
    int wins[2] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        const std::string& start = starts[round % 2];
        const auto reset = [&] {
            std::filesystem::remove(path);
            if (!start.empty()) WriteText(path, start);
        };
        reset();
        FakePlatform platformA, platformB;
        TFrm1 a(platformA, ShippedSheet()), b(platformB, ShippedSheet());
        a.FormMoved(100, 50);
        for (MenuItemId id : {N72, N6, N4}) a.MenuClick(id);
        b.FormMoved(900, 400);
        for (MenuItemId id : {N75, N54, N8}) b.MenuClick(id);

        std::string alone[2];
        for (int i = 0; i < 2; ++i) {
            reset();
            CloseAllAtOnce({i == 0 ? &a : &b});
            alone[i] = ReadText(path);
        }
        ASSERT_NE(alone[0], alone[1]);

        reset();
        CloseAllAtOnce({&a, &b});
        const std::string both = ReadText(path);
        ASSERT_TRUE(both == alone[0] || both == alone[1])
            << "round " << round << " mixed the saves:\n" << both << "\nA alone:\n" << alone[0] << "\nB alone:\n" << alone[1];
        ++wins[both == alone[0] ? 0 : 1];
    }
    std::cout << kRounds << " rounds: the first copy's save won " << wins[0] << " times, the second's " << wins[1] << "\n";
}

}  // namespace
