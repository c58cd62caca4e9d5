/*
 * Tests the editor's shared helpers: unit conversion and the canvas size limit, key and file-name
 * filters, path shortening, splitting, the picture filter string and its Qt form, the combo
 * helpers, message texts, and the two message-pumping waits. Most tests are tables whose failing
 * case prints its inputs. The wait tests drive WaitMilliseconds and DelayWithMessages through
 * TScriptedPump, whose clock moves only while the code waits or a handler advances it, so their
 * times are exact. The last test runs the same waits on the real Qt event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <map>

#include "../EditorTestApp.h"
#include "editor/frame/unitLib.h"
#include "editor/panels/PanelCombos.h"
#include "platform/TextValues.h"

namespace {

// The widget tests of this file need the application.
struct WidgetApplication {
    // QComboBox needs a QApplication, so this is built before any widget.
    WidgetApplication() { TestApplication(); }
};

}  // namespace

TEST(UnitConversions, UnitToMillimetres)
{
    struct Case {
        const char* unit;
        double value, dpi, mm;
    };
    // For example, 8.27 in × 25.4 = 210.058, which rounds to 210.06, and 2480 px / 300 × 25.4 =
    // 209.973, which gives 209.97; results keep two decimals. Unit names must match in case
    // ("inches" and "PIXELS" give 0), unknown units give 0, and pixels with a zero or negative dpi
    // give 0.
    const Case cases[] = {
        {"Inches", 8.27, 300, 210.06}, {"Pixels", 2480, 300, 209.97}, {"Cm", 21, 300, 210},
        {"Mm", 12.345678, 300, 12.35}, {"Inches", 0, 300, 0},         {"inches", 8.27, 300, 0},
        {"PIXELS", 2480, 300, 0},      {"Points", 10, 300, 0},        {"Pixels", 2480, 0, 0},
        {"Pixels", 2480, -72, 0},      {"Cm", -1.234, 300, -12.34},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(UnitToMillimetres(c.unit, c.value, c.dpi), c.mm) << c.unit << ' ' << c.value;
}

TEST(UnitConversions, MillimetresToUnit)
{
    struct Case {
        TRulerUnit unit;
        double mm, dpi, value;
    };
    // For example, 210 mm / 25.4 × 300 = 2480.3 px, which gives 2480, and 297 / 25.4 = 11.693 in,
    // which gives 11.69. ruNone behaves like millimetres.
    const Case cases[] = {
        {ruPixel, 210, 300, 2480},
        {ruInch, 297, 300, 11.69},
        {ruCenti, 297, 300, 29.7},
        {ruMilli, 12.3456, 300, 12.35},
        {ruNone, 12.3456, 300, 12.35},
        // Whole pixels round half to even: 2.5 gives 2 and 3.5 gives 4.
        {ruPixel, 2.54, 25, 2},
        {ruPixel, 2.54, 35, 4},
        {ruPixel, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MillimetresToUnit(c.unit, c.mm, c.dpi), c.value) << c.unit << ' ' << c.mm;
}

TEST(UnitConversions, ConvertUnitRoundsTheCellsItsPolicyNames)
{
    constexpr TUnitRounding Marked = TUnitRounding::MarkedCells;
    constexpr TUnitRounding Every = TUnitRounding::EveryCell;
    struct Case {
        const char *from, *to;
        double value, dpi;
        TUnitRounding rounding;
        const char* text;  // as the size boxes show it; "" for no result
    };
    // Under MarkedCells, some conversions are rounded: 100 mm gives 1181 px (from 1181.1) and 3.94
    // in. Conversions from inches, centimetres to millimetres and same-unit conversions come out
    // unrounded: 1.234 in gives 3.13436 cm or 370.2 px. EveryCell rounds all of them, to 3.13 and
    // 370. Mis-cased or unknown units, and pixels at dpi 0, give no result.
    const Case cases[] = {
        {"Mm", "Inches", 100, 300, Marked, "3.94"},
        {"Mm", "Pixels", 100, 300, Marked, "1181"},
        {"Mm", "Cm", 123.456, 300, Marked, "12.35"},
        {"Mm", "Mm", 12.345678, 300, Marked, "12.345678"},
        {"Inches", "Cm", 5, 300, Marked, "12.7"},
        {"Inches", "Cm", 1.234, 300, Marked, "3.13436"},
        {"Inches", "Mm", 1.234, 300, Marked, "31.3436"},
        {"Inches", "Pixels", 1.234, 300, Marked, "370.2"},
        {"Pixels", "Inches", 1000, 300, Marked, "3.33"},
        {"Pixels", "Cm", 1000, 300, Marked, "8.47"},
        {"Pixels", "Mm", 1000, 300, Marked, "84.67"},
        {"Pixels", "Pixels", 2.5, 300, Marked, "2.5"},
        {"Cm", "Pixels", 2.5, 300, Marked, "295"},
        {"Cm", "Inches", 10, 300, Marked, "3.94"},
        {"Cm", "Mm", 1.23456, 300, Marked, "12.3456"},
        {"Inches", "Cm", 5, 300, Every, "12.7"},
        {"Inches", "Cm", 1.234, 300, Every, "3.13"},
        {"Inches", "Pixels", 1.234, 300, Every, "370"},
        {"Mm", "Mm", 12.345678, 300, Every, "12.35"},
        // Whole pixels round half to even.
        {"Pixels", "Pixels", 2.5, 300, Every, "2"},
        {"Pixels", "Pixels", 3.5, 300, Every, "4"},
        {"inches", "Cm", 5, 300, Marked, ""},
        {"Mm", "Points", 5, 300, Marked, ""},
        {"Pixels", "Inches", 1000, 0, Marked, ""},
        {"Pixels", "Mm", 1000, 0, Every, ""},
    };
    for (const Case& c : cases) {
        const std::optional<double> result = ConvertUnit(c.from, c.to, c.value, c.dpi, c.rounding);
        // An empty optional is compared as "", and a value as the size box's text from
        // FloatToText.
        EXPECT_EQ(result ? FloatToText(*result) : "", c.text)
            << c.value << ' ' << c.from << " to " << c.to << (c.rounding == Every ? " (every cell)" : "");
    }
}

TEST(UnitConversions, CanvasSizeLimitIs25InchesExclusive)
{
    struct Case {
        const char* unit;
        float value;
        double dpi;
        bool tooLarge;
    };
    // The limit is 25 inches, so 7500 px at 300 dpi, 63.5 cm and 635 mm are allowed, and anything
    // over is too large. Here unit names ignore case, unknown or empty units never count as too
    // large, and pixels at a zero or negative dpi always do.
    const Case cases[] = {
        {"Inches", 25, 300, false}, {"Inches", 25.01f, 300, true}, {"inches", 25.01f, 300, true},
        {"INCHES", 25, 300, false}, {"Pixels", 7500, 300, false},  {"pixels", 7501, 300, true},
        {"Cm", 63.5f, 300, false},  {"cm", 63.6f, 300, true},      {"Mm", 635, 300, false},
        {"mM", 635.1f, 300, true},  {"Points", 1e9f, 300, false},  {"", 1e9f, 300, false},
        {"Pixels", 10, 0, true},    {"Pixels", 10, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCanvasSizeTooLarge(c.unit, c.value, c.dpi), c.tooLarge) << c.unit << ' ' << c.value;
}

TEST(KeyFilters, PassOrCancelEachKey)
{
    struct Case {
        char32_t key;
        bool numeric, signedNumber, fileName;
    };
    const Case cases[] = {
        {U'0', true, true, true},      {U'9', true, true, true},          {U'.', true, false, true},
        {U'-', false, true, true},     {U'a', false, false, true},        {U' ', false, false, true},
        {kKeyEnter, true, true, true}, {kKeyBackspace, true, true, true}, {kKeyTab, true, true, true},
        {27, false, false, true},      {U',', false, false, true},        {U'é', false, false, true},
        {U'٣', false, false, true},    {U'*', false, false, false},       {U'|', false, false, false},
        {U'\\', false, false, false},  {U'/', false, false, false},       {U'<', false, false, false},
        {U'>', false, false, false},   {U'"', false, false, false},       {U'?', false, false, false},
        {U':', false, false, false},
    };
    // Each filter returns the key to let it through, or 0 to cancel it. Numbers take digits, '.'
    // and the control keys; signed numbers take '-' instead of '.'. File names refuse only the
    // reserved characters, so the control code 27, accents and non-Latin digits pass.
    for (const Case& c : cases) {
        const auto expect = [&](bool passes) { return passes ? c.key : char32_t(0); };
        EXPECT_EQ(NumericKeyFilter(c.key), expect(c.numeric)) << static_cast<uint32_t>(c.key);
        EXPECT_EQ(SignedKeyFilter(c.key), expect(c.signedNumber)) << static_cast<uint32_t>(c.key);
        EXPECT_EQ(FileNameKeyFilter(c.key), expect(c.fileName)) << static_cast<uint32_t>(c.key);
    }
    // A decimal point passes only while the text has none yet.
    EXPECT_EQ(SingleDecimalPointFilter("12", U'.'), U'.');
    EXPECT_EQ(SingleDecimalPointFilter("", U'.'), U'.');
    EXPECT_EQ(SingleDecimalPointFilter("1.5", U'.'), char32_t(0));
    EXPECT_EQ(SingleDecimalPointFilter(".", U'.'), char32_t(0));
}

TEST(IsValidFileName, RejectsEmptyNamesAndReservedCharacters)
{
    // Blank-only names, several dots and non-ASCII characters are valid; the empty name and names
    // with any reserved character are not.
    EXPECT_FALSE(IsValidFileName(""));
    for (const char* bad : {"a?b", "a*", "a/b", "a:b", "<a", "a>", "a\\b", "a|b", "say \"hi\""})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
    for (const char* good : {"Logo 2024.mkw", "a", "Café ✓", " ", "a.b.c", "x-y_z(1)"})
        EXPECT_TRUE(IsValidFileName(good)) << good;
}

TEST(Paths, ShortenPath)
{
    const std::string name60(60, 'n');
    const std::string deep = "/home/ana/Projects/Acme Corporation/Logos/final-logo.mkw";
    const std::string accented = "/höme/ana/Projects/Acme Corporation/Logos/final-logo.mkw";
    struct Case {
        std::string path;
        int maxLength;
        std::string shortened;
    };
    // A path that fits is returned unchanged, and a lone name longer than the limit gives "".
    // Otherwise middle folders become "/.../" and the file name is kept, though the result can
    // exceed the limit: at 30 the deep path gives 37 characters. The limit counts characters
    // rather than bytes.
    const Case cases[] = {
        {"/home/ana/Projects/Acme/final-logo.mkw", 50, "/home/ana/Projects/Acme/final-logo.mkw"},
        {deep, static_cast<int>(deep.size()), deep},
        {name60, 50, ""},
        {deep, 30, "/home/ana/Projects/.../final-logo.mkw"},
        // Lengths count characters: "ö" is one, though two bytes.
        {accented, 33, "/höme/ana/Projects/Acme Corporation/.../final-logo.mkw"},
        {"/a/" + name60, 50, "/.../" + name60},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortenPath(c.path, c.maxLength), c.shortened) << c.path;
}

TEST(SplitIntoList, KeepsEmptyPieces)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* delimiter;
        Pieces pieces;
    };
    const Case cases[] = {
        {"", ",", {""}},
        {"a", ",", {"a"}},
        {"a,,b,", ",", {"a", "", "b", ""}},
        {",a", ",", {"", "a"}},
        {"1::2::::3", "::", {"1", "2", "", "3"}},
        {"a,b", "", {"a,b"}},
    };
    // The list starts non-empty and no case yields "left over", so each call replaces the list's
    // contents. An empty delimiter returns the whole text as one piece, and empty text gives one
    // empty piece.
    Pieces list = {"left over"};
    for (const Case& c : cases) {
        SplitIntoList(list, c.text, c.delimiter);
        EXPECT_EQ(list, c.pieces) << '"' << c.text << '"';
    }
}

TEST(PictureFilter, OffersTiffAndJpeg2000OnlyWhenTheirLibrariesLoaded)
{
    // BuildPictureFilter also sets TiffFilesAvailable and Jpeg2000FilesAvailable from its
    // arguments, so the flags follow the latest call. Each enabled format is added both to the
    // combined list and as an entry of its own.
    const std::string basic = BuildPictureFilter(false, false);
    EXPECT_FALSE(TiffFilesAvailable);
    EXPECT_FALSE(Jpeg2000FilesAvailable);
    EXPECT_EQ(basic,
              "Graphic formats(*.*)|*.bmp;*.dib;*.jpg;*.jp;*.jpeg;*.gif;*.png;*.WMF;*.EMF;*.zpk|"
              "Windows bitmap (*.bmp)|*.bmp;*.dib| JPEG images(*.jpg,*.jp,*.jpeg)|*.jpg;*.jp;*.jpeg|"
              "GIF image (*.gif)|*.gif|Portable Network Graphics(*.png)|*.png|ZPK Image(*.zpk)|*.zpk|"
              "Windows Metafile(*.WMF,*.EMF)|*.wmf;*.emf|");

    const std::string full = BuildPictureFilter(true, true);
    EXPECT_TRUE(TiffFilesAvailable);
    EXPECT_TRUE(Jpeg2000FilesAvailable);
    EXPECT_EQ(
        full,
        "Graphic formats(*.*)|*.bmp;*.dib;*.jpg;*.jp;*.jpeg;*.gif;*.png;*.WMF;*.EMF;*.tiff;*.tif;*.jp2;*.zpk|"
        "Windows bitmap (*.bmp)|*.bmp;*.dib| JPEG images(*.jpg,*.jp,*.jpeg)|*.jpg;*.jp;*.jpeg|"
        "GIF image (*.gif)|*.gif|Portable Network Graphics(*.png)|*.png|"
        "TIFF Image(*.tiff,*.tif)|*.tiff;*.tif|JPeg2000 Image(*.jp2)|*.jp2|ZPK Image(*.zpk)|*.zpk|"
        "Windows Metafile(*.WMF,*.EMF)|*.wmf;*.emf|");

    const std::string jpeg2000Only = BuildPictureFilter(false, true);
    EXPECT_EQ(jpeg2000Only.find("tif"), std::string::npos);
    EXPECT_NE(jpeg2000Only.find("JPeg2000 Image(*.jp2)|*.jp2|"), std::string::npos);
    EXPECT_NE(BuildPictureFilter(true, false).find("TIFF Image"), std::string::npos);
    EXPECT_FALSE(Jpeg2000FilesAvailable);
}

TEST(PictureFilter, BecomesQtNameFilters)
{
    // Each "description|patterns" pair becomes one Qt filter: the description's bracket is
    // replaced by the space-separated patterns, leading blanks are trimmed, and a trailing '|'
    // adds nothing.
    EXPECT_EQ(
        DialogNameFilters("Graphic formats(*.*)|*.bmp;*.png|Windows bitmap (*.bmp)|*.bmp;*.dib| GIF image "
                          "(*.gif)|*.gif|"),
        QStringLiteral("Graphic formats (*.bmp *.png);;Windows bitmap (*.bmp *.dib);;GIF image (*.gif)"));
    // The Open dialog's filter shows its pattern once; a bracket that lists no pattern is kept.
    EXPECT_EQ(DialogNameFilters("Sigilcraft Files (*.mkw)|*.mkw"),
              QStringLiteral("Sigilcraft Files (*.mkw)"));
    EXPECT_EQ(DialogNameFilters("Logos (old)|*.mkw"), QStringLiteral("Logos (old) (*.mkw)"));
}

TEST(Combos, FindComboItemIgnoresBlanksAndCase)
{
    // Matching trims blanks and ignores case, non-ASCII letters included, and the first match
    // wins: "  acme " finds index 0, not 3. A prefix does not match, and an empty list gives -1.
    constexpr std::array<const char*, 4> items = {"ACME", " Brightvane ", "ÉCOLE", "acme"};
    EXPECT_EQ(FindComboItem(items, "  acme "), 0);
    EXPECT_EQ(FindComboItem(items, "BRIGHTVANE"), 1);
    EXPECT_EQ(FindComboItem(items, "école"), 2);
    EXPECT_EQ(FindComboItem(items, "acm"), -1);
    EXPECT_EQ(FindComboItem({}, ""), -1);
}

TEST(Combos, FillGradientCombosListsNamesAtTheirValues)
{
    WidgetApplication application;
    QComboBox preset, direction, method;
    preset.addItem(QStringLiteral("old"));
    // The "old" item is gone afterwards (24 items, EarlySunset first), so the combos are cleared
    // before they are filled.
    FillGradientCombos(preset, direction, method);
    ASSERT_EQ(preset.count(), 24);
    ASSERT_EQ(direction.count(), 9);
    ASSERT_EQ(method.count(), 4);
    EXPECT_EQ(preset.itemText(0), QStringLiteral("EarlySunset"));
    EXPECT_EQ(preset.itemText(18), QStringLiteral("Gold2"));
    EXPECT_EQ(preset.itemText(23), QStringLiteral("Sapphire"));
    EXPECT_EQ(direction.itemText(3), QStringLiteral("DiagonalDown"));
    EXPECT_EQ(direction.itemText(8), QStringLiteral("FromCenter"));
    EXPECT_EQ(method.itemText(2), QStringLiteral("Color1-Color2-Color1"));
}

TEST(LibMessages, TextsOfTheSharedDialogs)
{
    // The ids on either side of those shown return an empty string.
    EXPECT_STREQ(LibMessage(64565), "Please enter Project name");
    EXPECT_STREQ(LibMessage(64568), "Cannot enter reslution less than 25.");
    EXPECT_STREQ(LibMessage(64570), "The destination folder not exists,Please change the path?");
    EXPECT_STREQ(LibMessage(64574), "The file name is invalid! Please enter valid file name.");
    EXPECT_STREQ(LibMessage(64564), "");
    EXPECT_STREQ(LibMessage(64575), "");
}

// ---- Waits ------------------------------------------------------------------------------------------------

namespace {

// A clock that moves only when the code under test waits, and messages that arrive at set times.
class TScriptedPump : public TMessagePump {
public:
    // The clock starts at 1000 ms, and every expected time below counts from there.
    int64_t Now = 1000;
    // The multimap keeps messages in arrival order, so begin() is always the earliest due one.
    std::multimap<int64_t, std::function<void()>> Pending;  // arrival time -> handler
    std::vector<int64_t> Handled;                           // arrival times of the messages run
    // Rounds counts the ProcessMessages calls, which lets a test tell a sleep from a pumping
    // round.
    int Rounds = 0;
    bool Quit = false;

    void Post(
        int64_t at, std::function<void()> handler = [] {})
    {
        Pending.emplace(at, std::move(handler));
    }

    int64_t TickCount() override { return Now; }
    void ProcessMessages() override
    {
        ++Rounds;
        // Runs every message due by Now in time order. A handler that advances Now lets later
        // messages run in the same round.
        while (!Pending.empty() && Pending.begin()->first <= Now) {
            auto [at, handler] = *Pending.begin();
            Pending.erase(Pending.begin());
            Handled.push_back(at);
            handler();
        }
    }
    bool WaitForMessage(int64_t ms) override
    {
        // If a message arrives within ms, the clock jumps to its arrival (never backwards) and the
        // wait reports true; otherwise the full ms pass.
        if (!Pending.empty() && Pending.begin()->first <= Now + ms) {
            Now = std::max(Now, Pending.begin()->first);
            return true;
        }
        Now += ms;
        return false;
    }
    bool Terminating() override { return Quit; }
};

}  // namespace

TEST(Waits, WaitMillisecondsRunsMessagesUntilTheTimeHasPassed)
{
    TScriptedPump pump;
    pump.Post(1030);
    pump.Post(1060, [&] { pump.Now += 25; });  // a slow handler
    pump.Post(1150);
    // The handler at 1060 pushes the clock to 1085, yet the wait still ends at exactly 1100. The
    // message at 1150 is never run.
    WaitMilliseconds(100, pump);
    EXPECT_EQ(pump.Now, 1100);
    EXPECT_EQ(pump.Handled, (std::vector<int64_t>{1030, 1060}));

    TScriptedPump idle;
    // A zero wait still pumps once and does not move the clock.
    WaitMilliseconds(0, idle);
    EXPECT_EQ(idle.Rounds, 1);
    EXPECT_EQ(idle.Now, 1000);
}

TEST(Waits, WaitMillisecondsDoesNotStopForAQuit)
{
    TScriptedPump pump;
    pump.Post(1010, [&] { pump.Quit = true; });
    // The quit at 1010 does not cut the wait short: the clock still reaches 1050.
    WaitMilliseconds(50, pump);
    EXPECT_EQ(pump.Now, 1050);
}

TEST(Waits, DelayWithMessagesSleepsAndRunsWhatArrives)
{
    TScriptedPump pump;
    pump.Post(1030);
    pump.Post(1060);
    pump.Post(1200);
    DelayWithMessages(100, pump);
    EXPECT_EQ(pump.Now, 1100);
    EXPECT_EQ(pump.Handled, (std::vector<int64_t>{1030, 1060}));

    // With nothing arriving, the delay just sleeps: the clock moves 100 ms with no pumping round.
    // Zero and negative delays do nothing.
    TScriptedPump idle;
    DelayWithMessages(100, idle);
    EXPECT_EQ(idle.Now, 1100);
    EXPECT_EQ(idle.Rounds, 0);

    TScriptedPump none;
    DelayWithMessages(0, none);
    DelayWithMessages(-5, none);
    EXPECT_EQ(none.Now, 1000);
}

TEST(Waits, DelayWithMessagesEndsEarlyWhenTheProgramCloses)
{
    TScriptedPump pump;
    pump.Post(1050, [&] { pump.Quit = true; });
    pump.Post(1080);
    // The quit set at 1050 ends the 3000 ms delay at once, so the message at 1080 never runs.
    DelayWithMessages(3000, pump);
    EXPECT_EQ(pump.Now, 1050);
    EXPECT_EQ(pump.Handled, (std::vector<int64_t>{1050}));
}

TEST(Waits, TheApplicationKeepsRunningDuringADelay)
{
    TestApplication();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 2 ms timer ticking during a 30 ms wait shows that Qt events run while it waits.
    timer.start(2);
    WaitMilliseconds(30);
    EXPECT_GE(ticks, 1);

    // A quit requested from inside the delay ends it long before its 60 seconds.
    QTimer::singleShot(10, [] { QCoreApplication::quit(); });
    bool finished = false;
    QTimer::singleShot(0, [&] {
        DelayWithMessages(60000);
        finished = true;
        QCoreApplication::exit(0);
    });
    const int64_t start = ApplicationMessagePump().TickCount();
    QCoreApplication::exec();
    EXPECT_TRUE(finished);
    EXPECT_LT(ApplicationMessagePump().TickCount() - start, 30000);
}
