#pragma once
#include "platform/win32/FigureWindow.h"
#include "window/Platform.h"

class TFrm1;

// The full path of the running executable, as UTF-8.
std::string ThisExecutablePath();

// The form's requests carried out with the Win32 API.
class Win32Platform : public Platform {
public:
    // Routes the window's messages to the form and shows the window without taking the focus.
    void Attach(TFrm1& form);
    // Stops all messages to the form, before it goes away.
    void Detach();

    void SetBounds(int left, int top, int width, int height) override { window_.SetBounds(left, top, width, height); }
    void SetStayOnTop(bool stayOnTop) override { window_.SetStayOnTop(stayOnTop); }
    void SetOpacity(std::uint8_t alphaBlendValue) override { window_.SetOpacity(alphaBlendValue); }
    void SetToolWindow() override { window_.SetToolWindow(); }
    void HideApplicationWindow() override {}  // the figure's window is the program's only one
    void SetImageVisible(bool visible) override { window_.SetImageVisible(visible); }
    void Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                 figure::FrameKey key) override {
        window_.Present(pixels, width, height, opaque, key);
    }
    void StartSystemMove() override { window_.ArmMove(); }
    void StartTimer(int intervalMs) override { window_.StartTimer(intervalMs); }
    void StopTimer() override { window_.StopTimer(); }
    void Close() override;

    std::vector<Monitor> Monitors() const override;
    std::string ExecutablePath() const override;
    char DecimalSeparator() const override;
    void OpenUrl(const std::string& url) override;
    void OpenPath(const std::string& absolutePath) override;
    std::optional<std::string> ChooseFile(const std::string& filterCaption) override;
    std::optional<std::string> ChooseFolder(const std::string& caption) override;
    void PlayClick() override;
    void ShowMessage(const std::string& message) override;
    void TrimWorkingSet() override;
    void WriteAutostartEntry(const std::string& executablePath) override;
    void RemoveAutostartEntry(const std::string& executablePath) override;

private:
    win32::FigureWindow window_;
};
