/*
 * Puts a TdtpDocument on screen inside a Qt scroll area and passes Qt input to it in the
 * document's own codes. The view keeps a device-pixel copy of the page in FPage and a region of
 * logical pixels still to be rendered in FInvalid. A paint renders only the invalid parts through
 * PaintPage, then copies each painted rect into FOverlay, lets the document draw its overlays
 * there, and blits the result. Scrolling moves the kept pixels and marks only the uncovered strip.
 * In the other direction the view is the document's host, serving scroll bars, cursors, timers,
 * clipboard, rulers, hints, messages and text pop-ups.
 */
#include "engine/widgets/DocumentView.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/dtpDocument.h"
#include "engine/widgets/Cursors.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

// Builds the document's shift set from the Qt modifiers and, for mouse events, the buttons held
// down. Key events pass no buttons.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

// Returns false for buttons the document has no code for, and the mouse event is then dropped.
bool ButtonOf(Qt::MouseButton button, TMouseButton& result)
{
    switch (button) {
        case Qt::LeftButton:
            result = mbLeft;
            return true;
        case Qt::RightButton:
            result = mbRight;
            return true;
        case Qt::MiddleButton:
            result = mbMiddle;
            return true;
        default:
            return false;
    }
}

// The virtual-key number of a Qt key; 0 for keys the document has no use for.
int VirtualKeyOf(int key)
{
    // Letters and digits keep their ASCII codes. F1 maps to 112, so F1 to F24 run from 112 to 135.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Cancel:
            return 3;
        case Qt::Key_Execute:
            return 43;
        default:
            return 0;
    }
}

QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

}  // namespace

TDocumentView::TDocumentView(TdtpDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), FDocument(document)
{
    // FClock backs NowMs, which returns the milliseconds elapsed since the view was built.
    FClock.start();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Bars that come and go would change the client in the middle of a fit; unneeded ones are disabled.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // PaintRegion draws page pixels over every rect of the paint region, so Qt need not fill a
    // background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // Tracking makes the document receive MouseMove even while no button is down.
    viewport()->setMouseTracking(true);
    // Bar clicks and drags are turned into the document's scroll codes by ScrollBarAction.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollBarAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollBarAction(Qt::Vertical, action); });
    // When the thumb is released, its final position is sent as scPosition, after the scTrack
    // moves sent during the drag.
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        FDocument.HandleScroll(sbHorizontal, scPosition, horizontalScrollBar()->sliderPosition());
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        FDocument.HandleScroll(sbVertical, scPosition, verticalScrollBar()->sliderPosition());
    });
    // From here on the document calls back into this view as its host.
    FDocument.SetHost(this);
}

TDocumentView::~TDocumentView()
{
    // Another view may have become the host in the meantime, so the host is cleared only if it is
    // still this view.
    if (FDocument.Host() == this) FDocument.SetHost(nullptr);
    for (auto& [id, timer] : FTimers) delete timer;
}

void TDocumentView::SetRulers(TRsRuler* top, TRsRuler* left, TRsRulerCorner* corner)
{
    FRulerTop = top;
    FRulerLeft = left;
    FRulerCorner = corner;
    if (FRulerTop) FRulerTop->SetDirection(rdTop);
    if (FRulerLeft) FRulerLeft->SetDirection(rdLeft);
    // The document pushes its current ruler state through UpdateRulers, so newly set rulers show
    // it at once.
    FDocument.UpdateRulers();
}

// ---- Window ----

bool TDocumentView::HasWindow() const
{
    return true;
}

int TDocumentView::ClientWidth() const
{
    return viewport()->width();
}

int TDocumentView::ClientHeight() const
{
    return viewport()->height();
}

double TDocumentView::DevicePixelRatio() const
{
    return viewport()->devicePixelRatioF();
}

// The horizontal logical DPI stands for both directions.
double TDocumentView::ScreenPixelsPerInch() const
{
    return logicalDpiX();
}

// ---- Page pixels ----

