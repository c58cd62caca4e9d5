/*
 * Converts numbers and booleans to and from text without the C locale, through std::to_chars and
 * std::from_chars. FloatToText takes 15 significant digits in scientific form and rearranges them
 * into fixed or exponent notation. The readers trim blanks first. TextToInt and TextToBool build
 * on TextToInt64, which returns its default for any text it cannot read whole.
 */
#include "platform/TextValues.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Digits kept by FloatToText; to_chars is given one less, because its precision counts only the
// digits after the point.
constexpr int kSignificantDigits = 15;

// Only A to Z are folded; every other byte, including those of UTF-8 sequences, must match
// exactly.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string FloatToText(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";

    // Scientific form with 15 significant digits gives the rounded digits and the decimal exponent at once.
    char buffer[64];
    // For 12.5 this writes "1.25000000000000e+01": digits become "125" once the trailing zeros go,
    // and the exponent is 1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                      kSignificantDigits - 1);
    const std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exponent = 0;
    // from_chars does not take a leading '+', so it is skipped; a '-' with leading zeros, such as
    // "-05", parses directly.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    std::string text = negative ? "-" : "";
    // exponent is the power of ten of the first digit; the number has exponent + 1 digits before the point.
    if (exponent + 1 > kSignificantDigits || exponent < -4) {
        text += digits[0];
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += "E" + std::to_string(exponent);
        return text;
    }
    if (exponent < 0) {
        // 0.00123 has exponent -3, so two zeros follow the point before the digits "123".
        text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        return text;
    }
    const size_t whole = static_cast<size_t>(exponent) + 1;
    // 100 gives digits "1" with whole 3, so two zeros are padded on; 12.5 splits into "12" and
    // "5".
    if (digits.size() <= whole) {
        text += digits + std::string(whole - digits.size(), '0');
    } else {
        text += digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return text;
}

bool TryTextToFloat(std::string_view text, double& value)
{
    std::string s(TrimBlanks(text));
    // Only the first comma is replaced; a second one, or a comma next to a point, then fails the
    // parse.
    if (const size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty()) return false;
    // from_chars would take "inf" and "nan"; neither is a number a document can use.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
            return false;
    double parsed = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // The whole text must be consumed, and out-of-range results fail; value is left untouched on
    // any failure.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

double TextToFloat(std::string_view text, double def)
{
    double value = def;
    return TryTextToFloat(text, value) ? value : def;
}

std::string IntToText(int64_t value)
{
    return std::to_string(value);
}

int64_t TextToInt64(std::string_view text, int64_t def)
{
    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // The prefix comes after the sign, so "-$10" reads as -16; "0x" alone is too short to count as
    // a prefix and fails as decimal.
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // A second sign after the first sign or the prefix, as in "--5" or "$-5", gives def.
    if (s.empty() || s[0] == '-' || s[0] == '+') return def;
    uint64_t magnitude = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return def;
    if (base == 16 && !negative) return static_cast<int64_t>(magnitude);  // "$FFFFFFFFFFFFFFFF" is -1
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0))
        return def;
    // magnitude reaches 2^63 only when negative; 0 - magnitude wraps to that bit pattern, so
    // INT64_MIN comes out without signed overflow.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

int TextToInt(std::string_view text, int def)
{
    std::string_view s = TrimBlanks(text);
    // INT64_MIN marks failure, so the text of that one value also gives def, though it lies
    // outside int anyway.
    const int64_t value = TextToInt64(s, int64_t{std::numeric_limits<int64_t>::min()});
    if (value == std::numeric_limits<int64_t>::min()) return def;
    // Hexadecimal spells a 32-bit pattern ("$FF000000" is a negative Integer); decimal must fit.
    const bool hex = s.find('$') != std::string_view::npos || s.find("0x") != std::string_view::npos ||
                     s.find("0X") != std::string_view::npos;
    // "$FFFFFFFF" gives -1; hexadecimal values above 32 bits fall through to the range check.
    if (hex && value >= 0 && value <= 0xFFFFFFFFll) return static_cast<int32_t>(static_cast<uint32_t>(value));
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(value);
}

const char* BoolToText(bool value)
{
    return value ? "True" : "False";
}

bool TextToBool(std::string_view text, bool def)
{
    const std::string_view s = TrimBlanks(text);
    if (SameText(s, "True")) return true;
    if (SameText(s, "False")) return false;
    const int64_t number = TextToInt64(s, -1);
    // Unreadable text returns -1, so a second call with another default tells "-1" (true) apart
    // from text that is no number.
    if (number == -1 && TextToInt64(s, 0) == 0) return def;  // not a number at all
    return number != 0;
}
