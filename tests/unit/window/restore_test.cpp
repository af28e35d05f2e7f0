#include <climits>
#ifndef _WIN32
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#endif

#include "FormFixture.h"

using enum MenuItemId;

namespace {

struct Restored {
    int left, top, width, height;
    bool onTop, autostart, mirror;
    MenuItemId scaleMark;
    int alpha;
    MenuItemId opacityMark;
    bool operator==(const Restored&) const = default;
};

MenuItemId CheckedOf(const MenuMarks& marks, RadioGroup group) {
    for (const MenuItem& item : kMenuItems)
        if (item.group == group && marks.Checked(item.id)) return item.id;
    return N3;  // none: never a radio item
}

Restored StateOf(const TFrm1& f) {
    return {f.Left(),
            f.Top(),
            f.Width(),
            f.Height(),
            f.FormStyle() == TFormStyle::fsStayOnTop && f.Marks().Checked(N4),
            f.Marks().Checked(N8),
            f.Marks().Checked(N6),
            CheckedOf(f.Marks(), RadioGroup::Scale),
            f.AlphaBlendValue(),
            CheckedOf(f.Marks(), RadioGroup::Opacity)};
}

void ExpectState(const TFrm1& f, const Restored& want, const std::string& what) {
    const Restored got = StateOf(f);
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.onTop, want.onTop) << what;
    EXPECT_EQ(got.autostart, want.autostart) << what;
    EXPECT_EQ(got.mirror, want.mirror) << what;
    EXPECT_EQ(got.scaleMark, want.scaleMark) << what << ": scale mark " << Item(got.scaleMark).caption;
    EXPECT_EQ(got.alpha, want.alpha) << what;
    EXPECT_EQ(got.opacityMark, want.opacityMark) << what << ": opacity mark " << Item(got.opacityMark).caption;
}

constexpr Restored kFirstStart{908, 488, 158, 374, true, true, false, N73, 255, N51};

}  // namespace

TEST_F(FormTest, RestoresEachKeyWithinItsBounds) {
    struct Case {
        std::string ini;
        FakePlatform::Screen screen;
        Restored want;
    } cases[] = {
        {"", {1920, 1080}, kFirstStart},
        {"[Scale]\nValue=2\n", {1366, 768}, {631, 332, 316, 748, true, true, false, N71, 255, N51}},
        {"[Scale]\nValue=2\n", {1024, 600}, {460, 248, 158, 374, true, true, false, N73, 255, N51}},
        {"[Scale]\nValue=0.1\n", {1920, 1080}, {908, 488, 16, 37, true, true, false, N75, 255, N51}},
        {"[Scale]\nValue=0.09\n", {1920, 1080}, kFirstStart},
        {"[Scale]\nValue=0.253164556962025\n", {1920, 1080}, {908, 488, 40, 95, true, true, false, N75, 255, N51}},
        {"[Scale]\nValue=1.2\n", {1920, 1080}, {908, 488, 190, 449, true, true, false, N73, 255, N51}},
        {"[Scale]\nValue=1.5\n", {1920, 1080}, {908, 488, 237, 561, true, true, false, N72, 255, N51}},
        {"[Scale]\nValue=0,5\n", {1920, 1080}, {908, 488, 79, 187, true, true, false, N74, 255, N51}},  // other separator
        {"[Transparent]\nValue=4\n", {1920, 1080}, kFirstStart},
        {"[Transparent]\nValue=300\n", {1920, 1080}, kFirstStart},
        {"[Transparent]\nValue=5\n", {1920, 1080}, {908, 488, 158, 374, true, true, false, N73, 5, N55}},
        {"[Transparent]\nValue=130\n", {1920, 1080}, {908, 488, 158, 374, true, true, false, N73, 130, N53}},
        {"[Transparent]\nValue=205\n", {1920, 1080}, {908, 488, 158, 374, true, true, false, N73, 205, N52}},
        {"[WindStyle]\nOnTop=2\n[AutoRun]\nValue=-1\n", {1920, 1080}, kFirstStart},
        {"[WindStyle]\nOnTop=0\n[AutoRun]\nValue=0\n", {1920, 1080}, {908, 488, 158, 374, false, false, false, N73, 255, N51}},
        {"[Reflect]\nValue=1\n", {1920, 1080}, {908, 488, 158, 374, true, true, true, N73, 255, N51}},
        {"[Reflect]\nValue=-1\n", {1920, 1080}, {908, 488, 158, 374, true, true, true, N73, 255, N51}},
        {"[reflect]\nvalue=tRuE\n", {1920, 1080}, {908, 488, 158, 374, true, true, true, N73, 255, N51}},
        {"[Position]\nLeft=-5000\nTop=12\n", {1920, 1080}, {-5000, 12, 158, 374, true, true, false, N73, 255, N51}},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        platform.screen = c.screen;
        ExpectState(Create(), c.want, c.ini.empty() ? "no file" : c.ini);
    }
}