QRect TDocumentView::DeviceRect(const QRect& logical) const
{
    // Converts a logical rect to device pixels. The edges are scaled outward (floor for left and
    // top, ceil of right+1 and bottom+1), so a partly covered device pixel is included, and the
    // result is clipped to the page. At ratio 1.5, logical x 1..2 gives floor(1.5) = 1 and ceil(3
    // × 1.5) = 5, which is device x 1..4.
    const double r = FPageRatio;
    const int left = static_cast<int>(std::floor(logical.left() * r));
    const int top = static_cast<int>(std::floor(logical.top() * r));
    const int right = static_cast<int>(std::ceil((logical.right() + 1) * r));
    const int bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * r));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
        .intersected(QRect(0, 0, FPage.Width(), FPage.Height()));
}

// Resizes FPage to the viewport in device pixels, rounded up, whenever the size or the pixel ratio
// changed. It then marks the whole view invalid so every pixel is rendered anew.
void TDocumentView::EnsureBacking()
{
    const double ratio = DevicePixelRatio();
    const int w = static_cast<int>(std::ceil(ClientWidth() * ratio));
    const int h = static_cast<int>(std::ceil(ClientHeight() * ratio));
    if (FPage.Width() == w && FPage.Height() == h && FPageRatio == ratio) return;
    FPage.SetSize(w, h);
    FPageRatio = ratio;
    FInvalid = QRegion(viewport()->rect());
}

void TDocumentView::RenderInvalid(const QRegion& within)
{
    // Only the invalid parts inside within are rendered; the rest stays marked for a later paint.
    const QRegion todo = FInvalid.intersected(within);
    if (todo.isEmpty()) return;
    // The parts are removed from FInvalid before the printing and loading check. While the
    // document prints or loads, they are dropped without rendering and the page keeps its old
    // pixels there.
    FInvalid -= todo;
    if (FDocument.IsPrinting() || FDocument.IsLoading()) return;
    TBitmap32& tile = FTile;
    for (const QRect& rect : todo) {
        const QRect device = DeviceRect(rect);
        if (device.isEmpty()) continue;
        const TRect deviceRect{device.left(), device.top(), device.right() + 1, device.bottom() + 1};
        // Each rect renders into FTile at its own device size and is then copied row by row into
        // FPage at the rect's device offset.
        tile.SetSizeForOverwrite(device.width(), device.height());
        FDocument.PaintPage(tile, deviceRect, FPageRatio);
        for (int y = 0; y < tile.Height(); ++y) {
            const TColor32* from = tile.ScanLine(y);
            TColor32* to = FPage.ScanLine(device.top() + y) + device.left();
            // The view shows an opaque picture.
            for (int x = 0; x < tile.Width(); ++x) to[x] = from[x] | 0xFF000000u;
        }
    }
}

// Renders everything still invalid and returns a deep copy of the page, so the image stays valid
// after FPage changes or is resized.
QImage TDocumentView::PagePixels()
{
    EnsureBacking();
    RenderInvalid(QRegion(viewport()->rect()));
    return QImage(reinterpret_cast<const uchar*>(FPage.Bits()), FPage.Width(), FPage.Height(),
                  FPage.Width() * 4, QImage::Format_RGB32)
        .copy();
}

void TDocumentView::paintEvent(QPaintEvent* event)
{
    // Memory running out while a page renders must not end the program (an exception leaving a paint
    // event does): the view shows what it got, and the user is told once, after the paint.
    try {
        PaintRegion(event);
    } catch (const std::bad_alloc&) {
        if (FToldOutOfMemory) return;
        FToldOutOfMemory = true;
        QTimer::singleShot(0, this, [this] {
            FDocument.ShowMessage("There is not enough memory to show this page in full.");
        });
    }
}

