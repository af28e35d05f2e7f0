#include "file_fuzz_body.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/AtomicFile.h"
#include "settings/FileReading.h"
#include "settings/IniText.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsLock.h"

namespace settings_fuzz {
namespace {

namespace fs = std::filesystem;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Reads the input front to back; past its end every read gives zeros and empty texts.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A length (one or two bytes, so that values pass the read limit) and that many bytes.
    std::string Text(std::size_t longest) {
        std::size_t length = Byte();
        if (length == 0xFF) length = std::size_t(Byte()) << 8 | Byte();
        length = std::min({length, longest, size_ - std::min(at_, size_)});
        std::string text(reinterpret_cast<const char*>(data_ + std::min(at_, size_)), length);
        at_ += length;
        return text;
    }
    std::string Name(std::initializer_list<const char*> usual) {
        const std::uint8_t pick = Byte();
        return pick < usual.size() ? usual.begin()[pick] : Text(24);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One folder for the whole run, on a memory file system where there is one (an fsync is free
// there), emptied for each input and removed when the run ends.
const std::string& Folder() {
    static const std::string* folder = [] {
        const bool shm = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0;
        std::string pattern = (shm ? fs::path("/dev/shm") : fs::temp_directory_path()) / "figurine-file-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Folder(), ignored);
        });
        return new std::string(pattern);
    }();
    return *folder;
}

void Empty(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
        fs::remove_all(entry.path(), ignored);
    }
}

// The whole content of the file a path leads to, or nullopt when it is no readable regular file.
std::optional<std::string> Content(const std::string& path) {
    std::string text;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[8192];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
        std::fclose(file);
        return text;
    }
    return std::nullopt;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

// Temporary files of this process's writes in the folder (what a finished write must not leave).
std::set<std::string> OwnTemporaryFiles(const std::string& folder) {
    std::set<std::string> found;
    const std::string mark = "." + std::to_string(::getpid()) + ".";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tmp") && name.find(mark) != std::string::npos) found.insert(name);
    }
    return found;
}

void ProfileWrite(Input& input, const std::string& path) {
    const std::string section = input.Name({"Execute", "Position", "Scale", "execute"});
    const std::string key = input.Name({"Value", "Left", "value"});
    const std::string value = input.Text(3000);
    settings::ProfileFile ini(path);
    const std::optional<std::string> before = Content(path);
    const settings::ProfileFile::Value other = ini.ReadValue("Other", "Key", "none");
    try {
        ini.Write(section, key, value);
    } catch (const settings::WriteError&) {
        Require(Content(path) == before, "a failed write changed the file");
        return;
    }
    Require(settings::IsWritable(section, key, value), "a name or value that cannot be stored was written");
    const settings::ProfileFile::Value read = ini.ReadValue(section, key, "none");
    Require(read.text == settings::FirstCharacters(value, settings::ProfileFile::kMaxValueLength),
            "a written value does not read back");
    Require(read.cut == !settings::ProfileFile::ReadsBackWhole(value), "a cut is not told as one");
    if (!(SameName(section, "Other") && SameName(key, "Key"))) {
        const settings::ProfileFile::Value after = ini.ReadValue("Other", "Key", "none");
        Require(after.text == other.text && after.cut == other.cut, "a write changed another key");
    }
}

void WholeWrite(Input& input, const std::string& path) {
    const std::string content = input.Text(8192);
    const std::optional<std::string> before = Content(path);
    try {
        settings::WriteFileAtomically(path, content);
    } catch (const settings::WriteError&) {
        Require(Content(path) == before, "a failed replacement changed the file");
        return;
    }
    Require(Content(path) == content, "a replacement does not hold the new content");
}

}  // namespace

void ExerciseFileLayer(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = Folder();
    Empty(folder);
    const std::string path = folder + "/figurine.ini", elsewhere = folder + "/elsewhere.ini";
    std::set<std::string> planted;  // temporary files of this process that the input made itself
    Input input(data, size);
    for (int step = 0; step < 24 && !input.Done(); ++step) {
        std::error_code ignored;
        switch (input.Byte() % 11) {
        case 0:
            if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
                const std::string text = input.Text(65535);
                std::fwrite(text.data(), 1, text.size(), file);
                std::fclose(file);
            }
            break;
        case 1:
        case 2:
            ProfileWrite(input, path);
            break;
        case 3:
            WholeWrite(input, path);
            break;
        case 4:  // a link to a file beside it (which may not be there), or to a folder
            fs::remove_all(path, ignored);
            fs::create_symlink(input.Byte() % 2 ? elsewhere : folder, path, ignored);
            break;
        case 5:
            fs::remove_all(path, ignored);
            fs::create_directory(path, ignored);
            break;
        case 6:
            fs::remove(path, ignored);
            break;
        case 7: {
            constexpr mode_t kModes[] = {0444, 0600, 0000, 0666};
            ::chmod(path.c_str(), kModes[input.Byte() % 4]);
            break;
        }
        case 8: {  // leftovers of a killed write: of a process that has ended, and of this one
            // Named after the file that writes replace: the one a link leads to.
            const bool own = input.Byte() % 2, linked = fs::is_symlink(path);
            const std::string name = std::string(linked ? ".elsewhere.ini." : ".figurine.ini.") +
                                     std::to_string(own ? ::getpid() : 0x7FFFFFF0) + "." +
                                     std::to_string(input.Byte()) + ".tmp";
            if (std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb")) std::fclose(file);
            if (own) planted.insert(name);
            settings::RemoveStaleTemporaryFiles(path);
            if (!own && (fs::is_regular_file(path) || !fs::exists(fs::symlink_status(path))))
                Require(!fs::exists(folder + "/" + name), "a dead writer's temporary file is left");
            break;
        }
        case 9: {  // a whole save holds the lock around single writes that take it too
            const settings::SettingsLock outer(path);
            ProfileWrite(input, path);
            ProfileWrite(input, path);
            break;
        }
        case 10: {
            const settings::ProfileFile::Value read =
                settings::ProfileFile(path).ReadValue(input.Name({"Execute", "Scale"}), input.Name({"Value"}), "none");
            Require(read.text.size() <= 4 * settings::ProfileFile::kMaxValueLength, "a read gives more than its limit");
            break;
        }
        }
        for (const std::string& name : OwnTemporaryFiles(folder))
            Require(planted.count(name) == 1, "a write left its temporary file behind");
    }
}

}  // namespace settings_fuzz
