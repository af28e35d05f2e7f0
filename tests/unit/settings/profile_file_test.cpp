#include "settings/ProfileFile.h"

#include <gtest/gtest.h>

#include "settings/settings_test_support.h"

namespace {

using settings::ProfileFile;
using settings::WriteError;
using settings_test::ReadText;
using settings_test::TempFolder;
using settings_test::WriteText;
using namespace std::string_literals;

class ProfileFileTest : public ::testing::Test {
protected:
    TempFolder temp;
    const std::string path = temp / "figurine.ini";
    ProfileFile file{path};
};

TEST_F(ProfileFileTest, MissingFileGivesTheDefaultAndIsNotCreatedByReading) {
    EXPECT_EQ(file.Read("Scale", "Value", "1"), "1");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ProfileFileTest, ReadsTheValueOfTheNamedKey) {
    const struct {
        const char* name;
        std::string content;
        const char *section, *key;
        std::string expected;  // "<default>" when the default must come back
    } cases[] = {
        {"missing section", "[Position]\nLeft=5\n", "Scale", "Value", "<default>"},
        {"missing key", "[Scale]\nOther=5\n", "Scale", "Value", "<default>"},
        {"empty value is not missing", "[Scale]\nValue=\n", "Scale", "Value", ""},
        {"blank value is empty", "[Scale]\nValue=   \t\n", "Scale", "Value", ""},
        {"names ignore letter case", "[SCALE]\nvALUE=2\n", "Scale", "Value", "2"},
        {"blanks around names and value", "  [ Scale ]  \n\t Value  =  1.5  \n", "Scale", "Value", "1.5"},
        {"value is all after the first =", "[Execute]\nValue=/a=b/c\n", "Execute", "Value", "/a=b/c"},
        {"inner blanks kept", "[Execute]\nValue=/my files/x y\n", "Execute", "Value", "/my files/x y"},
        {"crlf line ends", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", "k", "2"},
        {"cr line ends", "[A]\rk=1\r[B]\rk=2\r", "B", "k", "2"},
        {"no final line end", "[A]\nk=1", "A", "k", "1"},
        {"byte-order mark", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1"},
        {"key before any section", "k=1\n[A]\n", "A", "k", "<default>"},
        {"key of another section", "[A]\nk=1\n[B]\n", "B", "k", "<default>"},
        {"first of two keys", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"section continued later", "[A]\nx=1\n[B]\nk=2\n[a]\nk=3\n", "A", "k", "3"},
        {"commented-out key", "[A]\n;k=1\n#k=2\n", "A", "k", "<default>"},
        {"garbage lines skipped", "\0\xff[[\n=\n]x[\n[A\n[A]\nodd\nk=1"s, "A", "k", "1"},
        {"unclosed header is no section", "[A]\n[B\nk=1\n", "A", "k", "1"},
        {"utf-8 value", "[Execute]\nValue=/home/zoë/картинка.png\n", "Execute", "Value",
         "/home/zoë/картинка.png"},
        {"one pair of quotes stripped", "[A]\nk= \" x \" \n", "A", "k", " x "},
        {"only one pair", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
        {"a quote at one end stays", "[A]\nk=\"x\n", "A", "k", "\"x"},
        {"a lone quote stays", "[A]\nk=\"\n", "A", "k", "\""},
        {"empty quotes", "[A]\nk=\"\"\n", "A", "k", ""},
    };
    for (const auto& c : cases) {
        WriteText(path, c.content);
        EXPECT_EQ(file.Read(c.section, c.key, "<default>"), c.expected) << c.name;
    }
}

TEST_F(ProfileFileTest, CutsALongValueToItsFirst2047Characters) {
    const struct {
        const char* name;
        std::string value, expected;
    } cases[] = {
        {"longer ascii", std::string(3000, 'x'), std::string(2047, 'x')},
        {"exactly 2047", std::string(2047, 'y'), std::string(2047, 'y')},
        {"two-byte characters, not bytes", [] { std::string s; for (int i = 0; i < 3000; ++i) s += "é"; return s; }(),
         [] { std::string s; for (int i = 0; i < 2047; ++i) s += "é"; return s; }()},
    };
    for (const auto& c : cases) {
        WriteText(path, "[Execute]\nValue=" + c.value + "\n");
        EXPECT_EQ(file.Read("Execute", "Value", "..."), c.expected) << c.name;
    }
}

TEST_F(ProfileFileTest, WriteChangesOnlyTheKeyAndKeepsEveryOtherLine) {
    const struct {
        const char* name;
        std::string before;
        const char *section, *key, *value;
        std::string after;
    } cases[] = {
        {"replace in place", "; mine\n[Position]\nLeft=1\nTop=2\n\n[Scale]\nValue=2\n", "Position", "Left", "-5",
         "; mine\n[Position]\nLeft=-5\nTop=2\n\n[Scale]\nValue=2\n"},
        {"replace a differently cased key", "[position]\n  LEFT = 1\n", "Position", "Left", "5",
         "[position]\nLeft=5\n"},
        {"new key after the last key of its section", "[A]\nk=1\n\n; about B\n[B]\nz=0\n", "A", "n", "2",
         "[A]\nk=1\nn=2\n\n; about B\n[B]\nz=0\n"},
        {"new key in an empty section", "[A]\n[B]\n", "A", "n", "2", "[A]\nn=2\n[B]\n"},
        {"new key in a section without a final line end", "[A]\nk=1", "A", "n", "2", "[A]\nk=1\nn=2\n"},
        {"new section at the end", "[A]\nk=1\n", "B", "k", "2", "[A]\nk=1\n[B]\nk=2\n"},
        {"new section after a text without a final line end", "[A]\nk=1", "B", "k", "2",
         "[A]\nk=1\n[B]\nk=2\n"},
        {"other line ends kept", "[A]\r\nk=1\r\n; c\r\n", "A", "k", "7", "[A]\r\nk=7\r\n; c\r\n"},
        {"comments, unknown keys and odd lines kept", "junk\n[A]\n; k=9\nodd line\nk=1\n# end\n[Z]\nq=w\n", "A",
         "k", "2", "junk\n[A]\n; k=9\nodd line\nk=2\n# end\n[Z]\nq=w\n"},
        {"empty value", "[Scale]\nValue=2\n", "Scale", "Value", "", "[Scale]\nValue=\n"},
    };
    for (const auto& c : cases) {
        WriteText(path, c.before);
        file.Write(c.section, c.key, c.value);
        EXPECT_EQ(ReadText(path), c.after) << c.name;
        EXPECT_EQ(file.Read(c.section, c.key, "<default>"), c.value) << c.name;
    }
}

TEST_F(ProfileFileTest, AFirstCreatedFileHasItsSectionsInTheOrderOfTheWrites) {
    const char* writes[][3] = {
        {"Execute", "Value", "..."}, {"Position", "Left", "908"}, {"Position", "Top", "488"},
        {"WindStyle", "OnTop", "1"}, {"Transparent", "Value", "255"}, {"Reflect", "Value", "0"},
        {"Scale", "Value", "1"},     {"AutoRun", "Value", "1"},
    };
    for (const auto& w : writes) ProfileFile(path).Write(w[0], w[1], w[2]);
    EXPECT_EQ(ReadText(path),
              "[Execute]\nValue=...\n[Position]\nLeft=908\nTop=488\n[WindStyle]\nOnTop=1\n"
              "[Transparent]\nValue=255\n[Reflect]\nValue=0\n[Scale]\nValue=1\n[AutoRun]\nValue=1\n");
}

TEST_F(ProfileFileTest, EachObjectSeesTheDiskNotACopy) {
    ProfileFile other(path);
    file.Write("Execute", "Value", "/a");
    EXPECT_EQ(other.Read("Execute", "Value", "..."), "/a");
    WriteText(path, "[Execute]\nValue=/b\n");
    EXPECT_EQ(file.Read("Execute", "Value", "..."), "/b");
}

// Text that would not read back as written, or would turn into other lines, is refused.
TEST_F(ProfileFileTest, RefusesNamesAndValuesThatCannotBeStored) {
    const std::string before = "[Execute]\nValue=/a\n";
    const char* refused[][3] = {
        {"Execute", "Value", "/a\n[Position]\nLeft=-99999"}, {"Execute", "Value", "/a\rb"},
        {"Execute", "Val=ue", "x"}, {"Exe]cute", "Value", "x"}, {"", "Value", "x"}, {"Execute", "", "x"},
        {"Execute", " Value", "x"}, {"Execute", ";Value", "x"},
    };
    for (const auto& r : refused) {
        WriteText(path, before);
        EXPECT_THROW(file.Write(r[0], r[1], r[2]), WriteError) << r[0] << "/" << r[1] << "=" << r[2];
        EXPECT_EQ(ReadText(path), before);
    }
}

TEST(ProfileFileWithoutPath, ReadsDefaultsAndFailsEveryWrite) {
    ProfileFile none(std::nullopt);
    EXPECT_EQ(none.Read("Scale", "Value", "1"), "1");
    EXPECT_THROW(none.Write("Scale", "Value", "2"), WriteError);
}

TEST_F(ProfileFileTest, AFolderThatIsAFileFailsTheWriteWithThePath) {
    WriteText(temp / "not-a-folder", "x");
    const std::string inside = temp / "not-a-folder/figurine.ini";
    try {
        ProfileFile(inside).Write("Scale", "Value", "2");
        FAIL() << "write succeeded";
    } catch (const WriteError& error) {
        EXPECT_STREQ(error.what(), ("Unable to write to " + inside).c_str());
        EXPECT_EQ(error.Path(), inside);
    }
    EXPECT_EQ(ProfileFile(inside).Read("Scale", "Value", "1"), "1");
}

TEST_F(ProfileFileTest, AReadOnlyFolderFailsTheWriteAndKeepsTheOldFile) {
    if (settings_test::RunningAsRoot()) GTEST_SKIP() << "root writes into read-only folders";
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits; a Windows file is refused by a handle held open";
#endif
    WriteText(path, "[Scale]\nValue=2\n");
    std::filesystem::permissions(temp.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(
        {
            try {
                file.Write("Scale", "Value", "1");
            } catch (const WriteError& error) {
                EXPECT_STREQ(error.what(), ("Unable to write to " + path).c_str());
                throw;
            }
        },
        WriteError);
    EXPECT_EQ(ReadText(path), "[Scale]\nValue=2\n");
}

TEST_F(ProfileFileTest, AnUnreadableFileIsNotReplaced) {
    if (settings_test::RunningAsRoot()) GTEST_SKIP() << "root reads unreadable files";
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits; a Windows file is refused by a handle held open";
#endif
    WriteText(path, "[Scale]\nValue=2\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_write);
    EXPECT_EQ(file.Read("Scale", "Value", "1"), "1");
    EXPECT_THROW(file.Write("Reflect", "Value", "0"), WriteError);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_EQ(ReadText(path), "[Scale]\nValue=2\n");
}

TEST_F(ProfileFileTest, APathThatIsAFolderReadsDefaultsAndFailsWrites) {
    std::filesystem::create_directory(path);
    EXPECT_EQ(file.Read("Scale", "Value", "1"), "1");
    EXPECT_THROW(file.Write("Scale", "Value", "2"), WriteError);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace

// A file larger than 1 MiB is read up to the last line end in its first MiB: keys past that,
// and a line cut there, are absent. It is never rewritten, which would lose the rest.
TEST_F(ProfileFileTest, AFileLargerThanAMebibyteIsReadOnlyThatFarAndNotRewritten) {
    constexpr std::size_t kMebibyte = 1 << 20;
    const auto fileOf = [](std::size_t size, const std::string& tail) {
        const std::string head = "[Scale]\nValue=2\n; ";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    const struct {
        const char* name;
        std::string content, left;
        bool writable;
    } cases[] = {
        {"exactly 1 MiB", fileOf(kMebibyte, "\n[Position]\nLeft=5\n"), "5", true},
        {"one byte more, after a whole line", fileOf(kMebibyte, "\n[Position]\nLeft=5\n") + ";", "5", false},
        {"a line cut at 1 MiB", fileOf(kMebibyte, "\n[Position]\nLeft=567") + "89\n", "default", false},
        {"keys far past 1 MiB", fileOf(3 * kMebibyte, "\n[Position]\nLeft=5\n"), "default", false},
    };
    for (const auto& c : cases) {
        WriteText(path, c.content);
        EXPECT_EQ(file.Read("Scale", "Value", "1"), "2") << c.name;
        EXPECT_EQ(file.Read("Position", "Left", "default"), c.left) << c.name;
        if (c.writable) {
            file.Write("Scale", "Value", "1");
            EXPECT_EQ(file.Read("Scale", "Value", "2"), "1") << c.name;
        } else {
            EXPECT_THROW(file.Write("Scale", "Value", "1"), WriteError) << c.name;
            EXPECT_EQ(ReadText(path), c.content) << c.name;
        }
    }
}

#ifndef _WIN32  // links to devices are POSIX things
TEST_F(ProfileFileTest, WritesOnlyOverARegularFileOrALinkToOne) {
    WriteText(temp / "real.ini", "[Scale]\nValue=2\n");
    std::filesystem::create_symlink(temp / "real.ini", temp / "link.ini");
    ProfileFile(temp / "link.ini").Write("Scale", "Value", "1");
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "link.ini"));
    EXPECT_EQ(ReadText(temp / "real.ini"), "[Scale]\nValue=1\n");

    const std::string hostile[] = {"/dev/zero", "/dev/null", (temp / "nowhere"), temp.Path()};
    for (const std::string& target : hostile) {
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        EXPECT_EQ(file.Read("Scale", "Value", "1"), "1") << target;
        EXPECT_THROW(file.Write("Scale", "Value", "2"), WriteError) << target;
        EXPECT_EQ(std::filesystem::read_symlink(path), target);
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "nowhere"));
}
#endif
