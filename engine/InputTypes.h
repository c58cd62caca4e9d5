#pragma once
// Mouse buttons, modifier keys and key numbers as the view hands them to the document and its editors.

#include <cstdint>

// Input as the view hands it to the document: buttons and modifier keys as a set of flags, keys as the
// virtual-key numbers the interaction rules name (8 Backspace, 27 Esc, 46 Delete, 113 F2, 116 F5...).
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
using TShiftState = uint16_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;
