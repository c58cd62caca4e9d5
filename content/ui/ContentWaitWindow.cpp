/*
 * Draws the content wait windows and their busy spinner with Qt. A TAniIcon moves to its next
 * frame on its own timer every 80 ms and repaints, wrapping after the twelfth frame.
 * TContentWaitWindow holds one spinner at its left edge and keeps it vertically centred through
 * resizeEvent, which then lets subclasses place their own controls in LayoutControls. The window
 * re-centres itself over its owner, the active window or the primary screen whenever its width is
 * set. Esc is handed to OnCancel when one is set, and subclasses can build a hidden error picture
 * for the right edge.
 */
#include "content/ui/ContentWaitWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace {

// Side of the spinner in pixels; the window centres it vertically with (height - 32) / 2, which is
// 14 for a 60-pixel-high window.
constexpr int kAnimationSize = 32;
// One spoke per frame, so a full turn takes 12 × 80 ms = 960 ms.
constexpr int kFrames = 12;
constexpr int kFrameMs = 80;

}  // namespace

TAniIcon::TAniIcon(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kAnimationSize, kAnimationSize);
    setAttribute(Qt::WA_TranslucentBackground);
    // Each tick moves to the next frame modulo kFrames, so frame 11 is followed by 0, and asks for
    // a repaint. The timer is a member, so it stops with the widget.
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
        FFrame = (FFrame + 1) % kFrames;
        update();
    });
    FTimer.start(kFrameMs);
}

void TAniIcon::Stop()
{
    FTimer.stop();
    hide();
}

void TAniIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // Twelve spokes; the one at the current frame is darkest and the ones behind it fade out.
    for (int i = 0; i < kFrames; ++i) {
        // How many frames ago spoke i was the current one. With FFrame at 2, spoke 2 has age 0 and
        // full alpha, spoke 1 has age 1, and spoke 3 has age 11 and alpha 1 - 11/12, nearly clear.
        const int age = (FFrame - i + kFrames) % kFrames;
        QColor color(40, 70, 140);
        color.setAlphaF(1.0 - age / static_cast<double>(kFrames));
        painter.save();
        painter.rotate(i * 360.0 / kFrames);
        painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
        // Spokes run from radius 7 to 14, so with their 3-pixel round caps they stay inside the
        // 16-pixel half-side of the 32-pixel widget.
        painter.drawLine(QPointF(0, -7), QPointF(0, -14));
        painter.restore();
    }
}

// A parentless tool window, so it is a top-level window of its own. The owner is only the place to
// centre on, and it is held in a QPointer that turns null if the owner is deleted.
TContentWaitWindow::TContentWaitWindow(QWidget* owner, int clientWidth, int clientHeight)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FOwner(owner)
{
    // Closing deletes the window, so anyone who keeps a pointer to it needs one that notices the
    // deletion, such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    resize(clientWidth, clientHeight);
    AniIcon1 = new TAniIcon(this);
    AniIcon1->move(8, (clientHeight - kAnimationSize) / 2);
    CenterOnOwner();
}

void TContentWaitWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc goes to OnCancel only when one is set; otherwise the key falls through to QWidget's
    // handling.
    if (event->key() == Qt::Key_Escape && OnCancel) {
        OnCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TContentWaitWindow::SetWidthCentered(int width)
{
    resize(width, height());
    CenterOnOwner();
}

void TContentWaitWindow::CenterOnOwner()
{
    QRect area;
    // The active window may be this wait window itself, which is no place to centre on; that case
    // falls through to the screen.
    QWidget* active = QApplication::activeWindow();
    if (FOwner)
        area = FOwner->frameGeometry();
    else if (active && active != this)
        area = active->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Puts the window's centre on the area's centre. An owner of 800 × 600 at (100, 100) has its
    // centre at (499, 399), so a 440 × 60 window goes to (279, 369).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TContentWaitWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(192, 192, 192));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
    // Raised bevel: light on the top and left edges, shadow on the bottom and right ones.
    const QRect r = rect().adjusted(1, 1, -2, -2);
    // The bevel lines sit one pixel in from the top and left edges and two from the right and
    // bottom: for a 440-wide window they run at x = 1 and x = 437.
    painter.setPen(Qt::white);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void TContentWaitWindow::showEvent(QShowEvent* event)
{
    setWindowTitle("Sigilcraft");
    QWidget::showEvent(event);
}

void TContentWaitWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The spinner follows the new height before subclasses lay out their own controls.
    AniIcon1->move(8, (height() - kAnimationSize) / 2);
    LayoutControls();
}

QLabel* TContentWaitWindow::MakeErrorImage()
{
    auto* image = new QLabel(this);
    // The platform style's critical-message icon at 32 × 32. It stays hidden until the subclass
    // shows a failure.
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    image->setAlignment(Qt::AlignCenter);
    image->hide();
    return image;
}

void TContentWaitWindow::PlaceErrorImage(QLabel* image)
{
    // Right edge with an 8-pixel margin: in a 440 × 60 window the picture goes to (400, 14).
    image->setGeometry(width() - 32 - 8, (height() - 32) / 2, 32, 32);
}