void TDocumentView::PaintRegion(QPaintEvent* event)
{
    // The invalid part of the paint region is rendered first, so the page pixels copied below are
    // current.
    EnsureBacking();
    RenderInvalid(event->region());
    // A viewport of zero width or height leaves nothing to draw.
    if (FPage.Empty()) return;
    QPainter painter(viewport());
    TBitmap32& overlay = FOverlay;
    for (const QRect& rect : event->region()) {
        const QRect device = DeviceRect(rect);
        if (device.isEmpty()) continue;
        // Overlays go on a copy: the page pixels stay as the page rendered them.
        overlay.SetSizeForOverwrite(device.width(), device.height());
        for (int y = 0; y < device.height(); ++y)
            std::memcpy(overlay.ScanLine(y), FPage.ScanLine(device.top() + y) + device.left(),
                        static_cast<size_t>(device.width()) * 4);
        // The overlay buffer's origin is the rect's device offset within the page.
        FDocument.PaintOverlays(overlay, {device.left(), device.top()}, FPageRatio);
        const QImage image(reinterpret_cast<const uchar*>(overlay.Bits()), overlay.Width(), overlay.Height(),
                           overlay.Width() * 4, QImage::Format_RGB32);
        // The target rect is in logical units: the device rect divided by FPageRatio.
        painter.drawImage(QRectF(device.left() / FPageRatio, device.top() / FPageRatio,
                                 device.width() / FPageRatio, device.height() / FPageRatio),
                          image);
    }
}

// Marks a rect for rendering and schedules its paint; the parts outside the viewport are dropped.
void TDocumentView::InvalidateRect(const TRect& rect)
{
    const QRect r = ToQRect(rect).intersected(viewport()->rect());
    if (r.isEmpty()) return;
    FInvalid += r;
    viewport()->update(r);
}

void TDocumentView::InvalidateAll()
{
    FInvalid = QRegion(viewport()->rect());
    viewport()->update();
}

// Only the overlays changed, so FInvalid is left alone and the paint redraws the overlays over the
// kept page pixels.
void TDocumentView::UpdateOverlays(const TRect& rect)
{
    viewport()->update(ToQRect(rect));
}

// Paints synchronously instead of scheduling a paint.
void TDocumentView::RepaintNow()
{
    viewport()->repaint();
}

// Moves the kept page pixels by the scroll offset instead of rendering them anew. dx and dy are
// logical pixels: at ratio 2 a shift of 3 moves 6 device pixels, while at ratio 1.5 a shift of 1
// is 1.5 device pixels and forces a full render.
void TDocumentView::ScrollContents(int dx, int dy)
{
    EnsureBacking();
    const double ddx = dx * FPageRatio, ddy = dy * FPageRatio;
    const int w = FPage.Width(), h = FPage.Height();
    // Pixels move only by whole device pixels; anything else, or a move past the whole view, renders anew.
    if (ddx != std::floor(ddx) || ddy != std::floor(ddy) || std::abs(ddx) >= w || std::abs(ddy) >= h) {
        InvalidateAll();
        return;
    }
    const int sx = static_cast<int>(ddx), sy = static_cast<int>(ddy);
    // Each row copies only the part that stays in view, and memmove handles source and target
    // overlapping within the same row.
    const int rowBytes = (w - std::abs(sx)) * 4;
    const int srcX = sx < 0 ? -sx : 0, dstX = sx > 0 ? sx : 0;
    // Rows are walked against the direction of the move, so each row is read before it is
    // overwritten. Moving down (sy > 0) therefore goes bottom-up, and moving up or not at all goes
    // top-down.
    if (sy > 0) {
        for (int y = h - 1; y >= sy; --y)
            std::memmove(FPage.ScanLine(y) + dstX, FPage.ScanLine(y - sy) + srcX,
                         static_cast<size_t>(rowBytes));
    } else {
        for (int y = 0; y < h + sy; ++y)
            std::memmove(FPage.ScanLine(y) + dstX, FPage.ScanLine(y - sy) + srcX,
                         static_cast<size_t>(rowBytes));
    }
    const QRect all = viewport()->rect();
    FInvalid.translate(dx, dy);
    // Parts still invalid move with the pixels, and the strip the move uncovered (the view minus
    // the view shifted by dx, dy) joins them. In a view 100 high with dy = 10, rows 0 to 9 become
    // invalid.
    FInvalid = FInvalid.intersected(all) + (QRegion(all) - QRegion(all.translated(dx, dy)));
    // Shifts the on-screen pixels; the update then repaints the invalid parts from FPage.
    viewport()->scroll(dx, dy);
    viewport()->update(FInvalid);
}

