// Writes a C++ source defining a byte array with the contents of a file.
// Usage: embed_asset <input> <output.cpp> <symbol>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <input> <output.cpp> <symbol>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "embed_asset: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "embed_asset: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "#include <cstddef>\n#include <span>\n\nnamespace {\nconst unsigned char kData[] = {\n");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::fprintf(out, "%u,%s", bytes[i], (i % 24 == 23) ? "\n" : "");
    std::fprintf(out, "0};\n}\n\nnamespace assets {\nstd::span<const unsigned char> %s() { return {kData, %zu}; }\n}\n",
                 argv[3], bytes.size());
    return std::fclose(out) == 0 ? 0 : 1;
}
