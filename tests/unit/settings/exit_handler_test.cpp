// The close-time save can run from an exit handler (when the display is lost, the toolkit ends
// the program with exit()). By then the destructors of statics first used after the handler
// was registered have run; the settings layer must not depend on any of them.
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "settings/Notice.h"
#include "settings/ProfileFile.h"
#include "settings/settings_test_support.h"

namespace {

constexpr const char* kFolderVariable = "FIGURINE_EXIT_HANDLER_TEST_FOLDER";

void SaveFromExitHandler() {
    settings::NoticeOnce("told from the exit handler");
    settings::ProfileFile(std::string(std::getenv(kFolderVariable)) + "/figurine.ini").Write("Exit", "Value", "saved");
}

TEST(ExitHandler, ASaveFromAnExitHandlerFindsTheSettingsLayerWhole) {
    // A fresh process for the statement: no static of the settings layer is made before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // That process runs this test again from its start: it finds the folder in the environment.
    std::optional<settings_test::TempFolder> temp;
    std::optional<settings_test::ScopedEnv> folder;
    if (std::getenv(kFolderVariable) == nullptr) {
        temp.emplace();
        folder.emplace(kFolderVariable, temp->Path());
    }
    const std::string path = std::string(std::getenv(kFolderVariable)) + "/figurine.ini";
    EXPECT_EXIT(
        {
            std::atexit(SaveFromExitHandler);
            settings::NoticeOnce("told before the exit");        // first use of the notices
            settings::ProfileFile(path).Write("Before", "Value", "1");  // and of the held locks
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "told before the exit\ntold from the exit handler\n");
    EXPECT_EQ(settings::ProfileFile(path).Read("Exit", "Value", "not saved"), "saved");
}

}  // namespace
