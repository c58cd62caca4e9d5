#pragma once
// The window of a document view: a scroll area whose viewport shows the document's current page. It is the
// document's host: it keeps the page pixels the document rendered, renders again only what the document
// invalidates, moves pixels when the view scrolls, and passes mouse and keys on to the document.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <map>

#include "engine/dtpDocumentHost.h"
#include "platform/Bitmap32.h"

class TdtpDocument;
class TRsRuler;
class TRsRulerCorner;
class QTimer;

class TDocumentView : public QAbstractScrollArea, public TdtpDocumentHost {
public:
    explicit TDocumentView(TdtpDocument& document, QWidget* parent = nullptr);
    ~TDocumentView() override;

    TdtpDocument& Document() const { return FDocument; }
    // The rulers the view keeps up to date; each may be null.
    void SetRulers(TRsRuler* top, TRsRuler* left, TRsRulerCorner* corner);
    // The page pixels as shown (device pixels of the viewport), after painting what was invalid.
    QImage PagePixels();

    // ---- TdtpDocumentHost ---------------------------------------------------------------------------
    bool HasWindow() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    double DevicePixelRatio() const override;
    double ScreenPixelsPerInch() const override;
    void InvalidateRect(const TRect& rect) override;
    void InvalidateAll() override;
    void ScrollContents(int dx, int dy) override;
    void SetScrollBars(const TdtpScrollBarInfo& horizontal, const TdtpScrollBarInfo& vertical) override;
    void SetCursor(int cursor) override;
    int StartTimer(int intervalMs, bool singleShot, std::function<void()> tick) override;
    void StopTimer(int id) override;
    int64_t NowMs() const override;
    void ShowHint(TPoint clientPoint, const std::string& text) override;
    void HideHint() override;
    void UpdateRulers(const TdtpRulerState& state) override;
    std::string ClipboardText() const override;
    void SetClipboardText(const std::string& text) override;
    std::vector<uint8_t> ClipboardData(const std::string& mimeType) const override;
    void SetClipboardData(const std::string& mimeType, const std::vector<uint8_t>& data) override;
    void ShowMessage(const std::string& text) override;
    void UpdateOverlays(const TRect& rect) override;
    void RepaintNow() override;
    void SetRulerHairLines(int x, int y) override;
    void SetFocus() override;
    TPoint CursorPos() const override;
    bool StartDrag(const std::string& mimeType, const std::vector<uint8_t>& data) override;
    void SetInputMethodEnabled(bool enabled) override;
    void SetInputMethodRect(const TRect& rect) override;
    bool EditTextPopup(const std::string& caption, std::string& text) override;
    bool EditTextPopup(const std::string& caption, std::string& text, bool multiLine) override;

    // The pop-up in which a text shape's text is edited first: it gets the view as parent, the caption, the
    // text and whether it has several lines, and leaves the edited text behind; false when cancelled. The
    // program installs its own; without one the view asks with a plain input dialog.
    using TTextPopup =
        std::function<bool(QWidget* parent, const QString& caption, QString& text, bool multiLine)>;
    static void SetTextPopup(TTextPopup popup);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ScrollBarAction(Qt::Orientation orientation, int action);
    // Whether the document takes the shapes a drag over the view carries; sets the drag's action.
    bool AcceptShapesDrag(QDropEvent& event);
    void EnsureBacking();
    void RenderInvalid(const QRegion& within);
    void PaintRegion(QPaintEvent* event);
    QRect DeviceRect(const QRect& logical) const;
    // Whether a shape is edited in place now: the keyboard then belongs to its text.
    bool EditingText() const;

    TdtpDocument& FDocument;
    TRsRuler* FRulerTop = nullptr;
    TRsRuler* FRulerLeft = nullptr;
    TRsRulerCorner* FRulerCorner = nullptr;
    TdtpRulerState FRulerState;
    // The page as rendered, in device pixels of the viewport, and the logical region not yet rendered.
    TBitmap32 FPage;
    // Scratch of the paints, kept from one paint to the next: a fresh bitmap the size of the view would be
    // faulted in page by page on every repaint.
    TBitmap32 FTile;
    TBitmap32 FOverlay;
    double FPageRatio = 0;
    QRegion FInvalid;
    bool FSettingBars = false;
    bool FToldOutOfMemory = false;  // once per view: a page too large for memory is told only once
    std::map<int, QTimer*> FTimers;
    int FNextTimer = 0;
    QElapsedTimer FClock;
    QRect FInputMethodRect;  // viewport pixels
};
