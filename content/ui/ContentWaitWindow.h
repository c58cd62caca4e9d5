#pragma once
// The common look of the content wait windows: no border, always on top, shown without blocking; a silver to
// white gradient with a raised inner bevel; a 32 x 32 busy animation at the left; the caption is the product
// name whenever the window is shown. Callers drive a window through its controls while they pump messages,
// and close it when done; a closed window deletes itself.

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// A small spinner that turns from the moment it is created.
class TAniIcon : public QWidget {
public:
    explicit TAniIcon(QWidget* parent);
    int Frame() const { return FFrame; }
    bool Turning() const { return FTimer.isActive(); }
    // Stops the turning and hides the spinner: nothing is being waited for any more.
    void Stop();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer FTimer;
    int FFrame = 0;
};

class TContentWaitWindow : public QWidget {
public:
    // owner: the window to centre on; none centres on the application's active window, else on the screen.
    TContentWaitWindow(QWidget* owner, int clientWidth, int clientHeight);

    // Sets the width and centres the window on its owner again.
    void SetWidthCentered(int width);
    void CenterOnOwner();

    TAniIcon* AniIcon1;
    // Esc on the window: the caller ends what it waits for (TS3Storage::Cancel).
    std::function<void()> OnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void LayoutControls() {}
    // The error picture at the right edge, 32 wide, centred from top to bottom.
    QLabel* MakeErrorImage();
    void PlaceErrorImage(QLabel* image);

private:
    QPointer<QWidget> FOwner;
};
