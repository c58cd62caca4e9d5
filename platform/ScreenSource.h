#pragma once
// Where the screen colour picker reads the screen: the pointer and the pixels around it, or (where the
// desktop allows no global reading of the screen) one colour the desktop lets the user pick. Positions and
// pixels are device pixels, so that a sample of n x n is n x n pixels of the screen at any scale.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A pixel as 0xRRGGBB.
using TScreenRgb = uint32_t;

struct TScreenPoint {
    int X = 0;
    int Y = 0;
};

class TScreenSource {
public:
    virtual ~TScreenSource() = default;

    // True when the pointer and the pixels under it can be read at any moment (a live magnifier).
    virtual bool CanSample() const = 0;
    // The pointer, in device pixels.
    virtual TScreenPoint CursorPos() = 0;
    // The n x n device pixels centred on centre, row by row from the top left; black where the screen has
    // none (off its edge, or nothing could be read).
    virtual std::vector<TScreenRgb> Sample(TScreenPoint centre, int n) = 0;

    // True when the desktop itself lets the user pick one colour.
    virtual bool CanPickOne() const = 0;
    // Asks the desktop for one colour; done runs later with the colour, or with nothing when the user
    // cancels or the desktop fails. done never runs once the source is gone.
    virtual void PickOne(std::function<void(std::optional<TScreenRgb>)> done) = 0;
};

// A source that reads nothing and picks nothing.
std::unique_ptr<TScreenSource> MakeNoScreenSource();
// Reads the screen of the X11 display the application runs on (needs a GUI application on xcb).
std::unique_ptr<TScreenSource> MakeX11ScreenSource();
// The desktop portal's colour picker on the bus at busAddress ('' for the session bus); nothing when no
// portal answers there or its screenshot interface is older than version 2, which first picked colours.
std::unique_ptr<TScreenSource> MakePortalScreenSource(const std::string& busAddress = {});
// The best source of this session: X11 where the application runs on X11 outside a Wayland session, the
// portal where one picks colours, X11 under XWayland (it sees the X clients only), or none.
std::unique_ptr<TScreenSource> MakeScreenSource();

// A portal's colour channel (0..1) as a byte, rounded half to even; outside values are held to the ends.
uint8_t PortalChannelByte(double value);
