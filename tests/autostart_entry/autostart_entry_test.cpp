// The entry written for a program whose path holds blanks, "%", quotes, "$", "\", a backtick,
// letters beyond ASCII or bytes that are not UTF-8: desktop-file-validate finds nothing to
// complain about, and GLib (through `gio launch`) starts exactly that program.
#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/xdg/AutostartEntry.h"
#include "settings/settings_test_support.h"

extern char** environ;

namespace {

using settings_test::ReadText;
using settings_test::TempFolder;

struct Finished {
    int status;
    std::string output;  // stdout and stderr together
};

// Runs a program found on PATH with the arguments as they stand: no shell in between.
Finished RunProgram(std::vector<std::string> argv) {
    int out[2];
    if (::pipe(out) != 0) return {-1, "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Finished run{-1, spawned == 0 ? "" : "cannot start " + argv[0]};
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, std::size_t(got));
    ::close(out[0]);
    if (spawned == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

TEST(AutostartEntryOnTheDesktop, ValidatesAndStartsExactlyTheProgramForAnyPath) {
    const TempFolder temp;
    const settings_test::ScopedEnv config("XDG_CONFIG_HOME", temp / "config");
    const std::string log = temp / "started";
    const settings_test::ScopedEnv logVariable("FIGURINE_STARTED_LOG", log);
    const std::string folders[] = {
        "with blank", "50% off %f %u %%", "say \"hi\"", "$HOME and ${PATH}", "back\\slash \\\\ \\n",
        "`id` and $(id)", "zoë картинка 図", "semi;colon & <angle> | pipe", "'single' quotes", "tab\there",
        "#hash ~tilde *star ?mark [x] =equals",
        "not UTF-8 \xFF\xFE \xC3( \xED\xA0\x80 %u \\0101 back\\slash", "line end\n",
    };
    for (const std::string& name : folders) {
        const std::string folder = temp / name;
        std::filesystem::create_directory(folder);
        const std::string program = folder + "/figurine";
        settings_test::WriteText(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"$FIGURINE_STARTED_LOG\"\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::filesystem::remove(log);

        xdg::WriteAutostartEntry(program);
        const std::string entry = temp / "config/autostart/figurine.desktop";
        const std::string exec = "Exec=" + xdg::QuoteExec(program);
        const Finished validated = RunProgram({"desktop-file-validate", entry});
        EXPECT_EQ(validated.status, 0) << exec << "\n" << validated.output;
        EXPECT_EQ(validated.output, "") << exec;

        const Finished launched = RunProgram({"gio", "launch", entry});
        EXPECT_EQ(launched.status, 0) << exec << "\n" << launched.output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!std::filesystem::exists(log) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the one printf finishes
        EXPECT_EQ(std::filesystem::exists(log) ? ReadText(log) : "<not started>", program) << exec;
    }
}

}  // namespace
