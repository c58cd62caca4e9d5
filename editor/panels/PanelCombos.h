#pragma once
// Combo-box routines that several panels share: finding an item by its text and filling the gradient lists.

class QComboBox;
class QString;

// The index of the first item equal to text, both trimmed and compared in upper case; -1 when none.
int FindComboItem(const QComboBox& combo, const QString& text);
// Fills the gradient preset, direction and fill-method lists; an item's position is the value it stands for.
void FillGradientCombos(QComboBox& presetCombo, QComboBox& directionCombo, QComboBox& fillMethodCombo);