void TDocumentView::SetScrollBars(const TdtpScrollBarInfo& horizontal, const TdtpScrollBarInfo& vertical)
{
    // While FSettingBars is set, ScrollBarAction ignores bar actions.
    FSettingBars = true;
    const auto set = [this](QScrollBar* bar, const TdtpScrollBarInfo& info) {
        // A Qt bar's range ends at the last possible first-visible position: Max 1000 with Page
        // 200 gives 0 to 800.
        bar->setRange(0, std::max(0, info.Max - info.Page));
        bar->setPageStep(std::max(1, info.Page));
        // The line step is the document's LineStep multiplied by its Scale, rounded, and at least
        // 1.
        bar->setSingleStep(
            std::max(1, static_cast<int>(std::lround(FDocument.LineStep() * FDocument.Scale()))));
        bar->setValue(info.Position);
        bar->setEnabled(info.Enabled);
    };
    set(horizontalScrollBar(), horizontal);
    set(verticalScrollBar(), vertical);
    FSettingBars = false;
}

void TDocumentView::ScrollBarAction(Qt::Orientation orientation, int action)
{
    // Actions are ignored while the bars are being set from the document.
    if (FSettingBars) return;
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    const TdtpScrollBarKind kind = orientation == Qt::Horizontal ? sbHorizontal : sbVertical;
    TdtpScrollCode code;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = scLineDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = scLineUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = scPageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = scPageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = scTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = scBottom;
            break;
        case QAbstractSlider::SliderMove:
            code = scTrack;
            break;
        // SliderNoAction and any other action are not passed on.
        default:
            return;
    }
    FDocument.HandleScroll(kind, code, bar->sliderPosition());
    // The bar shows where the view went (an unmoved view under thumb tracking off keeps the thumb moving).
    if (code != scTrack || FDocument.ThumbTracking()) {
        FSettingBars = true;
        bar->setSliderPosition(kind == sbHorizontal ? FDocument.HorzScrollBar().Position
                                                    : FDocument.VertScrollBar().Position);
        FSettingBars = false;
    }
}

void TDocumentView::scrollContentsBy(int, int)
{
    // The document moves the pixels itself when its scroll position changes.
}

// ---- Cursor, timers, clock ----

void TDocumentView::SetCursor(int cursor)
{
    // DocumentCursor builds a new QCursor on each call.
    viewport()->setCursor(DocumentCursor(cursor));
}

// Ids count up from 1 and are never reused, so a stale id given to StopTimer finds nothing.
int TDocumentView::StartTimer(int intervalMs, bool singleShot, std::function<void()> tick)
{
    const int id = ++FNextTimer;
    auto* timer = new QTimer(this);
    timer->setInterval(std::max(0, intervalMs));
    timer->setSingleShot(singleShot);
    connect(timer, &QTimer::timeout, this, [this, id, singleShot, tick = std::move(tick)] {
        const std::function<void()> call = tick;
        // A single-shot timer is stopped and forgotten before its tick runs, so the tick may start
        // a new timer or call StopTimer without finding this one.
        if (singleShot) StopTimer(id);
        call();
    });
    FTimers[id] = timer;
    timer->start();
    return id;
}

void TDocumentView::StopTimer(int id)
{
    const auto it = FTimers.find(id);
    if (it == FTimers.end()) return;
    it->second->stop();
    // deleteLater is used because this can run inside the timer's own timeout handler. The
    // destructor deletes the remaining timers directly.
    it->second->deleteLater();
    FTimers.erase(it);
}

