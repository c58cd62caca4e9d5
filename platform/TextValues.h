#pragma once
// The text forms of values in documents, settings and undo records. Writing always uses "." and never depends
// on the C library's locale (Qt sets it from the user's); reading takes "," as well, because files written
// under a locale with a decimal comma carry it.

#include <cstdint>
#include <string>
#include <string_view>

// General format with up to 15 significant digits: "0.1", "12.5", "100", "1E-5", "1.5E20". Fixed notation for
// values from 0.0001 up to 15 digits before the point, scientific notation otherwise.
std::string FloatToText(double value);
// The first "," reads as "."; surrounding blanks are ignored; text that is no finite number gives def.
double TextToFloat(std::string_view text, double def);
bool TryTextToFloat(std::string_view text, double& value);

std::string IntToText(int64_t value);
// Decimal with an optional sign, or hexadecimal after "$" or "0x"; anything else, or a value outside the
// 32-bit range, gives def.
int TextToInt(std::string_view text, int def);
int64_t TextToInt64(std::string_view text, int64_t def);

// "True" and "False".
const char* BoolToText(bool value);
// "True" and "False" in any case, or a whole number (0 is False); anything else gives def.
bool TextToBool(std::string_view text, bool def);

std::string_view TrimBlanks(std::string_view text);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive comparison