TEST_F(FormTest, TheFirstUnusableValueEndsTheRestoreButTheFigureIsStillCut) {
    const std::string later = "[Scale]\nValue=2\n[Transparent]\nValue=55\n";
    struct Case {
        std::string ini;
        Restored want;  // what stayed: earlier keys applied, later ones not, designed size and opacity
    } cases[] = {
        {"[Position]\nLeft=abc\nTop=7\n" + later, {0, 0, 105, 105, true, true, false, N73, 255, N51}},
        {"[Position]\nLeft=10\nTop=1.5\n" + later, {10, 0, 105, 105, true, true, false, N73, 255, N51}},
        {"[Position]\nLeft=10\nTop=20\n[WindStyle]\nOnTop=yes\n[Reflect]\nValue=1\n" + later,
         {10, 20, 105, 105, true, true, false, N73, 255, N51}},
        {"[WindStyle]\nOnTop=0\n[AutoRun]\nValue=\n[Reflect]\nValue=1\n" + later,
         {908, 488, 105, 105, false, true, false, N73, 255, N51}},
        {"[Reflect]\nValue=maybe\n" + later, {908, 488, 105, 105, true, true, false, N73, 255, N51}},
        {"[Reflect]\nValue=1\n[Scale]\nValue=\n[Transparent]\nValue=55\n", {908, 488, 105, 105, true, true, true, N73, 255, N51}},
        {"[Scale]\nValue=1e300\n[Transparent]\nValue=55\n", {908, 488, 105, 105, true, true, false, N73, 255, N51}},
        {"[Scale]\nValue=2\n[Transparent]\nValue=0x37\n", {908, 488, 105, 105, true, true, false, N73, 255, N51}},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        TFrm1& f = Create();
        ExpectState(f, c.want, c.ini);
        EXPECT_EQ(f.FrameWidth(), 158);
        ASSERT_FALSE(f.Figure().Msk1().empty()) << "the mask is built whatever the file holds: " << c.ini;
        platform.Take();
        f.Tmr1Timer();
        EXPECT_EQ(platform.Take(), (std::vector<std::string>{"Present(105,105)"}));
        EXPECT_EQ(f.Figure().Buf1().At(0, 0), figure::kWhite) << "background cut out";
    }
}

