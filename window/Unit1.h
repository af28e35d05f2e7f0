#pragma once
#include <cstdint>
#include <vector>

#include "figure/Animation.h"
#include "window/Menu.h"
#include "window/Platform.h"
#include "window/Unseen.h"

enum class TFormStyle { fsNormal, fsStayOnTop };

// The figure's form: all of the program's state and every event handler. The platform
// delivers events to the handlers; the handlers ask the platform for effects.
class TFrm1 {
public:
    // Designed settings of the form, before start-up restore replaces them.
    static constexpr int kDesignedClientWidth = 105;
    static constexpr int kDesignedClientHeight = 105;
    static constexpr int kTmr1Interval = 69;  // ms per animation frame

    // Creates the form with its designed settings and runs FormCreate.
    TFrm1(Platform& platform, figure::Sheet sheet);

    // Events.
    // The window is shown, or activated again; the first one ends the start-up, in which a
    // pixel ratio learned late keeps the window's corner rather than its centre.
    void FormActivate();
    bool FormCloseQuery();  // CanClose: always true
    void Tmr1Timer();
    void Scr1MouseDown();
    void Scr1DblClick();
    // The window system reports where the window now is (its own moves and the program's,
    // once carried out): that is the form's position from then on.
    void FormMoved(int left, int top);
    // A drag the program carries out itself (not the system's move loop): the pointer has
    // taken the window to (left, top).
    void FormDragged(int left, int top);
    // A monitor was added, removed, moved or resized, or its pixel ratio changed (another
    // primary one too): read them again, take the pixel ratio of the window's monitor, pull
    // the window back onto it.
    void MonitorsChanged();
    // The desktop reports that nobody can see the figure for `reason` (the screen saver runs,
    // the monitors are off, the session is locked), or that this has ended. While any reason
    // holds the animation pauses: no timer, no frames. When the last one ends, the timer
    // runs again and its next tick shows the frame after the one on the screen. The mouse
    // and the menu work all the while.
    void FormUnseen(UnseenReason reason, bool unseen);
    void MenuClick(MenuItemId id);      // a menu item was chosen: auto-check, then its command

    // Menu commands.
    void N4Click();   // "On Top"
    void N51Click();  // "Opacity" > "100%"
    void N52Click();  // "Opacity" > "80%"
    void N53Click();  // "Opacity" > "60%"
    void N54Click();  // "Opacity" > "40%"
    void N55Click();  // "Opacity" > "20%"
    void N71Click();  // "Scale" > "200%"
    void N72Click();  // "Scale" > "150%"
    void N73Click();  // "Scale" > "100%"
    void N74Click();  // "Scale" > "50%"
    void N75Click();  // "Scale" > "25%"
    void N1Click();   // "Shortcut For" > "File"
    void N2Click();   // "Shortcut For" > "Directory"
    void N9Click();   // "About..."
    void N11Click();  // "Exit"
    std::string AboutAddress() const;  // what "About..." opens

    // State, as the platform and tests see it.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TFormStyle FormStyle() const { return formStyle_; }
    std::uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    bool Scr1Visible() const { return scr1Visible_; }
    int FrameWidth() const { return animation_.Size().FrameWidth; }  // set once, first thing at start-up
    int FrameHeight() const { return animation_.Size().FrameHeight; }
    const MenuMarks& Marks() const { return marks_; }
    const figure::Animation& Figure() const { return animation_; }
    bool Paused() const { return unseen_.Any(); }

private:
    void FormCreate();
    void RunCommand(MenuItemId id);  // the chosen item's command, after its auto-check
    void RestoreSettings();
    void SaveSettings();
    void DrawNextFrame();
    void KeepOnScreen();
    bool FollowPixelRatio(bool keepCentre);
    const Platform::Monitor& Primary() const { return monitors_.front(); }
    void TrimWorkingSet();

    void SetBounds(int left, int top, int width, int height);
    int ScreenPixels(int figurePixels) const;  // a size of the figure on this screen
    int FigurePixels(int screenPixels) const;  // and back
    void SetFormStyle(TFormStyle style);
    void SetAlphaBlendValue(std::uint8_t value);
    void SetOpacity(MenuItemId item);
    void SetScale(MenuItemId item);
    void HideScr1();

    Platform& platform_;
    figure::Animation animation_;
    std::vector<Platform::Monitor> monitors_;  // as last read, the primary one first
    double pixelRatio_ = 1.0;                   // that of the monitor the window is on
    MenuMarks marks_;
    int left_ = 0, top_ = 0, width_ = kDesignedClientWidth, height_ = kDesignedClientHeight;
    TFormStyle formStyle_ = TFormStyle::fsStayOnTop;
    std::uint8_t alphaBlendValue_ = 255;
    bool scr1Visible_ = true;
    bool shown_ = false;  // activated once: its place is on the screen
    UnseenReasons unseen_;  // the desktop's, for this run only
};
