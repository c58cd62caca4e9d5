#pragma once
// Combo-box routines that several panels share: filling the gradient lists.

class QComboBox;

// Fills the gradient preset, direction and fill-method lists; an item's position is the value it stands for.
void FillGradientCombos(QComboBox& presetCombo, QComboBox& directionCombo, QComboBox& fillMethodCombo);
