// A writer killed at random moments must leave the settings file with either the
// content before its last write or after it: never torn, mixed or empty.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "settings/AtomicFile.h"
#include "settings/ProfileFile.h"
#include "writer_generations.h"

namespace {

[[noreturn]] void WriteForever(const std::string& path, long from, int startedPipe) {
    settings::ProfileFile file(path);
    for (long generation = from;; ++generation) {
        try {
            file.Write("Data", "Value", Payload(generation));
        } catch (...) {
            ::_exit(3);
        }
        if (generation == from) {  // the parent kills only once a write has gone through
            (void)!::write(startedPipe, "x", 1);
            ::close(startedPipe);
        }
    }
}

TEST(CrashSafety, AWriterKilledAtRandomLeavesTheOldOrTheNewFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-crash-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    const std::string path = folder + "/figurine.ini";
    settings::WriteFileAtomically(path, FileFor(0));

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    constexpr int kKills = 300;
    int killedWithTemporaryFile = 0;
    long generation = 0, writes = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            WriteForever(path, generation + 1, started[1]);
        }
        ::close(started[1]);
        char byte;
        ASSERT_EQ(::read(started[0], &byte, 1), 1) << "writer failed before its first write";
        ::close(started[0]);
        ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;

        const long now = GenerationOf(ReadWhole(path));
        ASSERT_GT(now, generation) << "kill " << kill << " (seed " << seed << ") left a torn or stale file";
        writes += now - generation;
        generation = now;

        // A kill inside a write can leave its temporary file behind; it proves the moment hit.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path() == path || entry.path() == path + ".lock") continue;
            ++killedWithTemporaryFile;
            std::filesystem::remove(entry.path());
        }
    }
    std::cout << kKills << " kills, " << writes << " completed writes, " << killedWithTemporaryFile
              << " kills landed inside a write (seed " << seed << ")\n";
    std::filesystem::remove_all(folder);
}

}  // namespace
