#pragma once
// The screen colour picker: a pick started from the Color Picker bar (the colour goes to the selection) or
// from the Canvas Tool bar (it becomes the page's colour), the sampling of the screen under the pointer by
// the method the settings keep, the end of a pick and where its colour goes. The panel owns the timers,
// the pointer grab and the magnifiers' painting; everything they decide is here.

#include <cstdint>
#include <span>
#include <string_view>

#include "editor/frame/EditorContext.h"
#include "platform/Colors.h"
#include "platform/ScreenSource.h"

class TSettingsStore;

namespace ctl {
using N = std::string_view;
// The Color Picker bar.
inline constexpr N bColorPicker = "bColorPicker";
inline constexpr N MagPnl = "MagPnl";
inline constexpr N MagBox = "MagBox";
inline constexpr N cpbPicker = "cpbPicker";
inline constexpr N TrackR = "TrackR";
inline constexpr N TrackG = "TrackG";
inline constexpr N TrackB = "TrackB";
// The Canvas Tool bar.
inline constexpr N btncolPicker = "btncolPicker";
inline constexpr N magPnl1 = "magPnl1";
inline constexpr N magBox1 = "magBox1";
inline constexpr N cpbPicker1 = "cpbPicker1";
inline constexpr N TrackR1 = "TrackR1";
inline constexpr N TrackG1 = "TrackG1";
inline constexpr N TrackB1 = "TrackB1";
inline constexpr N cpbWindowColor = "cpbWindowColor";
}  // namespace ctl

inline constexpr int kColorPickerBar = 1;
inline constexpr int kCanvasToolBar = 2;

// Shown when this session lets no one read the screen and the desktop picks no colours either.
inline constexpr const char* kNoScreenPickingMessage =
    "Picking a colour from the screen needs an X11 session or a desktop portal that picks colours.";

// The sampling method kept in the settings, as its low byte; a value that is missing or no whole number is
// replaced by 0, written back.
uint8_t ReadPickMethod(TSettingsStore& store);
// The side of the square a method samples: 1, 3 or 5; 0 for a method that samples nothing.
int SampleSizeOf(uint8_t method);
// The mean of the pixels, each channel summed and divided with the remainder dropped; black for none.
TScreenRgb MeanColor(std::span<const TScreenRgb> pixels);

// The picker's state at start-up: no pick, nothing sampled.
void CreateCaptureBitmap(TEditorContext& ctx);
void SetScreenPickerModeOff(TEditorContext& ctx);

// The start buttons. Where the screen can be read, a pick starts and runs until EndPick (the caller grabs
// the pointer); where only the desktop picks, it is asked for one colour, which goes where the bar sends it;
// with neither, the user is told.
void bColorPickerClick(TEditorContext& ctx);
void btncolPickerClick(TEditorContext& ctx);
// One tick of a bar's timer: the screen under the pointer sampled by the pick's method into the sample, and
// while a pick runs the bar's hidden R, G and B sliders set to the colour. Nothing before a pick opened the
// screen. Returns the colour.
TScreenRgb PickTimerTick(TEditorContext& ctx, int target);
// A left or right press while a pick runs: the pick ends and the colour of the starting bar's sliders goes
// where that bar sends it. False, doing nothing, when no pick runs.
bool EndPick(TEditorContext& ctx);

// Where a picked colour goes.
// The Color Picker bar: a polygon first selected takes it as its fill (the shape panel's fill button shows
// it), any other selection as its colour.
void cpbPickerChange(TEditorContext& ctx, TColor color);
// The Canvas Tool bar: the current page's colour, one undo step.
void cpbPicker1Change(TEditorContext& ctx, TColor color);
// The area around the page.
void cpbWindowColorChange(TEditorContext& ctx, TColor color);
