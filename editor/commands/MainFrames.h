#pragma once
// What the commands may do to the main window's frames, by the objectName of a frame, command or control:
// show and hide, size, enable, check, and the status bar, ribbon page, zoom boxes and rulers. The main
// window implements it over its widgets; tests record the calls. Commands never reach widgets otherwise.

#include <string>
#include <string_view>

#include "engine/RsRuler.h"

class TMainFrames {
public:
    virtual ~TMainFrames() = default;

    // Frames: ribbon containers and bars, docks, panels, menu items. An unknown name is a fault of the caller
    // and raises.
    virtual void ShowFrame(std::string_view name, bool visible) = 0;
    virtual bool FrameVisible(std::string_view name) const = 0;
    virtual void SetFrameWidth(std::string_view name, int width) = 0;
    // Commands (actions) and controls.
    virtual void EnableCommand(std::string_view name, bool enabled) = 0;
    virtual bool CommandEnabled(std::string_view name) const = 0;
    virtual void SetCaption(std::string_view name, const std::string& caption) = 0;
    // A check box set without running its handler; callers run the routine the handler stands for.
    virtual void SetChecked(std::string_view name, bool checked) = 0;
    virtual bool Checked(std::string_view name) const = 0;

    virtual void SetWindowCaption(const std::string& caption) = 0;
    virtual void MoveWindowTo(int left, int top) = 0;
    virtual void SelectRibbonPage(int index) = 0;
    // The three text panels of the status bar.
    virtual void SetStatusPanels(const std::string& path, const std::string& dateText,
                                 const std::string& timeText) = 0;
    virtual void SetProgress(int position) = 0;
    virtual void ShowProgress(bool visible) = 0;
    // Both zoom boxes, the ribbon's and the classic tool bar's.
    virtual void SetZoomText(const std::string& text) = 0;
    // The top, left and corner rulers of the document view.
    virtual void SetRulerUnits(TRulerUnit units) = 0;
    // The hair lines that follow the mouse on the top and left rulers.
    virtual void SetRulerHairLines(bool on) = 0;
    // The document view zooms to show the whole page.
    virtual void ZoomToPage() = 0;
    // Files dropped from the desktop reach the window's drop handler.
    virtual void AcceptFileDrops(bool accept) = 0;
};
