// One read and one write of the settings file: a typical file of eight keys, and a
// file of just under 1 MiB (the most the reader takes) with the keys at its end (the worst place for a line-by-line reader).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "settings/AtomicFile.h"
#include "settings/ProfileFile.h"

namespace {

const std::string kTypicalFile =
    "[Execute]\nValue=/home/user/Documents/notes.txt\n[Position]\nLeft=908\nTop=488\n[WindStyle]\nOnTop=1\n"
    "[Transparent]\nValue=255\n[Reflect]\nValue=0\n[Scale]\nValue=0.253164556962025\n[AutoRun]\nValue=1\n";

std::string MebibyteFile() {
    std::string text;
    const std::string filler = "; a comment line of some length\nKey=some value\n";
    for (int section = 0; text.size() + 64 + kTypicalFile.size() < (1 << 20); ++section)
        text += "[Filler" + std::to_string(section) + "]\n" + filler;
    return text + kTypicalFile;
}

class SettingsFile {
public:
    explicit SettingsFile(const std::string& content) {
        std::string pattern = (std::filesystem::temp_directory_path() / "settings-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        settings::WriteFileAtomically(Path(), content);
    }
    ~SettingsFile() { std::filesystem::remove_all(folder_); }
    std::string Path() const { return folder_ + "/figurine.ini"; }

private:
    std::string folder_;
};

void Read(benchmark::State& state, const std::string& content) {
    const SettingsFile file(content);
    const settings::ProfileFile ini(file.Path());
    for (auto _ : state) benchmark::DoNotOptimize(ini.Read("Scale", "Value", "1"));
    state.SetBytesProcessed(std::int64_t(state.iterations() * content.size()));
}

// Each write is read, edited, written to a temporary file, fsync'ed and renamed.
void Write(benchmark::State& state, const std::string& content) {
    const SettingsFile file(content);
    settings::ProfileFile ini(file.Path());
    int left = 0;
    for (auto _ : state) ini.Write("Position", "Left", std::to_string(left++ % 1000));
    state.SetBytesProcessed(std::int64_t(state.iterations() * content.size()));
}

BENCHMARK_CAPTURE(Read, eight_keys, kTypicalFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Read, one_mebibyte, MebibyteFile())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Write, eight_keys, kTypicalFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Write, one_mebibyte, MebibyteFile())->Unit(benchmark::kMicrosecond);

}  // namespace
