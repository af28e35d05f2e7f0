#pragma once
#include <span>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "figure/Bitmap.h"
#include "figure/Composer.h"
#include "figure/FrameCache.h"
#include "platform/qt/X11FramePresenter.h"

class TFrm1;

// The figure's window: borderless, kept above other windows, see-through and
// click-through wherever the frame is white. Without a compositor the X bounding shape
// cuts the white away; with one, white becomes transparent and an input shape lets
// clicks through. Mouse and window events go to the form.
class FigureWidget : public QWidget {
public:
    FigureWidget();

    void SetForm(TFrm1* form) { form_ = form; }
    void ShowFrame(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                   figure::FrameKey key);
    void SetImageVisible(bool visible);
    void SetStayOnTop(bool stayOnTop);
    void StartMove() { movePending_ = true; }
    void FollowCompositor();  // picks the shaping for whether a compositor runs now
    void SetScreenOrigin(QPoint origin) { screenOrigin_ = origin; }

protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void ApplyShape();
    void SyncPosition();
    void OpenContextMenu(QPoint globalPos);

    TFrm1* form_ = nullptr;
    const bool onX11_;                      // frames go straight to the X window, not through Qt's painting
    X11FramePresenter presenter_;
    QImage frame_;                          // off X11: the visible frame, white made transparent
    std::vector<figure::Span> opaque_;      // where the frame is not white
    bool imageVisible_ = true;
    bool compositing_ = false;
    bool shownOnce_ = false;
    bool closing_ = false;
    int ticksToVerifyPosition_ = 8;  // the first half second on screen
    bool formFollowsMoves_ = false;   // set by the first press: moves are the user's from then on
    QPoint screenOrigin_;                   // primary monitor's top-left in global coordinates

    // Dragging: a press arms it, the first movement starts it, the release ends it.
    bool movePending_ = false;
    bool movingByHand_ = false;
    bool moved_ = false;
    QPoint pressGlobal_, pressWindowPos_;
};
