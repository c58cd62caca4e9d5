/*
 * Converts lengths between the canvas units, filters the keys typed into numeric and file-name
 * edits, shortens paths, splits delimited lists and builds the picture filter at start-up.
 * Conversions keep two decimals or whole pixels, rounding half to even. BuildPictureFilter records
 * the two library flags in globals, and the filter string it returns is made of '|'-separated
 * description and pattern pairs that DialogNameFilters turns into Qt's form.
 */
#include "editor/frame/unitLib.h"

#include <QString>
#include <QStringList>
#include <cctype>
#include <cmath>

#include "editor/frame/StrMan.h"
#include "platform/Rounding.h"

std::string PictureFilter;
// False until BuildPictureFilter records the library state.
bool TiffFilesAvailable = false;
bool Jpeg2000FilesAvailable = false;

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kMaxCanvasInches = 25;

// RoundTo with a negative digit count: half to even on the value scaled by 10^digit.
double RoundTo(double value, int digit)
{
    // With digit 0 the factor is 1, so 2.5 rounds to 2 and 3.5 to 4; with -2 the factor is 0.01,
    // keeping two decimals.
    const double factor = std::pow(10.0, digit);
    return static_cast<double>(RoundHalfEven(value / factor)) * factor;
}

bool UsableDpi(double dpi)
{
    // Rejects zero, negative, NaN and infinite dpi before anything divides by it.
    return std::isfinite(dpi) && dpi > 0;
}

