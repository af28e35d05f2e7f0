#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EmbeddedAssets.h"
#include "figure/Sheet.h"
#include "window/Platform.h"

// Records what the form asks of the desktop, in order, as readable lines.
class FakePlatform : public Platform {
public:
    std::vector<std::string> calls;
    // The primary monitor, and the others (from its top-left corner).
    struct Screen {
        int width, height;
        double pixelRatio = 1.0;
    } screen{1920, 1080};
    std::vector<Monitor> others;
    std::string executable = "/opt/figurine/bin/figurine";
    char decimalSeparator = '.';
    std::optional<std::string> fileChoice, folderChoice;
    bool autostartFails = false;
    std::vector<std::string> opened;
    bool imageVisible = true;
    int presented = 0;
    int presentedWithoutPixels = 0;
    std::vector<int> presentedCells;  // the cell of each frame presented, in order
    bool timerRunning = false;
    bool keepsFrames = false;
    mutable int screenReads = 0;

    void SetBounds(int l, int t, int w, int h) override { Log("SetBounds(" + Join({l, t, w, h}) + ")"); }
    void SetStayOnTop(bool on) override { Log(on ? "SetStayOnTop(true)" : "SetStayOnTop(false)"); }
    void SetOpacity(std::uint8_t a) override { Log("SetOpacity(" + std::to_string(a) + ")"); }
    void SetToolWindow() override { Log("SetToolWindow"); }
    void HideApplicationWindow() override { Log("HideApplicationWindow"); }
    void SetImageVisible(bool v) override {
        imageVisible = v;
        Log(v ? "ShowImage" : "HideImage");
    }
    void Present(const figure::Bitmap& pixels, int w, int h, std::span<const figure::Span>, figure::FrameKey key) override {
        ++presented;
        if (pixels.pixels.empty()) ++presentedWithoutPixels;
        presentedCells.push_back(key.cell);
        Log("Present(" + Join({w, h}) + ")");
    }
    bool KeepsFrame(figure::FrameKey) const override { return keepsFrames; }
    void StartSystemMove() override { Log("StartSystemMove"); }
    void StartTimer(int ms) override {
        timerRunning = true;
        Log("StartTimer(" + std::to_string(ms) + ")");
    }
    void StopTimer() override {
        timerRunning = false;
        Log("StopTimer");
    }
    void Close() override { Log("Close"); }
    std::vector<Monitor> Monitors() const override {
        ++screenReads;
        std::vector<Monitor> all{{0, 0, screen.width, screen.height, screen.pixelRatio}};
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }
    std::string ExecutablePath() const override { return executable; }
    char DecimalSeparator() const override { return decimalSeparator; }
    void OpenUrl(const std::string& url) override { Log("OpenUrl(" + url + ")"); }
    void OpenPath(const std::string& path) override {
        opened.push_back(path);
        Log("OpenPath(" + path + ")");
    }
    std::optional<std::string> ChooseFile(const std::string& filter) override {
        Log("ChooseFile(" + filter + ")");
        return fileChoice;
    }
    std::optional<std::string> ChooseFolder(const std::string& caption) override {
        Log("ChooseFolder(" + caption + ")");
        return folderChoice;
    }
    void PlayClick() override { Log("PlayClick"); }
    void ShowMessage(const std::string& message) override { Log("ShowMessage(" + message + ")"); }
    void TrimWorkingSet() override { Log("TrimWorkingSet"); }
    void WriteAutostartEntry(const std::string& exe) override {
        if (autostartFails) throw std::runtime_error("autostart folder not writable");
        Log("WriteAutostartEntry(" + exe + ")");
    }
    void RemoveAutostartEntry(const std::string& exe) override { Log("RemoveAutostartEntry(" + exe + ")"); }

    // Calls recorded since the last Take(), then forgets them.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

private:
    void Log(std::string line) { calls.push_back(std::move(line)); }
    static std::string Join(std::initializer_list<int> values) {
        std::string s;
        for (int v : values) {
            if (!s.empty()) s += ',';
            s += std::to_string(v);
        }
        return s;
    }
};

inline const figure::Sheet& ShippedSheet() {
    static const figure::Sheet sheet = figure::DecodeSheetBmp(assets::SpriteSheet());
    return sheet;
}
