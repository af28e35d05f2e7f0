#pragma once
// The files a killed-writer test writes: generation n's file holds n and a run of one letter whose
// length changes with n, so a torn or mixed file shows as a wrong length, letter or line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/IniText.h"

inline std::string Payload(long generation) {
    return std::to_string(generation) + ":" +
           std::string(500 + std::size_t(generation * 7919 % 6000), char('a' + generation % 26));
}

inline std::string FileFor(long generation) {
    return "; kept as it is\n[Position]\nLeft=10\nTop=20\n\n[Data]\nValue=" + Payload(generation) +
           "\nAfter=kept\n[Scale]\nValue=1.5\n";
}

inline std::string ReadWhole(const std::string& path) {
    std::string content;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[8192];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, got);
        std::fclose(file);
    }
    return content;
}

// The generation the file holds, or -1 when it is not exactly one generation's file.
inline long GenerationOf(const std::string& content) {
    const auto value = settings::FindValue(content, "Data", "Value");
    if (!value) return -1;
    const long generation = std::atol(std::string(*value).c_str());
    return content == FileFor(generation) ? generation : -1;
}