int64_t TDocumentView::NowMs() const
{
    return FClock.elapsed();
}

// ---- Pop-ups, rulers, clipboard, messages ----

void TDocumentView::ShowHint(TPoint clientPoint, const std::string& text)
{
    // There is one label per view, found by object name among its direct children. It is created
    // on first use as a tool-tip window, and later calls reuse and move it.
    auto* hint = findChild<QLabel*>(QStringLiteral("ShapeHint"), Qt::FindDirectChildrenOnly);
    if (!hint) {
        hint = new QLabel(this, Qt::ToolTip);
        hint->setObjectName(QStringLiteral("ShapeHint"));
        hint->setStyleSheet(
            QStringLiteral("QLabel { background: #FFFFE0; color: black; border: 1px solid black; "
                           "padding: 1px 3px; }"));
    }
    hint->setText(QString::fromStdString(text));
    hint->adjustSize();
    // clientPoint is in viewport pixels, so it is mapped to screen coordinates for the top-level
    // tool-tip window.
    hint->move(viewport()->mapToGlobal(QPoint(clientPoint.X, clientPoint.Y)));
    hint->show();
}

void TDocumentView::HideHint()
{
    if (auto* hint = findChild<QLabel*>(QStringLiteral("ShapeHint"), Qt::FindDirectChildrenOnly))
        hint->hide();
}

void TDocumentView::UpdateRulers(const TdtpRulerState& state)
{
    FRulerState = state;
    // A ruler's pixel 0 need not be the viewport's: the frame and the layout put them apart.
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    // A zero or negative ScreenDpm is replaced by 1 for the divisions below only; the rulers still
    // receive the value as given.
    const double dpm = state.ScreenDpm > 0 ? state.ScreenDpm : 1;
    if (FRulerTop) {
        const int shift = origin.x() - FRulerTop->mapToGlobal(QPoint(0, 0)).x();
        FRulerTop->SetUnits(state.Units);
        FRulerTop->SetScreenDpm(state.ScreenDpm);
        // The pixel shift is converted to ruler units by dividing by ScreenDpm. With the viewport
        // 2 px right of the ruler's start and ScreenDpm 4, the ruler's offset is OffsetX - 0.5.
        FRulerTop->SetOffset(state.OffsetX - shift / dpm);
    }
    if (FRulerLeft) {
        const int shift = origin.y() - FRulerLeft->mapToGlobal(QPoint(0, 0)).y();
        FRulerLeft->SetUnits(state.Units);
        FRulerLeft->SetScreenDpm(state.ScreenDpm);
        FRulerLeft->SetOffset(state.OffsetY - shift / dpm);
    }
    if (FRulerCorner) FRulerCorner->SetUnits(state.Units);
}

// x and y are viewport pixels, and a negative value hides the hair line as -1. Any other value is
// moved into the ruler's own pixels by the same shift that UpdateRulers uses.
void TDocumentView::SetRulerHairLines(int x, int y)
{
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    if (FRulerTop)
        FRulerTop->SetHairLinePos(x < 0 ? -1 : x + origin.x() - FRulerTop->mapToGlobal(QPoint(0, 0)).x());
    if (FRulerLeft)
        FRulerLeft->SetHairLinePos(y < 0 ? -1 : y + origin.y() - FRulerLeft->mapToGlobal(QPoint(0, 0)).y());
}

std::string TDocumentView::ClipboardText() const
{
    return QApplication::clipboard()->text().toStdString();
}

void TDocumentView::SetClipboardText(const std::string& text)
{
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

// Returns an empty vector when the clipboard holds no data, or none of this type.
std::vector<uint8_t> TDocumentView::ClipboardData(const std::string& mimeType) const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return {};
    const QByteArray bytes = data->data(QString::fromStdString(mimeType));
    return {bytes.begin(), bytes.end()};
}