// Every key at the ends of its range and beyond: the restore, the first activation, the
// scale commands, a tick and the save all run on well-defined arithmetic (the sanitizer
// build of these tests reports any overflow), and the window ends up on the screen.
TEST_F(FormTest, ExtremeValuesOfAnyKeyLeaveAWindowOnTheScreen) {
    const char* keys[][2] = {{"Position", "Left"}, {"Position", "Top"}, {"WindStyle", "OnTop"}, {"AutoRun", "Value"},
                             {"Reflect", "Value"}, {"Scale", "Value"},  {"Transparent", "Value"}};
    const std::string values[] = {
        std::to_string(INT_MIN), std::to_string(INT_MAX), "-2147483649", "2147483648", "99999999999999999999",
        "1e308", "-1e308", "1.7976931348623157e308", "1e309", "4.9e-324", "1e-320", "NaN", "nan", "inf", "-inf",
        "INF", "1e400", "2.2250738585072014e-308", "13.5e20", "-0", "0x7fffffff"};
    for (const auto& [section, key] : keys) {
        for (const std::string& value : values) {
            const std::string what = std::string(section) + "/" + key + "=" + value;
            // The other position key far away too, so both edges are reached at once.
            WriteIni("[Position]\nLeft=" + (std::string(key) == "Left" ? value : "-2147483648") +
                     "\nTop=" + (std::string(key) == "Top" ? value : "2147483647") + "\n[" + section + "]\n" + key +
                     "=" + value + "\n");
            TFrm1& f = Create();
            f.MenuClick(N71);  // moves by half the change in size before anything else has moved it
            const auto onScreen = [&] {
                return f.Left() + f.Width() / 2.0 > 0 && f.Left() + f.Width() / 2.0 < 1920 &&
                       f.Top() + f.Height() / 2.0 > 0 && f.Top() + f.Height() / 2.0 < 1080;
            };
            EXPECT_TRUE(onScreen()) << what << ": " << f.Left() << "," << f.Top();
            EXPECT_GE(f.AlphaBlendValue(), 5) << what;
            f.FormActivate();
            for (MenuItemId scale : {N75, N73}) f.MenuClick(scale);
            f.Tmr1Timer();
            EXPECT_TRUE(onScreen()) << what << " after the scale commands";
            EXPECT_TRUE(f.FormCloseQuery());
        }
    }
}

// FIFOs, sockets and /dev/zero are POSIX things.
#ifndef _WIN32
namespace {

// How a path that is no settings file looks on disk, to show it was left alone.
std::string Fingerprint(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    std::string print = std::to_string(info.st_mode) + ":" + std::to_string(info.st_size) + ":" +
                        std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) print += "->" + std::filesystem::read_symlink(path).string();
    return print;
}

}  // namespace

// A FIFO would block a plain open for good and a link to /dev/zero would be read without
// end. Each start must come up at once with the designed defaults, save nothing over the
// path at exit, and say why on stderr once.
TEST_F(FormTest, ASettingsPathThatIsNoRegularFileStartsWithDefaultsAtOnceAndIsLeftAlone) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"socket", [](const std::string& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(p.size(), sizeof address.sun_path);
             p.copy(address.sun_path, p.size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         }},
        {"100 MiB file, its keys past the first MiB", [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             const std::string keys = "\n[Scale]\nValue=2\n[Transparent]\nValue=55\n";
             ASSERT_EQ(::pwrite(fd, keys.data(), keys.size(), 50 << 20), ssize_t(keys.size()));
             ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(IniPath());
        c.make(IniPath());
        const std::string before = Fingerprint(IniPath());
        int errors[2];
        ASSERT_EQ(::pipe(errors), 0);
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(errors[1], STDERR_FILENO);
            TFrm1 f(platform, ShippedSheet());
            const bool defaults = StateOf(f) == kFirstStart;
            f.FormCloseQuery();
            ::_exit(defaults ? 0 : 1);
        }
        ::close(errors[1]);
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(1))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << c.name << ": start-up and exit took over a second";
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": not the defaults";
        }
        std::string told;
        char buffer[4096];
        for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;) told.append(buffer, std::size_t(got));
        ::close(errors[0]);
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << c.name << ":\n" << told;
        EXPECT_NE(told.find(IniPath()), std::string::npos) << c.name << ":\n" << told;
        EXPECT_EQ(Fingerprint(IniPath()), before) << c.name;
    }
}
#endif
