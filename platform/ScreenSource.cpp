/*
 * Implements the screen sources for the colour picker and chooses among them. The empty source
 * reads and picks nothing. The X11 source converts between Qt's logical coordinates and device
 * pixels on each screen: CursorPos scales the logical pointer into device pixels, and Sample maps
 * the requested device square back to the logical rectangle covering it, grabs that rectangle, and
 * copies device pixels out. MakeScreenSource picks X11, the portal or none from the Qt platform
 * and the session type.
 */
#include "platform/ScreenSource.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace {

class TNoScreenSource : public TScreenSource {
public:
    bool CanSample() const override { return false; }
    TScreenPoint CursorPos() override { return {}; }
    std::vector<TScreenRgb> Sample(TScreenPoint, int n) override
    {
        // A negative or zero n gives an empty vector; otherwise every one of the n*n pixels is
        // black.
        return std::vector<TScreenRgb>(static_cast<size_t>(std::max(n, 0) * std::max(n, 0)), 0);
    }
    bool CanPickOne() const override { return false; }
    void PickOne(std::function<void(std::optional<TScreenRgb>)> done) override { done(std::nullopt); }
};

// Device pixels of a screen are counted from the screen's logical top left, which scaling leaves in place.
class TX11ScreenSource : public TNoScreenSource {
public:
    bool CanSample() const override { return true; }

    TScreenPoint CursorPos() override
    {
        const QPoint logical = QCursor::pos();
        QScreen* screen = ScreenAt(logical);
        if (screen == nullptr) return {logical.x(), logical.y()};
        const double scale = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        // The offset from the screen origin is scaled and the origin is kept, e.g. scale 2, origin
        // (1920, 0), pointer (1930, 5) gives (1940, 10).
        return {origin.x() + static_cast<int>(std::floor((logical.x() - origin.x()) * scale)),
                origin.y() + static_cast<int>(std::floor((logical.y() - origin.y()) * scale))};
    }

    std::vector<TScreenRgb> Sample(TScreenPoint centre, int n) override
    {
        std::vector<TScreenRgb> pixels(static_cast<size_t>(std::max(n, 0) * std::max(n, 0)), 0);
        if (n <= 0) return pixels;
        QScreen* screen = ScreenAt(centre);
        if (screen == nullptr) return pixels;
        const double scale = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        // The sample's device rectangle on this screen, and the logical rectangle that covers it.
        const int left = centre.X - origin.x() - n / 2;
        const int top = centre.Y - origin.y() - n / 2;
        // Floor and ceil widen the logical rectangle so it covers the whole device square at
        // fractional scales, e.g. scale 1.5, left 3, n 3 gives logical columns 2 to 4.
        const int logicalLeft = static_cast<int>(std::floor(left / scale));
        const int logicalTop = static_cast<int>(std::floor(top / scale));
        const int logicalRight = static_cast<int>(std::ceil((left + n) / scale));
        const int logicalBottom = static_cast<int>(std::ceil((top + n) / scale));
        const QRect wanted(logicalLeft, logicalTop, logicalRight - logicalLeft, logicalBottom - logicalTop);
        // The wanted rectangle is clipped to the screen's own logical extent, taken from its top
        // left, so that part of the sample may fall outside what is grabbed.
        const QRect taken = wanted.intersected(QRect(QPoint(0, 0), screen->geometry().size()));
        if (taken.isEmpty()) return pixels;
        const QImage grabbed = screen->grabWindow(0, taken.x(), taken.y(), taken.width(), taken.height())
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
        // The grabbed image starts at the device pixel of the clipped logical origin, so gx and gy
        // re-base sample coordinates onto the image.
        const int grabLeft = static_cast<int>(std::lround(taken.x() * scale));
        const int grabTop = static_cast<int>(std::lround(taken.y() * scale));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int gx = left + x - grabLeft, gy = top + y - grabTop;
                // Pixels outside the grabbed image stay black, and the mask on the next line drops
                // alpha to leave 0xRRGGBB.
                if (grabbed.valid(gx, gy))
                    pixels[static_cast<size_t>(y * n + x)] = grabbed.pixel(gx, gy) & 0xFFFFFFu;
            }
        return pixels;
    }

private:
    // A logical point maps to the screen under it, falling back to the primary screen when none
    // contains it.
    static QScreen* ScreenAt(QPoint logical)
    {
        if (QScreen* screen = QGuiApplication::screenAt(logical)) return screen;
        return QGuiApplication::primaryScreen();
    }
    static QScreen* ScreenAt(TScreenPoint device)
    {
        // Screens start at their logical origins, so a device point lies on the screen whose origin it
        // passes last; at scale 1 this is the screen at the point itself.
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect g = screen->geometry();
            const double scale = screen->devicePixelRatio();
            // A screen's device extent runs from its logical origin over its logical size times
            // its scale.
            if (device.X >= g.left() && device.Y >= g.top() && device.X < g.left() + g.width() * scale &&
                device.Y < g.top() + g.height() * scale)
                return screen;
        }
        return QGuiApplication::primaryScreen();
    }
};

bool OnWaylandSession()
{
    // Either a Wayland display variable or a Wayland session type counts as a Wayland session.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qgetenv("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0;
}

}  // namespace

std::unique_ptr<TScreenSource> MakeNoScreenSource()
{
    return std::make_unique<TNoScreenSource>();
}

std::unique_ptr<TScreenSource> MakeX11ScreenSource()
{
    return std::make_unique<TX11ScreenSource>();
}

std::unique_ptr<TScreenSource> MakeScreenSource()
{
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // Native X11 reads directly; otherwise the portal is tried first, X11 under XWayland follows,
    // and then no source.
    if (x11 && !OnWaylandSession()) return MakeX11ScreenSource();
    if (auto portal = MakePortalScreenSource()) return portal;
    if (x11) return MakeX11ScreenSource();
    return MakeNoScreenSource();
}

uint8_t PortalChannelByte(double value)
{
    if (!(value > 0)) return 0;  // also NaN
    if (value >= 1) return 255;
    // Half to even, e.g. 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint8_t>(RoundHalfEven(255 * value));
}
