/*
 * Sets up the rotation dial as a wrapping 0..360 QDial and ties it to one number edit: Attach
 * hands the edit the dial-number rules, and each value change then updates that edit.
 */
#include "editor/panels/DialEdit.h"

#include "editor/commands/ObjectCommands.h"
#include "editor/panels/SliderEdit.h"

namespace {
constexpr int kFullTurn = 360;
constexpr int kDialSize = 48;
}  // namespace

TDialEdit::TDialEdit(QWidget* parent) : QDial(parent)
{
    setRange(0, kFullTurn);
    setWrapping(true);
    setNotchesVisible(true);
    setFixedSize(kDialSize, kDialSize);
}

void TDialEdit::Attach(TSliderEdit& edit)
{
    FEdit = &edit;
    edit.SetNumberRule(DialPositionOfNumber, DialNumber);
}

void TDialEdit::sliderChange(SliderChange change)
{
    QDial::sliderChange(change);
    // sliderChange runs on every value set, so the edit follows even under blocked signals; before
    // Attach nothing is shown.
    if (change == SliderValueChange && FEdit != nullptr) FEdit->ShowPosition(value());
}
