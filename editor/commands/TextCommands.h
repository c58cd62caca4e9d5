#pragma once
// What the text panels do: the font, size, style, alignment, flip, caption and text-effect properties, each
// with every copy of its control (ribbon, Advanced Tools, legacy tool bars and panels) from one table that
// the panels build from and the synchronisation fills. A user action on any copy is one undo group; the
// copies show the new value silently.

#include <QString>
#include <QVariant>
#include <optional>
#include <span>
#include <string_view>

#include "editor/frame/EditorContext.h"
#include "editor/frame/MainFrames.h"

// The text controls that the synchronisation does not already name (see PanelNames.h), and the value edits
// beside their sliders.
namespace ctl {
using N = std::string_view;
// The Text Tools bar of the ribbon.
inline constexpr N AdvHomeTextFont11 = "AdvHomeTextFont11";
inline constexpr N AdvComboBoxFontSize111 = "AdvComboBoxFontSize111";
inline constexpr N tbtnBoldN = "tbtnBoldN";
inline constexpr N tbtnItalicsN = "tbtnItalicsN";
inline constexpr N tbtnUnderlineN = "tbtnUnderlineN";
inline constexpr N tbtnStrikeoutN = "tbtnStrikeoutN";
inline constexpr N taLeftJustifyN = "taLeftJustifyN";
inline constexpr N taCenterN = "taCenterN";
inline constexpr N taRightJustifyN = "taRightJustifyN";
inline constexpr N txtRotateValue = "txtRotateValue";
// The Advanced Tools containers.
inline constexpr N btnAdvTReplace = "btnAdvTReplace";
inline constexpr N btnAdvTDelete = "btnAdvTDelete";
inline constexpr N cbAdvTAutoSize = "cbAdvTAutoSize";
inline constexpr N CheckBox5 = "CheckBox5";
inline constexpr N txtOutlineColorWidth = "txtOutlineColorWidth";
inline constexpr N txtcharspacevalue = "txtcharspacevalue";
// The legacy formatting tool bar and the legacy text panels.
inline constexpr N cmbSystemFonts = "cmbSystemFonts";
inline constexpr N cmbFontSize = "cmbFontSize";
inline constexpr N tbtnTextBold = "tbtnTextBold";
inline constexpr N tbtnTextitalic = "tbtnTextitalic";
inline constexpr N tbtnTextUnderline = "tbtnTextUnderline";
inline constexpr N tbtnTextStrikeOut = "tbtnTextStrikeOut";
inline constexpr N tbtnTextLeftAlign = "tbtnTextLeftAlign";
inline constexpr N TbtnTextCenterAlign = "TbtnTextCenterAlign";
inline constexpr N tbtnTextRightAlign = "tbtnTextRightAlign";
inline constexpr N tbtnTextHorizontalFlip = "tbtnTextHorizontalFlip";
inline constexpr N tbtnTextVertFlip = "tbtnTextVertFlip";
inline constexpr N txtTextCaption = "txtTextCaption";
inline constexpr N btnTextReplace = "btnTextReplace";
inline constexpr N btnTextDelete = "btnTextDelete";
inline constexpr N txtTextGeneralOpacity = "txtTextGeneralOpacity";
inline constexpr N dialTextNormalRotate = "dialTextNormalRotate";
inline constexpr N txtTextanglenormal = "txtTextanglenormal";
inline constexpr N tbarCharSpace = "tbarCharSpace";
inline constexpr N txtCharSpace = "txtCharSpace";
inline constexpr N txtCircleAngle = "txtCircleAngle";
inline constexpr N txtWavyTextVertW = "txtWavyTextVertW";
inline constexpr N txtWavyTextVertA = "txtWavyTextVertA";
inline constexpr N txtWavyTextVertS = "txtWavyTextVertS";
inline constexpr N txtWavyTextHorW = "txtWavyTextHorW";
inline constexpr N txtWavyTextHorA = "txtWavyTextHorA";
inline constexpr N txtWavyTextHorS = "txtWavyTextHorS";
}  // namespace ctl

// What kind of control a copy is, which says how it shows a value.
enum class TTextWidget : uint8_t {
    StyleButton,  // a checkable tool button: shown down or up
    FontBox,      // an editable combo box of font families: shows a name
    SizeBox,      // an editable combo box of sizes: shows a whole number
    Slider,       // a slider with its number edit: shows a position
    Dial,         // a rotation dial with its number edit
    Check,        // a check box
    Color,        // a colour button
    Caption,      // a one-line caption edit
    PushButton,   // a button that acts and shows nothing
};

// One copy of a property: its control, the frame it sits in and, for a slider or dial, its number edit.
struct TTextTwin {
    std::string_view Name;
    std::string_view Frame;
    TTextWidget Widget;
    std::string_view Edit = {};
};

// What a property does with the value its control gave (a position, a check, a colour 0xRRGGBB, a text).
using TTextApply = void (*)(TEditorContext&, const QVariant& value);

struct TTextProperty {
    const char* Caption;
    TTextApply Apply;
    std::span<const TTextTwin> Twins;
    // The sliders' range; the number edits take the same.
    int Min = 0;
    int Max = 0;
    // Controls of other panels that show the value too.
    std::span<const std::string_view> Mirrors = {};
    // Buttons of one row share a line of their frame: the styles, the alignments, the flips.
    int ButtonRow = 0;
};

// The row of the alignment buttons: in each frame they release each other, as a text has one alignment.
inline constexpr int kAlignmentRow = 2;

// Every text property, in the order their controls are laid out.
std::span<const TTextProperty> TextProperties();
// The property with this name among its copies; none for another name.
const TTextProperty* TextPropertyOf(std::string_view controlName);
// The names of every copy and number edit.
std::span<const std::string_view> TextControlNames();

// One user action on a copy of the property: the copies and mirrors show the value silently, then the
// selection takes it, in one undo group unless a slider drag holds one open.
void RunTextProperty(TEditorContext& ctx, const TTextProperty& property, const QVariant& value,
                     bool ownGroup = true);
// What the copies show for a value, the control that gave it included.
TFrameStates TextTwinStates(const TTextProperty& property, const QVariant& value);
// The synchronisation's states with the copies it does not name added: each property's first state found
// is shown in its other copies as well.
TFrameStates WithTextTwins(TFrameStates states);

// The font height a size box's text asks for: its trimmed text read as a number (a "," taken as "."),
// rounded to whole millimetres, "0" as 1, within 1..96; nothing for an empty text or one that is no number.
std::optional<int> FontSizeOfText(const QString& text);

// ---- Routines ----
// Sets (down) or clears the style bit (0 bold, 1 italic, 2 underline, 3 strikeout) on every selected text;
// nothing while the panels are being filled.
void toggleFontStyle(TEditorContext& ctx, int styleIndex, bool down);
// Bends every selected text of exactly the curved class; nothing while the panels are being filled or with
// nothing selected.
void SetSelectionCircleAngle(TEditorContext& ctx, int angle);
// The selection's texts take the trimmed caption; a caption's inner line breaks stay.
void ReplaceSelectionText(TEditorContext& ctx, const QString& caption);