void TDocumentView::SetClipboardData(const std::string& mimeType, const std::vector<uint8_t>& data)
{
    // The clipboard takes ownership of the QMimeData.
    auto* mime = new QMimeData;
    mime->setData(QString::fromStdString(mimeType), QByteArray(reinterpret_cast<const char*>(data.data()),
                                                               static_cast<qsizetype>(data.size())));
    QApplication::clipboard()->setMimeData(mime);
}

void TDocumentView::ShowMessage(const std::string& text)
{
    QMessageBox::warning(this, QApplication::applicationName(), QString::fromStdString(text));
}

void TDocumentView::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

TPoint TDocumentView::CursorPos() const
{
    // Reads the global cursor and maps it to viewport pixels, so the value is also available
    // outside mouse events.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

// ---- Events ----

bool TDocumentView::viewportEvent(QEvent* event)
{
    // On a viewport resize the backing is sized and the whole view marked invalid first; then the
    // document's Resize and UpdateRulers run.
    if (event->type() == QEvent::Resize) {
        EnsureBacking();
        FInvalid = QRegion(viewport()->rect());
        FDocument.Resize();
        FDocument.UpdateRulers();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TDocumentView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
}

void TDocumentView::changeEvent(QEvent* event)
{
    // A move to another screen can change the pixel ratio, so everything is rendered anew.
    if (event->type() == QEvent::ScreenChangeInternal) InvalidateAll();
    QAbstractScrollArea::changeEvent(event);
}

void TDocumentView::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    // Presses and releases of buttons without a document code are ignored.
    if (!ButtonOf(event->button(), button)) return;
    const QPoint p = event->position().toPoint();
    // buttons() includes the pressed button on a press, and on a release it no longer includes the
    // released one.
    FDocument.MouseDown(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    FDocument.MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TDocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    if (!ButtonOf(event->button(), button)) return;
    const QPoint p = event->position().toPoint();
    FDocument.MouseUp(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TDocumentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // ssDouble marks the second click of a double click.
    FDocument.DblClick(ShiftOf(event->modifiers(), event->buttons()) | ssDouble, p.x(), p.y());
}

void TDocumentView::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    const QPoint delta = event->angleDelta();
    // angleDelta is passed unchanged, in eighths of a degree, which is 120 for a usual wheel
    // notch.
    FDocument.MouseWheel(ShiftOf(event->modifiers(), event->buttons()), delta.x(), delta.y(), p.x(), p.y());
    // Accepted so the wheel event does not propagate to the parent widget.
    event->accept();
}

bool TDocumentView::StartDrag(const std::string& mimeType, const std::vector<uint8_t>& data)
{
    // The shapes leave as data of the program's own type: only its own controls take them.
    auto* mime = new QMimeData;
    mime->setData(QString::fromStdString(mimeType), QByteArray(reinterpret_cast<const char*>(data.data()),
                                                               static_cast<qsizetype>(data.size())));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The view takes drops only while its own shapes are dragged: files dragged from the desktop pass on to
    // the window, which places them.
    viewport()->setAcceptDrops(true);
    // exec runs a nested event loop until the drop or cancel. Meanwhile, drops on this view pass
    // through AcceptShapesDrag and dropEvent.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction);
    viewport()->setAcceptDrops(false);
    // True when any target took the data, whether by copy or by move.
    return done != Qt::IgnoreAction;
}

// Accepts only data of kShapesMimeType, and only where the document's DragOver allows it. The drop
// action follows the document's drag cursor, copy or move. Enter, move and drop all call this, so
// the three always agree.
bool TDocumentView::AcceptShapesDrag(QDropEvent& event)
{
    const QMimeData* data = event.mimeData();
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(TdtpDocument::kShapesMimeType)) ||
        !FDocument.DragOver(ShiftOf(event.modifiers(), event.buttons()))) {
        event.ignore();
        return false;
    }
    event.setDropAction(FDocument.DragCursor() == TdtpDocument::kDragCursorCopy ? Qt::CopyAction
                                                                                : Qt::MoveAction);
    event.accept();
    return true;
}

