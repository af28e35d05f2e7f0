// The settings file on Windows: its place in the application-data folder, the atomic
// replace through the wide API, and the bytes kept exactly as written.
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "settings/AbsolutePath.h"
#include "settings/AtomicFile.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsPath.h"
#include "settings/WideText.h"
#include "settings/settings_test_support.h"

namespace {

using settings::Narrow;
using settings::Widen;

std::string AppData() {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    return Narrow(folder);
}

std::filesystem::path U8(const std::string& path) { return std::filesystem::u8path(path); }

TEST(SettingsPathWin32, IsTheExecutablesNameWithIniInTheApplicationDataFolder) {
    const struct {
        const char* executable;
        std::string expected;
    } cases[] = {
        {"C:\\Program Files\\Figurine\\figurine.exe", "figurine.ini"},
        {"C:\\v1.2\\a.b.exe", "a.b.ini"},               // dots in folders do not count
        {"\\\\server\\share\\tools\\Fig.EXE", "Fig.ini"},
        {"C:/mixed/slashes/figurine", "figurine.ini"},
        {"C:\\Users\\Zo\xc3\xab\\\xe5\x9b\xb3.exe", "\xe5\x9b\xb3.ini"},  // UTF-8 in, UTF-8 out
    };
    for (const auto& c : cases) EXPECT_EQ(settings::SettingsPath(c.executable), AppData() + "\\" + c.expected) << c.executable;
    EXPECT_EQ(settings::SettingsPath("C:\\folder\\"), std::nullopt);
}

TEST(IsAbsolutePathWin32, NeedsADriveWithARootOrAServerShare) {
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {
        {"C:\\notes.txt", true},  {"c:/notes.txt", true},         {"\\\\server\\share\\x.txt", true},
        {"//server/share", true}, {"\\\\?\\C:\\long\\path", true}, {"C:notes.txt", false},
        {"\\notes.txt", false},   {"notes.txt", false},           {"...", false},
        {"", false},              {"\\\\\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(settings::IsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(WideText, RoundTripsEveryPlaneAndReplacesBrokenBytes) {
    const std::string text = "plain \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80";  // 1 to 4 bytes a character
    const std::wstring wide = Widen(text);
    EXPECT_EQ(wide, L"plain \u00e9 \u20ac \U0001F600");
    EXPECT_EQ(Narrow(wide), text);
    EXPECT_EQ(Widen("a\xff" "b"), L"a\ufffdb");
}

class AtomicFileWin32 : public ::testing::Test {
protected:
    settings_test::TempFolder temp;
    const std::string folder = temp / "Zo\xc3\xab \xe5\x9b\xb3";  // not in any ANSI code page at once
    const std::string path = folder + "\\figurine.ini";
    void SetUp() override { std::filesystem::create_directory(U8(folder)); }
    std::size_t Entries() const { return std::size_t(std::distance(std::filesystem::directory_iterator(U8(folder)), {})); }
};

// Binary: a Ctrl-Z and a lone CR or LF come back exactly; an existing file is replaced
// (the C runtime's rename would refuse) and no temporary file stays behind.
TEST_F(AtomicFileWin32, ReplacesAnExistingFileWithTheExactBytes) {
    const std::string first = "[Execute]\r\nValue=C:\\a.txt\n\x1a" "after Ctrl-Z\r";
    settings::WriteFileAtomically(path, first);
    settings::WriteFileAtomically(path, first + "second");
    std::string content;
    const settings::ProfileFile ini(path);
    EXPECT_EQ(ini.Read("Execute", "Value", "missing"), "C:\\a.txt");
    std::ifstream in(U8(path), std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(content, first + "second");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileWin32, NeverReplacesAFolderAndFailsInAMissingFolder) {
    std::filesystem::create_directory(U8(path));
    EXPECT_THROW(settings::WriteFileAtomically(path, "x"), settings::WriteError);
    EXPECT_TRUE(std::filesystem::is_directory(U8(path)));
    EXPECT_THROW(settings::WriteFileAtomically(folder + "\\missing\\figurine.ini", "x"), settings::WriteError);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileWin32, AFileHeldOpenWithoutSharingFailsTheWriteAndKeepsItsContent) {
    settings::WriteFileAtomically(path, "old");
    const HANDLE held = CreateFileW(Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(settings::WriteFileAtomically(path, "new"), settings::WriteError);
    CloseHandle(held);
    EXPECT_EQ(settings::ProfileFile(path).Read("x", "y", "default"), "default");
    std::ifstream in(U8(path), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(Entries(), 1u);
}

// Temporary files of writes killed between creating and moving them: a start removes those of
// processes that are gone, and only those.
TEST_F(AtomicFileWin32, RemovesTheTemporaryFilesOfEndedProcessesOnly) {
    const std::string gone = "2147483632", running = std::to_string(GetCurrentProcessId());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".figurine.ini." + gone + ".7.tmp", true},
        {".figurine.ini." + running + ".7.tmp", false},
        {".other.ini." + gone + ".7.tmp", false},
        {".figurine.ini." + gone + ".tmp", false},
    };
    for (const auto& c : cases) std::ofstream(U8(folder + "\\" + c.name)) << "left over";
    settings::RemoveStaleTemporaryFiles(path);
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(U8(folder + "\\" + c.name)), !c.removed) << c.name;
}

}  // namespace
