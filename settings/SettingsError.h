#pragma once
// Failures of the settings layer. Every handler that touches the settings file
// catches SettingsError and stops silently, so the types only need to say what failed.
#include <stdexcept>
#include <string>

namespace settings {

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file (or the folder it lives in) refused the write.
struct WriteError : SettingsError {
    explicit WriteError(const std::string& path)
        : SettingsError("Unable to write to " + path), path_(path) {}
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

// A stored value does not have the form its key calls for.
struct ParseError : SettingsError {
    using SettingsError::SettingsError;
};

}  // namespace settings