void TDocumentView::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptShapesDrag(*event);
}

void TDocumentView::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptShapesDrag(*event);
}

void TDocumentView::dropEvent(QDropEvent* event)
{
    if (!AcceptShapesDrag(*event)) return;
    // The bytes of kShapesMimeType go to DragDrop unchanged, as a byte string.
    const QByteArray xml = event->mimeData()->data(QString::fromLatin1(TdtpDocument::kShapesMimeType));
    FDocument.DragDrop(ShiftOf(event->modifiers(), event->buttons()),
                       std::string(xml.constData(), xml.size()));
}

void TDocumentView::leaveEvent(QEvent* event)
{
    FDocument.MouseLeave();
    QAbstractScrollArea::leaveEvent(event);
}

namespace {

// The clipboard keys of the platform (Ctrl+C, Ctrl+Insert, Shift+Delete...) as the control characters the
// text editor takes.
char32_t ClipboardCharOf(QKeyEvent* event)
{
    // 3, 22 and 24 are the control characters of C, V and X (their alphabet positions), whichever
    // keys the platform binds to copy, paste and cut.
    if (event->matches(QKeySequence::Copy)) return 3;
    if (event->matches(QKeySequence::Paste)) return 22;
    if (event->matches(QKeySequence::Cut)) return 24;
    return 0;
}

// Keys that edit text or move its caret: while a shape is edited they are not shortcuts of the window.
bool IsEditKey(QKeyEvent* event)
{
    // Edit keys are the clipboard keys, the non-character keys that have a virtual-key code
    // (arrows, Home, Delete, Return...), F2, and printable text typed without Ctrl or Meta.
    // Letters and digits count only through that last test, and function keys other than F2 do not
    // count.
    if (ClipboardCharOf(event)) return true;
    if (VirtualKeyOf(event->key()) != 0 && !(event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) &&
        !(event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) &&
        !(event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F24))
        return true;
    if (event->key() == Qt::Key_F2) return true;
    // Shift and Alt do not stop a key from being text: Shift+A types "A".
    const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return chord == Qt::NoModifier && !event->text().isEmpty() && event->text().front().isPrint();
}

}  // namespace

// Editing is live when the document has an edited shape and reports it as being edited.
bool TDocumentView::EditingText() const
{
    const TdtpShape* shape = FDocument.EditedShape();
    return shape && FDocument.IsEditing(shape);
}