std::string AsciiUpper(std::string_view text)
{
    std::string upper(text);
    // The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
    // accept.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsDigit(char32_t key)
{
    // ASCII digits only; digits of other scripts are dropped by the filters.
    return key >= U'0' && key <= U'9';
}

bool IsEditKey(char32_t key)
{
    // Enter, Backspace and Tab pass the numeric filters, so a box can still be edited and left.
    return key == kKeyEnter || key == kKeyBackspace || key == kKeyTab;
}

// Lengths of paths count characters, not the bytes of their UTF-8 form.
bool IsLeadByte(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and every other byte starts a character, so
    // "é", two bytes, counts as one.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

int64_t CharCount(std::string_view text)
{
    int64_t count = 0;
    for (char c : text) count += IsLeadByte(c);
    return count;
}

}  // namespace

// ---- Units and limits -------------------------------------------------------------------------------------

double UnitToMillimetres(std::string_view unit, double value, double dpi)
{
    // Names match case-sensitively here, unlike IsCanvasSizeTooLarge, and an unknown unit gives 0.
    // Example: 2 inches gives 50.8 mm, and 300 pixels at 150 dpi gives the same 50.8.
    if (unit == "Inches") return RoundTo(kMillimetresPerInch * value, -2);
    if (unit == "Pixels") return UsableDpi(dpi) ? RoundTo(value / dpi * kMillimetresPerInch, -2) : 0;
    if (unit == "Cm") return RoundTo(value * 10, -2);
    if (unit == "Mm") return RoundTo(value, -2);
    return 0;
}

double MillimetresToUnit(TRulerUnit unit, double value, double dpi)
{
    // Dividing millimetres by 2.54 and then 10 gives inches. Example: 50.8 mm gives 2 inches, or
    // 300 whole pixels at 150 dpi; ruMilli and ruNone keep millimetres to two decimals.
    switch (unit) {
        case ruInch:
            return RoundTo(value / 2.54 / 10, -2);
        case ruPixel:
            return RoundTo(value / 2.54 * dpi / 10, 0);
        case ruCenti:
            return RoundTo(value / 10, -2);
        case ruMilli:
        case ruNone:
            break;
    }
    return RoundTo(value, -2);
}

namespace {

// The units in the order of the conversion table.
constexpr std::string_view kUnitNames[] = {"Pixels", "Inches", "Cm", "Mm"};

// Exact, case-sensitive match; any other name gives -1, which ConvertUnit turns into no result.
int UnitIndex(std::string_view unit)
{
    for (int i = 0; i < 4; ++i)
        if (kUnitNames[i] == unit) return i;
    return -1;
}

enum class TCellRounding { None, TwoDecimals, Whole };

// Callers pass indexes 0..3. Under MarkedCells, a unit to itself, anything from inches, and cm to
// mm keep all digits; cm and mm to pixels round to whole; the rest keep two decimals. Otherwise
// results in pixels round to whole and all others, same-unit ones included, to two decimals.
TCellRounding CellRounding(int from, int to, TUnitRounding rounding)
{
    constexpr TCellRounding N = TCellRounding::None;
    constexpr TCellRounding D = TCellRounding::TwoDecimals;
    constexpr TCellRounding W = TCellRounding::Whole;
    constexpr TCellRounding kMarked[4][4] = {{N, D, D, D}, {N, N, N, N}, {W, D, N, N}, {W, D, D, N}};
    if (rounding == TUnitRounding::MarkedCells) return kMarked[from][to];
    return to == 0 ? W : D;
}

}  // namespace

// Gives no value for an unknown unit name or a non-finite result. Example: 1 inch to Pixels at 96
// dpi takes the cell w * r, 96, and rounds it whole.
std::optional<double> ConvertUnit(std::string_view from, std::string_view to, double value, double dpi,
                                  TUnitRounding rounding)
{
    const int f = UnitIndex(from);
    const int t = UnitIndex(to);
    if (f < 0 || t < 0) return std::nullopt;
    const double w = value;
    const double r = dpi;
    // Each cell in the order its operations run: the last bits of the results depend on it.
    const double table[4][4] = {
        {w, w / r, w / r * 2.54, w / r * kMillimetresPerInch},
        {w * r, w, 2.54 * w, kMillimetresPerInch * w},
        {w / 2.54 * r, w / 2.54, w, w * 10},
        {w / 2.54 * r / 10, w / 2.54 / 10, w / 10, w},
    };
    // All sixteen cells are computed before one is picked, so a zero dpi gives infinity or NaN in
    // the pixel row; only a chosen one matters, and the check below catches it.
    double result = table[f][t];
    // Rounding would saturate an infinity into a number.
    if (!std::isfinite(result)) return std::nullopt;
    switch (CellRounding(f, t, rounding)) {
        case TCellRounding::TwoDecimals:
            result = RoundTo(result, -2);
            break;
        case TCellRounding::Whole:
            result = RoundTo(result, 0);
            break;
        case TCellRounding::None:
            break;
    }
    return result;
}

// Compares unit names case-insensitively; an unknown unit is never too large, while pixels with an
// unusable dpi always are. Example: 3000 pixels at 100 dpi is 30 inches, over the limit.
bool IsCanvasSizeTooLarge(std::string_view unit, float value, double dpi)
{
    const std::string upper = AsciiUpper(unit);
    if (upper == "INCHES") return value > kMaxCanvasInches;
    if (upper == "PIXELS") return !UsableDpi(dpi) || value / dpi > kMaxCanvasInches;
    // 63.5 cm and 635 mm are the same 25-inch limit, 25 × 2.54.
    if (upper == "CM") return value > 63.5;
    if (upper == "MM") return value > 635;
    return false;
}

// ---- Key filters ------------------------------------------------------------------------------------------

char32_t NumericKeyFilter(char32_t key)
{
    // Returns the key to accept it, or 0 to drop it; a dot passes however many the text already
    // holds.
    return IsDigit(key) || key == U'.' || IsEditKey(key) ? key : 0;
}

char32_t SignedKeyFilter(char32_t key)
{
    // Only the key is looked at, so a minus passes at any position and more than once; without a
    // dot only whole numbers can be typed.
    return IsDigit(key) || key == U'-' || IsEditKey(key) ? key : 0;
}

char32_t FileNameKeyFilter(char32_t key)
{
    // Drops the same nine characters that IsValidFileName rejects; every other key, edit keys
    // included, passes.
    return std::u32string_view(U"*|\\/<>\"?:").find(key) == std::u32string_view::npos ? key : 0;
}

char32_t SingleDecimalPointFilter(std::string_view text, char32_t key)
{
    // The set holds only '.', built once on the first call.
    static const TCharSet point = [] {
        TCharSet set;
        set.set('.');
        return set;
    }();
    return StringManager().CountCharsInSet(text, point) == 0 ? key : 0;
}

// ---- Tests and choosers -----------------------------------------------------------------------------------

bool IsValidFileName(std::string_view name)
{
    // Rejects an empty name and any name holding one of the nine characters.
    return !name.empty() && name.find_first_of("\"*/:<>?\\|") == std::string_view::npos;
}

// ---- Paths and lists --------------------------------------------------------------------------------------

std::string ShortenPath(std::string_view path, int maxLength)
{
    // Keeps the file name whole and cuts the folder at the first delimiter past the room the name
    // leaves. Example with '/' as PathDelim: "/aa/bb/cc/f.txt" and maxLength 10 leave room 5; the
    // delimiter at position 7 is the first past it, giving "/aa/bb/.../f.txt".
    if (CharCount(path) <= maxLength) return std::string(path);
    const size_t delim = path.rfind(PathDelim);
    // A path that is too long and has no delimiter gives an empty string, not a cut one.
    if (delim == std::string_view::npos) return {};
    const std::string_view name = path.substr(delim + 1);
    const std::string_view folder = path.substr(0, delim + 1);
    const int64_t room = maxLength - CharCount(name);
    int64_t position = 0;  // of the current character, counted from 1
    for (size_t i = 0; i < folder.size(); ++i) {
        position += IsLeadByte(folder[i]);
        if (folder[i] == PathDelim && position > room)
            return std::string(folder.substr(0, i + 1)) + "..." + PathDelim + std::string(name);
    }
    return {};
}

void SplitIntoList(std::vector<std::string>& list, std::string_view text, std::string_view delimiter)
{
    // The list is cleared first, and an empty delimiter gives the whole text as one item. Adjacent
    // or trailing delimiters give empty items: "a||b|" split by "|" gives "a", "", "b", "", and
    // empty text gives one empty item.
    list.clear();
    if (delimiter.empty()) {
        list.emplace_back(text);
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t next = text.find(delimiter, start);
        if (next == std::string_view::npos) {
            list.emplace_back(text.substr(start));
            return;
        }
        list.emplace_back(text.substr(start, next - start));
        start = next + delimiter.size();
    }
}

// ---- Start-up fillers -------------------------------------------------------------------------------------

std::string BuildPictureFilter(bool tiffLibraryLoaded, bool jpeg2000LibraryLoaded)
{
    // Records the flags before building, so the globals agree with what this filter offers. The
    // space after the bitmap pair is trimmed away by DialogNameFilters.
    TiffFilesAvailable = tiffLibraryLoaded;
    Jpeg2000FilesAvailable = jpeg2000LibraryLoaded;
    std::string filter = "Graphic formats(*.*)|*.bmp;*.dib;*.jpg;*.jp;*.jpeg;*.gif;*.png;*.WMF;*.EMF;";
    if (TiffFilesAvailable) filter += "*.tiff;*.tif;";
    if (Jpeg2000FilesAvailable) filter += "*.jp2;";
    filter += "*.zpk|";
    filter += "Windows bitmap (*.bmp)|*.bmp;*.dib| ";
    filter += "JPEG images(*.jpg,*.jp,*.jpeg)|*.jpg;*.jp;*.jpeg|";
    filter += "GIF image (*.gif)|*.gif|";
    filter += "Portable Network Graphics(*.png)|*.png|";
    if (TiffFilesAvailable) filter += "TIFF Image(*.tiff,*.tif)|*.tiff;*.tif|";
    if (Jpeg2000FilesAvailable) filter += "JPeg2000 Image(*.jp2)|*.jp2|";
    filter += "ZPK Image(*.zpk)|*.zpk|";
    filter += "Windows Metafile(*.WMF,*.EMF)|*.wmf;*.emf|";
    return filter;
}

int FindComboItem(std::span<const char* const> items, std::string_view text)
{
    // Both sides are trimmed and upper-cased, so " pixels " finds "Pixels"; the first of duplicate
    // items wins, and no match gives -1.
    const QString wanted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toUpper();
    for (size_t i = 0; i < items.size(); ++i)
        if (QString::fromUtf8(items[i]).trimmed().toUpper() == wanted) return static_cast<int>(i);
    return -1;
}

QString DialogNameFilters(std::string_view filter)
{
    std::vector<std::string> parts;
    SplitIntoList(parts, filter, "|");
    QStringList filters;
    // Steps through description and pattern pairs; the empty item after the filter's trailing '|'
    // has no partner and is skipped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = QString::fromStdString(parts[i + 1]).trimmed();
        // Qt separates patterns with spaces, the filter string with semicolons.
        patterns.replace(u';', u' ');
        // Descriptions often show their patterns already, as "(*.mkw)"; Qt shows the patterns it is given,
        // so a shown list is replaced by the real one rather than repeated.
        QString description = QString::fromStdString(parts[i]).trimmed();
        const qsizetype open = description.lastIndexOf(u'(');
        // Example: "JPEG images(*.jpg,*.jp,*.jpeg)" with "*.jpg;*.jp;*.jpeg" becomes "JPEG images
        // (*.jpg *.jp *.jpeg)"; a closing bracket with no '*' after its '(' is kept.
        if (description.endsWith(u')') && open >= 0 && description.indexOf(u'*', open) > open)
            description = description.left(open).trimmed();
        filters << description + QStringLiteral(" (") + patterns.trimmed() + u')';
    }
    // Qt's file dialogs take their filters joined by ";;".
    return filters.join(QStringLiteral(";;"));
}

// Listing fewer names than an array's declared size leaves null pointers at its end, while listing
// more does not compile.
const std::array<const char*, 24> GradientPresetNames = {
    "EarlySunset", "LateSunset", "Nightfall", "Daybreak", "Horizon", "Desert",    "Ocean",    "CalmWater",
    "Fire",        "Fog",        "Moss",      "Peacock",  "Wheat",   "Parchment", "Mahogany", "Rainbow",
    "RainbowII",   "Gold",       "Gold2",     "Brass",    "Chrome",  "ChromeII",  "Silver",   "Sapphire"};
const std::array<const char*, 9> GradientDirectionNames = {
    "Horizontal",   "Vertical",       "DiagonalUp",      "DiagonalDown", "FromLeftTop",
    "FromRightTop", "FromLeftBottom", "FromRightBottom", "FromCenter"};
const std::array<const char*, 4> GradientFillMethodNames = {"Color1 to Color2", "Color2 to Color1",
                                                            "Color1-Color2-Color1", "Color2-Color1-Color2"};

