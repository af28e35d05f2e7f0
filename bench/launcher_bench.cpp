// What a double-click costs the UI thread: the whole handler (read the binding, start the
// desktop's open request, play the click, trim), and the click alone, on a real X display
// and a real sound server with the click already in the server's sample cache.
//
//     build/bench/launcher_bench                     # starts its own Xvfb and PulseAudio
//     DISPLAY=:5 PULSE_SERVER=unix:/run/.../native build/bench/launcher_bench   # or uses yours
//
// Everything else is private: HOME, XDG_CONFIG_HOME (with launcher_bench.ini binding a file),
// XDG_RUNTIME_DIR, and a recording xdg-open first on PATH, so no real program is opened.
// Needs Xvfb (when DISPLAY is unset), pulseaudio and pactl (when PULSE_SERVER is unset).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EmbeddedAssets.h"
#include "platform/qt/QtPlatform.h"
#include "window/Unit1.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A helper process in its own process group, ended with it at exit.
class Child {
public:
    Child(std::vector<std::string> argv, std::function<void()> inChild = {}) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            if (inChild) inChild();
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "launcher_bench: " << what << "\n";
    std::exit(2);
}

void WaitUntil(const std::function<bool()>& ready, const std::string& what, double seconds = 15) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (Clock::now() > deadline) Fail("timed out waiting for " + what);
        ::usleep(20'000);
    }
}

// Xvfb on a display number it picks itself; DISPLAY is set to it.
std::unique_ptr<Child> StartXvfb() {
    int fds[2];
    if (::pipe(fds) != 0) Fail("pipe");
    const int writeEnd = fds[1];
    auto xvfb = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(writeEnd), "-screen", "0", "1920x1080x24",
                                 "-nolisten", "tcp"},
        [&] { ::close(fds[0]); });
    ::close(writeEnd);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) Fail("Xvfb did not start");
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return xvfb;
}

bool CanConnect(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A private PulseAudio with one null sink, started without DISPLAY; PULSE_SERVER is set to it.
std::unique_ptr<Child> StartPulseAudio(const fs::path& runtime) {
    auto pulse = std::make_unique<Child>(
        std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                 "--use-pid-file=false", "-L", "module-native-protocol-unix auth-anonymous=1",
                                 "-L", "module-null-sink sink_name=test rate=44100 channels=2 norewinds=1"},
        [] { ::unsetenv("DISPLAY"); });
    const std::string socket = (runtime / "pulse" / "native").string();
    WaitUntil([&] { return pulse->Running() && CanConnect(socket); }, "pulseaudio at " + socket);
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    return pulse;
}

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::size_t Lines(const fs::path& path) {
    std::ifstream in(path);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

TFrm1* form = nullptr;
QtPlatform* platform = nullptr;

// Events the handler leaves behind (the sound server's replies, the timer) are handled
// outside the timed part.
void Settle() {
    QCoreApplication::processEvents();
}

void BM_DoubleClickHandler(benchmark::State& state) {
    for (auto _ : state) {
        form->Scr1DblClick();
        state.PauseTiming();
        Settle();
        state.ResumeTiming();
    }
}

void BM_Click(benchmark::State& state) {
    for (auto _ : state) {
        platform->PlayClick();
        state.PauseTiming();
        Settle();
        state.ResumeTiming();
    }
}

// The click and the loop turn that sends it to the server (and whatever else is due then).
void BM_ClickAndSend(benchmark::State& state) {
    for (auto _ : state) {
        platform->PlayClick();
        QCoreApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);

    std::string pattern = (fs::temp_directory_path() / "launcher-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("mkdtemp");
    const fs::path tmp = pattern;
    const fs::path home = tmp / "home", config = tmp / "home" / ".config", runtime = tmp / "run", bin = tmp / "bin";
    for (const auto& folder : {home, config, runtime, bin}) fs::create_directories(folder);
    fs::permissions(runtime, fs::perms::owner_all);

    const fs::path calls = tmp / "xdg-open.calls";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << calls.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const fs::path bound = tmp / "bound file.txt";
    std::ofstream(bound) << "bound\n";
    std::ofstream(config / "launcher_bench.ini") << "[Position]\nLeft=500\nTop=300\n[Execute]\nValue=" << bound.string()
                                                 << "\n";

    ::setenv("PATH", (bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")).c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    std::unique_ptr<Child> xvfb, pulse;
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) xvfb = StartXvfb();
    if (!std::getenv("PULSE_SERVER") || !*std::getenv("PULSE_SERVER")) pulse = StartPulseAudio(runtime);
    std::cerr << "display " << std::getenv("DISPLAY") << ", sound server " << std::getenv("PULSE_SERVER") << "\n";

    {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        QtPlatform qtPlatform;
        TFrm1 frm1(qtPlatform, figure::DecodeSheetBmp(assets::SpriteSheet()));
        qtPlatform.Attach(frm1);
        form = &frm1;
        platform = &qtPlatform;

        // Ready once the click is in the server's sample cache (its name carries our pid).
        const std::string sample = "figurine-click-" + std::to_string(::getpid());
        QElapsedTimer waited;
        waited.start();
        while (Run("pactl list short samples 2>/dev/null").find(sample) == std::string::npos) {
            if (waited.elapsed() > 15'000) Fail("the click sample never reached the sound server");
            QElapsedTimer slice;
            slice.start();
            while (slice.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        std::cerr << "click sample uploaded after " << waited.elapsed() << " ms\n";

        // Each double-click starts an xdg-open and plays a sound: a few dozen of each are enough.
        benchmark::RegisterBenchmark("Scr1DblClick", BM_DoubleClickHandler)
            ->Iterations(40)->Repetitions(5)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("PlayClick", BM_Click)
            ->Iterations(50)->Repetitions(5)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("PlayClick+loop turn", BM_ClickAndSend)
            ->Iterations(50)->Repetitions(5)->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks();

        // Each double-click should have reached xdg-open with the bound file's URL.
        QElapsedTimer late;
        late.start();
        while (Lines(calls) < 5 * 40 && late.elapsed() < 5000) ::usleep(20'000);
        std::cerr << Lines(calls) << " xdg-open calls, the first: ";
        std::ifstream first(calls);
        std::string line;
        std::getline(first, line);
        std::cerr << line << "\n";
        form = nullptr;
        platform = nullptr;
    }
    benchmark::Shutdown();
    pulse.reset();
    xvfb.reset();
    fs::remove_all(tmp);
    return 0;
}