bool TDocumentView::event(QEvent* event)
{
    // Accepting ShortcutOverride makes the key arrive here as a key press instead of firing a
    // window shortcut, but only while a shape's text is edited.
    if (event->type() == QEvent::ShortcutOverride && EditingText() &&
        IsEditKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool TDocumentView::focusNextPrevChild(bool next)
{
    // Tab ends the edit of a text; it must reach the document instead of moving the focus.
    if (EditingText()) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TDocumentView::inputMethodEvent(QInputMethodEvent* event)
{
    // Only what the input method commits is text; the composition it shows meanwhile is its own.
    TdtpShape* shape = FDocument.EditedShape();
    // shape is dereferenced only after EditingText has confirmed there is an edited shape.
    if (EditingText() && !event->commitString().isEmpty()) {
        const QString commit = event->commitString();
        shape->EditInputText(std::u16string(reinterpret_cast<const char16_t*>(commit.utf16()),
                                            static_cast<size_t>(commit.size())));
    }
    event->accept();
}

// ImEnabled follows the text edit. The cursor rectangle the document set is in viewport pixels and
// is moved into this widget's coordinates.
QVariant TDocumentView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
        case Qt::ImEnabled:
            return EditingText();
        case Qt::ImCursorRectangle:
            return QRectF(FInputMethodRect.translated(viewport()->geometry().topLeft()));
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Turns input-method input on or off for this widget, and turning it off forgets the cursor
// rectangle. The input method is told only when this widget has focus.
void TDocumentView::SetInputMethodEnabled(bool enabled)
{
    setAttribute(Qt::WA_InputMethodEnabled, enabled);
    if (!enabled) FInputMethodRect = QRect();
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

void TDocumentView::SetInputMethodRect(const TRect& rect)
{
    FInputMethodRect = ToQRect(rect);
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

namespace {
// One pop-up function shared by every view, held in a function-local static. It stays empty until
// SetTextPopup, and while it is empty Qt's input dialogs are used.
TDocumentView::TTextPopup& TextPopup()
{
    static TDocumentView::TTextPopup popup;
    return popup;
}
}  // namespace

void TDocumentView::SetTextPopup(TTextPopup popup)
{
    TextPopup() = std::move(popup);
}

bool TDocumentView::EditTextPopup(const std::string& caption, std::string& text)
{
    // The two-argument form is always single-line.
    return EditTextPopup(caption, text, false);
}

bool TDocumentView::EditTextPopup(const std::string& caption, std::string& text, bool multiLine)
{
    const QString title = QString::fromStdString(caption);
    QString value = QString::fromStdString(text);
    bool accepted = false;
    // A set pop-up takes precedence over both Qt dialogs; it edits value in place and returns
    // whether it was confirmed.
    if (TextPopup()) {
        accepted = TextPopup()(this, title, value, multiLine);
    } else if (multiLine) {
        value = QInputDialog::getMultiLineText(this, title, QString(), value, &accepted);
    } else {
        value = QInputDialog::getText(this, title, QString(), QLineEdit::Normal, value, &accepted);
    }
    if (TextPopup()) {
        // The pop-up is the whole edit: once the shape has taken its text the edit ends, confirmed or
        // cancelled as the pop-up was closed. An edit left open would take the next keys and click unseen.
        if (accepted) text = value.toStdString();
        // EndShapeEdit waits for the event loop, so it runs after the caller has taken the text.
        // It is skipped if the edit has already ended.
        QTimer::singleShot(0, this, [this, accepted] {
            if (FDocument.EditedShape() != nullptr) FDocument.EndShapeEdit(accepted);
        });
    } else if (accepted) {
        // Without a pop-up, the text changes only when the dialog is confirmed, and the edit stays
        // open.
        text = value.toStdString();
    }
    return accepted;
}

void TDocumentView::keyPressEvent(QKeyEvent* event)
{
    // Only the modifiers are read, since key events carry no mouse buttons here.
    const TShiftState shift = ShiftOf(event->modifiers());
    if (EditingText()) {
        // While editing, copy, paste and cut are sent as their control character alone, with no
        // KeyDown.
        if (const char32_t c = ClipboardCharOf(event)) {
            FDocument.KeyPress(c);
            return;
        }
    }
    // KeyDown fires for every key with a virtual-key code, and KeyPress then follows for the
    // characters it types, so one key can produce both.
    if (const int key = VirtualKeyOf(event->key())) FDocument.KeyDown(key, shift);
    // Ctrl with a letter is the letter's control character (Ctrl+C is 3), as the keys of the view expect.
    if ((shift & ssCtrl) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        // Ctrl+A gives 1 and Ctrl+Z gives 26; the event's text is not used in that case.
        FDocument.KeyPress(static_cast<char32_t>(event->key() - Qt::Key_A + 1));
        return;
    }
    // toUcs4 joins surrogate pairs into one code point, so a character outside the basic plane
    // arrives as a single KeyPress. Keys with no text send none.
    for (const char32_t c : event->text().toUcs4()) FDocument.KeyPress(c);
}

void TDocumentView::keyReleaseEvent(QKeyEvent* event)
{
    // KeyUp is sent only for keys with a virtual-key code, and no characters are sent on release.
    if (const int key = VirtualKeyOf(event->key())) FDocument.KeyUp(key, ShiftOf(event->modifiers()));
}

void TDocumentView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The document is told after the base handler, both when focus is gained and when it is lost.
    FDocument.FocusChanged(true);
}

void TDocumentView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    FDocument.FocusChanged(false);
}
