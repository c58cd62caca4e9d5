#pragma once
// What the commands may do to the main window: hand it a list of named states (a control's value, its items,
// whether it is enabled, visible or checked, its caption, its width) and read them back. The window applies
// them silently, so no control's handler runs; tests record them. Commands reach widgets no other way.
//
// A name is the objectName of a frame, command or control that some unit declared; an undeclared name is a
// fault of the caller and raises.

#include <QVariant>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The numbers a slider or spin box takes, both ends included, and its step: a spin box's single step, a
// slider's tick interval. An empty field leaves that property as it is.
struct TFrameRange {
    std::optional<int> Min{};
    std::optional<int> Max{};
    std::optional<int> Step{};
    bool operator==(const TFrameRange&) const = default;
};

// One control's state; a field left empty leaves that property as it is.
struct TFrameState {
    std::string Name{};
    // A slider's or spin box's number, a box's text, a combo box's index (a number) or text (a string), a
    // page index of a pager, the units of a ruler, a colour button's or swatch's colour (a QColor).
    QVariant Value{};
    std::optional<std::vector<std::string>> Items{};
    std::optional<bool> Enabled{};
    std::optional<bool> Visible{};
    // A check box's or checkable command's state; a ruler's hair line.
    std::optional<bool> Checked{};
    // A command's or button's text, a label's text, a bar's or dock's title, the window's title.
    std::optional<std::string> Caption{};
    std::optional<int> Width{};
    // Set before the value, so the value is kept within it.
    std::optional<TFrameRange> Range{};
    // A panel's own controls, labels excepted, enabled or disabled; the panel itself keeps its state.
    std::optional<bool> ControlsEnabled{};
};

using TFrameStates = std::vector<TFrameState>;

struct TEditorContext;

// An entry of a list that a menu keeps (the recent projects): its objectName (none when empty), its caption
// as the menu shows it ("&&" stands for one "&"), and the path a click hands to the list's routine.
struct TMenuListEntry {
    std::string Name{};
    std::string Caption{};
    std::string Path{};
};
using TPathRoutine = void (*)(TEditorContext& ctx, const std::string& path);

class TMainFrames {
public:
    virtual ~TMainFrames() = default;

    // Applies the states in order, silently.
    virtual void ApplyStates(std::span<const TFrameState> states) = 0;
    // Every property the control has, read back.
    virtual TFrameState ReadState(std::string_view name) const = 0;

    // What the window does rather than shows.
    virtual void MoveWindowTo(int left, int top) = 0;
    // The document view zooms to show the whole page.
    virtual void ZoomToPage() = 0;
    // Files dropped from the desktop reach the window's drop handler.
    virtual void AcceptFileDrops(bool accept) = 0;
    // The named pop-up menu shows at the mouse. Frames without menus (a benchmark's) show nothing.
    virtual void PopupMenu(std::string_view name) {}
    // Replaces the entries of the named menu list with these, in order; a click on one runs routine with its
    // path. No entries leave the list empty. Frames without menus (a benchmark's) have no lists to fill.
    virtual void FillMenuList(std::string_view name, std::span<const TMenuListEntry> entries,
                              TPathRoutine routine)
    {
    }

    // ---- One state at a time ----
    void Apply(TFrameState state) { ApplyStates({&state, 1}); }
    void ShowFrame(std::string_view name, bool visible)
    {
        Apply({.Name = std::string(name), .Visible = visible});
    }
    void EnableCommand(std::string_view name, bool enabled)
    {
        Apply({.Name = std::string(name), .Enabled = enabled});
    }
    // A check box set without running its handler; callers run the routine the handler stands for.
    void SetChecked(std::string_view name, bool checked)
    {
        Apply({.Name = std::string(name), .Checked = checked});
    }
    void SetCaption(std::string_view name, const std::string& caption)
    {
        Apply({.Name = std::string(name), .Caption = caption});
    }
    void SetFrameWidth(std::string_view name, int width)
    {
        Apply({.Name = std::string(name), .Width = width});
    }
    void SetValue(std::string_view name, QVariant value)
    {
        Apply({.Name = std::string(name), .Value = value});
    }

    bool FrameVisible(std::string_view name) const { return ReadState(name).Visible.value_or(false); }
    bool CommandEnabled(std::string_view name) const { return ReadState(name).Enabled.value_or(false); }
    bool Checked(std::string_view name) const { return ReadState(name).Checked.value_or(false); }
    QVariant Value(std::string_view name) const { return ReadState(name).Value; }
};
