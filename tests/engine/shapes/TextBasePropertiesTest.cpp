/*
 * Tests the text shape's properties as data. Each setter leaves one record of the old value, and
 * SetPropertyByName can give it back. Other tests cover undo and redo of non-ASCII text through a
 * document, the UTF-16 and UTF-8 conversions, a placeholder child that shows only while the text
 * is empty, caret positions in a wrapped text, and saving and loading as XML. The XML tests
 * compare a reload field by field and byte for byte, check how the reader treats missing or
 * damaged values, and run an outside Python reader over a saved file to see it reads the same
 * values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpShape.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"
#include "tests/engine/shapes/TextBaseTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the placeholder shape class, which the text knows only by its class name.
class TPlaceHolderStandIn : public TdtpShape {
public:
    const char* ClassName() const override { return "TdtpPlaceHolder"; }
};

using TRecord = TTableText::TRecord;

// A setter to run and the one record it must leave: the property's name and its old value as text.
struct TSetterCase {
    std::function<void(TTableText&)> Set;
    TRecord Expected;
};

TEST(TextBaseProperties, SettersRecordTheOldValueAndUndoByNameRestoresIt)
{
    // AutoSize goes first: the box's own records while it follows the text are no concern here.
    const std::vector<TSetterCase> cases = {
        {[](TTableText& t) { t.SetAutoSize(false); }, {"AutoSize", "True"}},
        {[](TTableText& t) { t.SetText(u"Ωλ😀"); }, {"Text", ""}},
        {[](TTableText& t) { t.SetFontName("DejaVu Sans"); }, {"FontName", "Arial"}},
        {[](TTableText& t) { t.SetFontHeight(20.5f); }, {"FontHeight", "12"}},
        {[](TTableText& t) { t.SetFontStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline)); },
         {"FontStyle", ""}},
        {[](TTableText& t) { t.SetFontStyle(FontStyleBit(fsItalic)); }, {"FontStyle", "BU"}},
        {[](TTableText& t) { t.SetFontColor(MakeTColor(0x0080FF)); }, {"FontColor", "0"}},
        {[](TTableText& t) { t.SetAlignment(2); }, {"Alignment", "0"}},
        {[](TTableText& t) { t.SetVertAlign(1); }, {"VertAlign", "0"}},
        {[](TTableText& t) { t.SetWordWrap(true); }, {"WordWrap", "False"}},
        {[](TTableText& t) { t.SetCharacterSpacing(0.25f); }, {"CharacterSpacing", "0"}},
        {[](TTableText& t) { t.SetWordSpacing(1.5f); }, {"WordSpacing", "0"}},
        {[](TTableText& t) { t.SetUseKerning(true); }, {"UseKerning", "False"}},
    };
    TTableText text;
    text.KeepRecords = true;
    // The cases run in order on one text, so each old value is what the earlier cases left. The
    // second FontStyle record holds the style the first FontStyle case set.
    for (const TSetterCase& c : cases) {
        text.Records.clear();
        c.Set(text);
        ASSERT_EQ(text.Records.size(), 1u) << c.Expected.Name;
        EXPECT_EQ(text.Records[0], c.Expected);
        // The records are held aside while the same setter runs again, which must record nothing,
        // and are then put back.
        auto records = std::move(text.Records);
        text.Records.clear();
        c.Set(text);
        EXPECT_TRUE(text.Records.empty())
            << c.Expected.Name << ": setting the same value again records nothing";
        text.Records = std::move(records);
    }

    // Giving the records back by name, in reverse and in any letter case, restores every default.
    TTableText fresh;
    fresh.KeepRecords = true;
    // fresh collects all 13 records in the order of the cases.
    for (const TSetterCase& c : cases) c.Set(fresh);
    const std::vector<TRecord> all = fresh.Records;
    // Reverse order matters because FontStyle was set twice. Only replaying its records from last
    // to first ends on the first old value rather than on "BU".
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        std::string name = it->Name;
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        fresh.SetPropertyByName(name, it->Value);
    }
    EXPECT_EQ(fresh.Text(), u"");
    EXPECT_EQ(fresh.GetFontName(), "Arial");
    EXPECT_FLOAT_EQ(fresh.GetFontHeight(), 12);
    EXPECT_EQ(fresh.GetFontStyle(), 0);
    EXPECT_EQ(fresh.GetFontColor(), MakeTColor(0));
    EXPECT_EQ(fresh.Alignment(), 0);
    EXPECT_EQ(fresh.VertAlign(), 0);
    EXPECT_FALSE(fresh.WordWrap());
    EXPECT_EQ(fresh.CharacterSpacing(), 0);
    EXPECT_EQ(fresh.WordSpacing(), 0);
    EXPECT_FALSE(fresh.UseKerning());
    EXPECT_TRUE(fresh.AutoSize());
}

TEST(TextBaseProperties, NonAsciiTextUndoesAndRedoesThroughTheDocument)
{
    InitializeUnits();
    TdtpDocument document;
    auto owned = std::make_unique<TTableText>();
    TTableText* text = owned.get();
    document.AddShape(std::move(owned));
    document.ClearUndo();

    const std::u16string greek = u"Ωλ😀";
    text->SetText(greek);
    EXPECT_EQ(document.UndoCount(), 1) << "the AutoSize resize records nothing of its own";
    EXPECT_EQ(text->DocWidth(), 4) << "the emoji is two UTF-16 units, each measured";
    text->SetText(u"x");
    ASSERT_EQ(document.UndoCount(), 2);
    // Entry 1 comes from the change to "x", and its value is a narrow UTF-8 string. The wide text
    // must survive the trip to UTF-8 and back for the Undo below to restore it.
    EXPECT_EQ(document.GetUndoCommand(1)->Value, "\xCE\xA9\xCE\xBB\xF0\x9F\x98\x80");

    document.Undo();
    EXPECT_EQ(text->Text(), greek);
    // Undo restores the layout too: the auto-sized box is 4 wide again.
    EXPECT_EQ(text->DocWidth(), 4);
    document.Undo();
    EXPECT_EQ(text->Text(), u"");
    document.Redo();
    EXPECT_EQ(text->Text(), greek);
    document.Redo();
    EXPECT_EQ(text->Text(), u"x");
    EXPECT_EQ(text->DocWidth(), 1);
}

TEST(TextBaseProperties, WideTextConvertsToUtf8AndBack)
{
    // Characters of every UTF-8 length, from ASCII to one outside the BMP, round-trip both ways.
    EXPECT_EQ(WideToUtf8(u"aΩ€😀"), "a\xCE\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("a\xCE\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"aΩ€😀");
    // Ill-formed input never throws: a lone surrogate, a cut sequence, an overlong form and a stray byte.
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"),
              "\xEF\xBF\xBD"
              "a");
    // Each byte of the cut or overlong sequence gives its own U+FFFD, and the 'b' that follows is
    // not swallowed.
    EXPECT_EQ(Utf8ToWide("\xE2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"
                         "b"),
              u"\uFFFD\uFFFD"
              u"b");
    EXPECT_EQ(Utf8ToWide("\xFF"), u"\uFFFD");
}

TEST(TextBaseProperties, APlaceHolderChildShowsExactlyWhileTheTextIsEmpty)
{
    TTableText text;
    text.AddShape(std::make_unique<TPlaceHolderStandIn>());
    TdtpShape* holder = text.GetShape(0);
    // Visibility follows each SetText: the child is hidden once there is text and shown again when
    // the text is emptied.
    text.SetText(u"a");
    EXPECT_FALSE(holder->Visible());
    text.SetText(u"");
    EXPECT_TRUE(holder->Visible());

    TTableText other;
    other.AddShape(std::make_unique<TdtpShape>());
    other.SetText(u"a");
    EXPECT_TRUE(other.GetShape(0)->Visible()) << "a first child of another class stays as it is";
}

TEST(TextBaseProperties, CaretPositionsOfAWrappedText)
{
    InitializeUnits();
    TdtpDocument document;
    auto owned = std::make_unique<TTableText>(true);
    TTableText* memo = owned.get();
    document.AddShape(std::move(owned));
    // A narrow 'c' of 0.5 makes "cd" 1.5 wide, so its line starts at 2.5 and not 2.
    memo->Widths[u'c'] = 0.5f;
    memo->SetWordWrap(true);
    memo->SetAutoSize(false);
    memo->SetDocBounds(0, 0, 4, 30);
    memo->SetText(u"ab cd\r\nef");
    memo->SetAlignment(1);
    ASSERT_EQ(memo->SpanCount(), 3);  // "ab", "cd", "ef"

    // There is one position per character plus one past the end, 10 for 9 characters. A character
    // dropped after a span takes that span's end, as the space and the CR both do at 4. The LF
    // after the CR has no span, -1, and sits at (0, 0).
    memo->CalcCharPositions();
    const std::vector<TFloatPoint>& p = memo->CharPositions();
    const std::vector<int>& spans = memo->CharSpans();
    ASSERT_EQ(p.size(), 10u);
    const std::vector<int> expectedSpans = {0, 0, 0, 1, 1, 1, -1, 2, 2, 2};
    EXPECT_EQ(spans, expectedSpans);
    // Right-aligned in a 4 mm box: "ab" starts at 2, "cd" (1.5 mm) at 2.5, "ef" at 2.
    const std::vector<TFloatPoint> expected = {{2, 0},  {3, 0}, {4, 0},  {2.5f, 12}, {3, 12},
                                               {4, 12}, {0, 0}, {2, 24}, {3, 24},    {4, 24}};
    EXPECT_EQ(p, expected);

    TTableText alone;
    alone.SetText(u"abc");
    alone.CalcCharPositions();
    EXPECT_EQ(alone.CharSpans(), (std::vector<int>{-1, -1, -1, -1}))
        << "without a document there is no resolution";
}

// ---- XML ----

std::string SaveShape(const TdtpShape& shape)
{
    // Writes the shape under a "Shape" element and returns the whole document as text.
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Shape");
    shape.SaveToXml(node);
    return xml::SaveDocument(document);
}

// Parses the text and hands the root element, not the document, to LoadFromXml.
void LoadShape(TdtpShape& shape, const std::string& text)
{
    pugi::xml_document document;
    xml::LoadDocument(document, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "bad xml");
    shape.LoadFromXml(document.document_element());
}

// A memo whose values are all off their defaults. Its text holds non-ASCII characters, a hyphen,
// an empty line, and the XML specials <, & and >, which the writer must escape.
std::unique_ptr<TTableText> StyledMemo()
{
    auto memo = std::make_unique<TTableText>(true);
    memo->SetDocBounds(5, 6, 4, 30);
    memo->SetWordWrap(true);
    memo->SetText(u"Ωλ😀 ab-cd\r\n\r\n<&>");
    memo->SetFontName("Löwe Sans");
    memo->SetFontStyle(FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut));
    memo->SetFontColor(MakeTColor(0x00336699));
    memo->SetAlignment(2);
    memo->SetVertAlign(1);
    memo->SetCharacterSpacing(0.125f);
    memo->SetWordSpacing(2.5f);
    memo->SetUseKerning(true);
    memo->SetFontHeight(7.5f);
    return memo;
}

TEST(TextBaseXml, RoundTripKeepsEveryValueAndTheSpansAsSaved)
{
    const std::unique_ptr<TTableText> memo = StyledMemo();
    ASSERT_GT(memo->SpanCount(), 3);
    const std::string saved = SaveShape(*memo);

    TTableText back(true);
    back.Widths[u'a'] = 9;  // other fonts here: reading must not measure again
    LoadShape(back, saved);
    EXPECT_EQ(back.Text(), memo->Text());
    EXPECT_EQ(back.GetFontName(), "Löwe Sans");
    EXPECT_EQ(back.GetFontStyle(), memo->GetFontStyle());
    EXPECT_EQ(back.GetFontColor(), memo->GetFontColor());
    EXPECT_FLOAT_EQ(back.GetFontHeight(), 7.5f);
    EXPECT_EQ(back.Alignment(), 2);
    EXPECT_EQ(back.VertAlign(), 1);
    EXPECT_TRUE(back.WordWrap());
    EXPECT_TRUE(back.AutoSize());
    EXPECT_FLOAT_EQ(back.CharacterSpacing(), 0.125f);
    EXPECT_FLOAT_EQ(back.WordSpacing(), 2.5f);
    EXPECT_TRUE(back.UseKerning());
    ASSERT_EQ(back.SpanCount(), memo->SpanCount());
    for (int i = 0; i < memo->SpanCount(); ++i) {
        const TdtpTextSpan& a = *memo->GetSpan(i);
        const TdtpTextSpan& b = *back.GetSpan(i);
        EXPECT_EQ(b.CharPos, a.CharPos) << i;
        EXPECT_EQ(b.CharCount, a.CharCount) << i;
        EXPECT_EQ(b.Width, a.Width) << i;
        EXPECT_EQ(b.Height, a.Height) << i;
        EXPECT_EQ(b.Left, a.Left) << i << ": placed in the box as before";
        EXPECT_EQ(b.Top, a.Top) << i;
    }
    // Saving the loaded text gives back the same bytes, so nothing is lost or reordered on the
    // way.
    EXPECT_EQ(SaveShape(back), saved);
}

TEST(TextBaseXml, ReaderDefaultsAndDamagedValues)
{
    struct TCase {
        const char* Name;
        const char* Body;
        std::string FontName;
        float FontHeight;
        int Alignment;
        std::vector<std::pair<int, int>> Spans;
    };
    // A missing FontHeight reads as 0. A missing Font element gives "Arial", while a Font without
    // Name gives an empty name.
    const std::vector<TCase> cases = {
        {"no Font element", "<Text>abcd</Text><FontHeight>9</FontHeight>", "Arial", 9, 0, {}},
        {"Font without Name", "<Text>abcd</Text><Font><Bold>True</Bold></Font>", "", 0, 0, {}},
        {"a font height beyond 100 m",
         "<FontHeight>1E9</FontHeight><Font><Name>X</Name></Font>",
         "X",
         0,
         0,
         {}},
        {"a negative font height", "<FontHeight>-4</FontHeight>", "Arial", 0, 0, {}},
        {"a font height that is no number", "<FontHeight>NaN</FontHeight>", "Arial", 0, 0, {}},
        {"an alignment out of range", "<Alignment>7</Alignment>", "Arial", 0, 0, {}},
        {"spans clipped to the text",
         "<Text>abcd</Text><Alignment>1</Alignment><Span><CharPos>3</CharPos><CharCount>9</CharCount></Span>"
         "<Span><CharPos>-5</CharPos><CharCount>2</CharCount></Span><Span><CharPos>99</CharPos><CharCount>1</"
         "CharCount></Span>"
         "<Span/>",
         "Arial",
         0,
         1,
         {{3, 2}, {1, 2}, {5, 0}, {1, 0}}},
        {"no more spans than characters and one",
         "<Text>a</Text><Span/><Span/><Span/><Span/>",
         "Arial",
         0,
         0,
         {{1, 0}, {1, 0}}},
    };
    // Take the text "abcd", 4 characters. (3, 9) is cut to (3, 2), (-5, 2) moves to (1, 2), (99,
    // 1) becomes (5, 0), one past the end, and an empty Span reads (1, 0). For "a", four Span
    // elements leave two, one more than its characters.
    for (const TCase& c : cases) {
        TTableText text;
        LoadShape(text, std::string("<Shape><ClassName>TTableTextForTest</ClassName>") + c.Body + "</Shape>");
        EXPECT_EQ(text.GetFontName(), c.FontName) << c.Name;
        EXPECT_FLOAT_EQ(text.GetFontHeight(), c.FontHeight) << c.Name;
        EXPECT_EQ(text.Alignment(), c.Alignment) << c.Name;
        // None of the bodies has AutoSize, and every case expects it off after loading, although a
        // new text has it on.
        EXPECT_FALSE(text.AutoSize()) << c.Name;
        std::vector<std::pair<int, int>> spans;
        for (int i = 0; i < text.SpanCount(); ++i)
            spans.emplace_back(text.GetSpan(i)->CharPos, text.GetSpan(i)->CharCount);
        EXPECT_EQ(spans, c.Spans) << c.Name;
    }
}

// Runs a shell command and returns all it wrote to standard output. status gets pclose's wait
// status, 0 for a clean exit, and is left as it was if the command could not be started.
std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    status = ::pclose(pipe);
    return output;
}

// Four hex digits per UTF-16 unit, separated by spaces, so the text is compared unit by unit
// rather than through any encoding.
std::string Hex16(const std::u16string& text)
{
    std::string out;
    char buffer[8];
    for (const char16_t c : text) {
        std::snprintf(buffer, sizeof buffer, "%04x", static_cast<unsigned>(c));
        if (!out.empty()) out += ' ';
        out += buffer;
    }
    return out;
}

// What a reader written from the file format alone (Python's ElementTree) sees in a saved text shape.
TEST(TextBaseXml, ElementTreeReadsWhatWasSaved)
{
    int status = -1;
    // A nonzero status means python3 or its ElementTree module is not there. status starts at -1,
    // so a failed start counts as missing too.
    RunCommand("python3 -c 'import xml.etree.ElementTree' 2>/dev/null", status);
    if (status != 0) GTEST_SKIP() << "python3 is missing; scripts/deps.sh installs it";

    const std::unique_ptr<TTableText> memo = StyledMemo();
    // The process id in the name keeps concurrent runs from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("text_shape_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file, std::ios::binary) << SaveShape(*memo);
    const std::string output = RunCommand(
        "python3 '" + std::string(SC_PEERS) + "/text_shape_xml.py' '" + file.string() + "'", status);
    fs::remove(file);
    ASSERT_EQ(status, 0) << output;

    std::ostringstream expected;
    // The script's lines in its order: the color as a decimal number, the styles as 0 or 1, then
    // one line per span with position, count, width and height.
    expected << "Text=" << Hex16(memo->Text()) << "\n"
             << "FontHeight=7.5\nAutoSize=1\nAlignment=2\nWordWrap=1\nVertAlign=1\n"
             << "FontName=Löwe Sans\nFontColor=" << 0x00336699 << "\n"
             << "Bold=0\nItalic=1\nUnderline=0\nStrikeout=1\n"
             << "CharacterSpacing=0.125\nWordSpacing=2.5\nUseKerning=1\n";
    for (int i = 0; i < memo->SpanCount(); ++i) {
        const TdtpTextSpan& s = *memo->GetSpan(i);
        expected << "Span=" << s.CharPos << " " << s.CharCount << " " << FloatToText(s.Width) << " "
                 << FloatToText(s.Height) << "\n";
    }
    // Python prints integral reals with ".0"; the program writes them bare.
    std::string got = output;
    // Erasing ".0" before a space or line end turns "12.0 " into "12 ". The search resumes at the
    // same place after each erase.
    for (size_t at = got.find(".0 "); at != std::string::npos; at = got.find(".0 ", at)) got.erase(at, 2);
    for (size_t at = got.find(".0\n"); at != std::string::npos; at = got.find(".0\n", at)) got.erase(at, 2);
    EXPECT_EQ(got, expected.str());

    // The file without its "Font" element reads as "Arial" there too.
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("Shape");
    memo->SaveToXml(node);
    node.remove_child(xml::FindChild(node, "Font"));
    std::ofstream(file, std::ios::binary) << xml::SaveDocument(document);
    const std::string noFont = RunCommand(
        "python3 '" + std::string(SC_PEERS) + "/text_shape_xml.py' '" + file.string() + "'", status);
    fs::remove(file);
    EXPECT_NE(noFont.find("\nFontName=Arial\n"), std::string::npos) << noFont;
    // The program's own reader must agree with the script on the missing Font element.
    TTableText back(true);
    LoadShape(back, xml::SaveDocument(document));
    EXPECT_EQ(back.GetFontName(), "Arial");
}

}  // namespace
