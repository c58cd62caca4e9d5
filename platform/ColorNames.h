#pragma once
// Colours as the settings keep them: a standard name where one of the twenty named colours has the value,
// else "$" and eight hexadecimal digits.

#include <string>
#include <string_view>

#include "platform/Colors.h"

// The colour's standard name where one of the twenty named colours ("clBlack" .. "clMedGray") has its value,
// else its text form as ColorToText writes it: "clRed", "$00123456".
std::string ColorToString(TColor c);
// A standard name in any case, "$" with hexadecimal digits, or a decimal number; anything else gives def.
TColor StringToColor(std::string_view text, TColor def);
