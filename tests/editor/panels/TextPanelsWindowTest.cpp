// The text controls on the real main window (offscreen), driven by real keys and clicks: each control changes
// its property on the selected texts of its class and on nothing else, in one undo group that one Undo takes
// back byte for byte; the copies agree; filling the panels from a selection never writes.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "../../platform/PeerScript.h"
#include "../EditorFakes.h"
#include "../WindowFixture.h"
#include "../SelectionKeepsDocument.h"
#include "../WindowDriving.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/commands/TextCommands.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpMemoShape.h"
#include "engine/shapes/dtpPolygonText.h"
#include "engine/shapes/dtpTextShape.h"
#include "platform/GlyphOutlines.h"

namespace {

using N = std::string_view;

// The page: four texts and a rectangle selected, a memo and a text left out.
enum TShapeIndex { Plain, Italic, Curved, Wavy, Rect, Memo, Unselected };

// Saves each shape on its own into a separate XML text, in document order, so a test can see
// exactly which shapes changed: any difference in a saved attribute gives a different string. The
// indices match TShapeIndex because SetUp adds the shapes in that enum's order.
std::vector<std::string> ShapeXmls(const TdtpDocument& document)
{
    std::vector<std::string> shapes;
    for (int i = 0; i < document.ShapeCount(); ++i) {
        pugi::xml_document xml;
        // Each shape gets a fresh "Shape" root in its own xml_document, so one shape's text never
        // holds another's.
        document.GetShape(i)->SaveToXml(xml.append_child("Shape"));
        std::ostringstream text;
        xml.save(text);
        shapes.push_back(text.str());
    }
    return shapes;
}

// Public: the table's actions take the fixture as an argument.
class TextPanelsWindowTest : public ::testing::Test {
public:
    // The font configuration is pinned once, before any window of the suite is built, so the font
    // boxes and MatchGlyphFace read the same families; TearDownTestSuite hands an empty path back
    // after the last test.
    static void SetUpTestSuite() { SetGlyphFontConfigFile(SC_FIXTURES "/fonts/fonts.conf"); }
    static void TearDownTestSuite() { SetGlyphFontConfigFile(""); }

    void SetUp() override
    {
        // The seven shapes go in at indices 0 to 6, in the order of TShapeIndex. The first five
        // are selected; Memo and Unselected are not.
        Window = NewMainWindow(Services);
        Add(std::make_unique<TdtpTextShape>(), u"Plain", true);
        Add(std::make_unique<TdtpTextShape>(), u"Italic", true);
        Add(std::make_unique<TdtpCurvedText>(), u"Curved", true);
        Add(std::make_unique<TdtpWavyText>(), u"Wavy", true);
        Add(std::make_unique<TdtpRectangleShape>(), u"", true);
        Add(std::make_unique<TdtpMemoShape>(), u"one\ntwo", false);
        Add(std::make_unique<TdtpTextShape>(), u"Left out", false);
        // Italic starts with the italic bit alone, so the bold cases can check that bold is added
        // beside it and taken away without touching it.
        Text(Italic).SetFontStyle(FontStyleBit(fsItalic));
        // A new polygon text has no paint margin; any outline width gives it at least 0.1 mm, and an undone
        // width keeps that margin. The texts start as an edited text does, so that the page's XML compares.
        for (int i : {Curved, Wavy}) dynamic_cast<TdtpPolygonText&>(Shape(i)).SetOutlineWidth(0);
        // With the history cleared after building the page, each test starts at UndoCount 0; the
        // "no number" and "Enter" edge cases check against that zero.
        Document().ClearUndo();
        // Fills the panels from the starting selection, so every test begins with controls that
        // show the page.
        Sync();
    }
    void TearDown() override { Window.reset(); }

    TdtpDocument& Document() { return Window->FDocument(); }
    TdtpShape& Shape(int index) { return *Document().GetShape(index); }
    TdtpTextBaseShape& Text(int index) { return dynamic_cast<TdtpTextBaseShape&>(Shape(index)); }
    // Select and the table loop call this after each change of selection, so the controls are
    // refilled from the current selection before one of them is driven.
    void Sync() { Window->Controller().FDocumentSelectionChanged(); }

    void Add(std::unique_ptr<TdtpShape> shape, const std::u16string& text, bool selected)
    {
        // The pointer is taken before std::move hands ownership to the document, because the
        // unique_ptr is null afterwards.
        TdtpShape* placed = shape.get();
        GiveEffectStack(*placed);
        Document().AddShape(std::move(shape));
        placed->SetDocBounds(10, 10, 70, 20);
        // Only text shapes take text; for the rectangle the cast gives null and its text argument
        // is dropped.
        if (auto* typed = dynamic_cast<TdtpTextBaseShape*>(placed)) typed->SetText(text);
        placed->SetSelected(selected);
    }

    // Replaces the whole selection: nothing stays selected but the listed indices, and an empty
    // list leaves nothing selected.
    void Select(std::initializer_list<int> shapes)
    {
        Document().ClearSelection();
        for (int i : shapes) Shape(i).SetSelected(true);
        Sync();
    }

    // The leading :: reaches the free helper of the same name, which this member template would
    // otherwise hide.
    template <class T>
    T& Control(N name)
    {
        return ::Control<T>(*Window, name);
    }

    // Forwards the slider, the starting value and the key to the free helper; the key is Right
    // unless given.
    void StepSlider(N name, int from, Qt::Key key = Qt::Key_Right)
    {
        ::StepSlider(Control<QAbstractSlider>(name), from, key);
    }

    // A check box is clicked inside its indicator, a button in its middle.
    void Click(N name)
    {
        auto& button = Control<QAbstractButton>(name);
        const bool check = qobject_cast<QCheckBox*>(&button) != nullptr;
        QTest::mouseClick(&button, Qt::LeftButton, {},
                          check ? QPoint(4, button.height() / 2) : button.rect().center());
    }

    // Types into an edit or editable box, then Enter unless asked not to.
    void Type(N name, const QString& text, bool enter = true)
    {
        // The name may belong to a line edit or to a combo box: qobject_cast gives null for
        // anything but a QLineEdit, and then the combo's own line edit is used.
        QLineEdit* edit = qobject_cast<QLineEdit*>(Find<QObject>(*Window, name));
        if (edit == nullptr) edit = Control<QComboBox>(name).lineEdit();
        // Select-all and Backspace clear the old content with a real key, so the control sees the
        // edit a person would make.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Keys for plain letters; other text arrives whole, as an input method hands it over.
        bool ascii = true;
        // A single code unit of 128 or more sends the whole text through insert: "12.6" is typed
        // key by key, while "Ωλ😀 日本語" arrives at once; the emoji's two UTF-16 halves are both
        // above 127.
        for (QChar c : text) ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
        // The replace rows and the Enter edge case pass false: the first let the button apply the
        // text, the second presses Return itself.
        if (enter) QTest::keyClick(edit, Qt::Key_Return);
    }

    // Picks an entry of a box's list, as the list's click does.
    void Choose(N name, const QString& entry)
    {
        auto& box = Control<QComboBox>(name);
        // findText gives -1 for a missing entry; the ASSERT then returns from this helper only,
        // and the test goes on with the failure recorded.
        const int index = box.findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box.setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal Qt sends for a pick by the
        // user, so it is emitted here by hand.
        emit box.activated(index);
    }

    // Reads a combo box's current text or a line edit's text, whichever the name belongs to.
    QString Shown(N name)
    {
        QObject* object = Find<QObject>(*Window, name);
        if (auto* box = qobject_cast<QComboBox*>(object)) return box->currentText();
        return qobject_cast<QLineEdit*>(object)->text();
    }
    bool Down(N name) { return Control<QAbstractButton>(name).isChecked(); }

    TFakeServices Services;
    std::unique_ptr<TfrmMain> Window;
};

// One row of the control table: Name labels the trace, Act drives one control, and Changes lists
// the shape indices whose XML must differ afterwards; every other shape must stay byte for byte
// the same.
struct TControlCase {
    const char* Name;
    std::function<void(TextPanelsWindowTest&)> Act;
    std::vector<int> Changes;
};

}  // namespace

TEST_F(TextPanelsWindowTest, EachControlChangesItsClassOfTheSelectionInOneUndoGroup)
{
    // These factories turn a control name, and a text where one is needed, into an action, so the
    // table below reads as one row per control.
    const auto slider = [](N name, int from) {
        return [name, from](TextPanelsWindowTest& t) { t.StepSlider(name, from); };
    };
    const auto click = [](N name) { return [name](TextPanelsWindowTest& t) { t.Click(name); }; };
    const auto type = [](N name, const char* text) {
        return [name, text](TextPanelsWindowTest& t) { t.Type(name, QString::fromUtf8(text)); };
    };
    const auto choose = [](N name, const char* entry) {
        return [name, entry](TextPanelsWindowTest& t) { t.Choose(name, QString::fromUtf8(entry)); };
    };
    // Types the caption without Enter, then clicks the button, so that the change comes from the
    // button alone.
    const auto replace = [](N edit, N button, const char* text) {
        return [edit, button, text](TextPanelsWindowTest& t) {
            t.Type(edit, QString::fromUtf8(text), false);
            t.Click(button);
        };
    };
    // Memo and Unselected are never selected and so appear in no list; the rows for flips, opacity
    // and rotation also expect Rect to change.
    const std::vector<int> texts = {Plain, Italic, Curved, Wavy};
    const std::vector<int> polygonTexts = {Curved, Wavy};
    const std::vector<int> all = {Plain, Italic, Curved, Wavy, Rect};
    // The italic row expects Italic to stay equal: it already carries the italic bit, so only the
    // other three texts change.
    const TControlCase cases[] = {
        {"btnBold", click(ctl::btnBold), texts},
        {"tbtnItalicsN", click(ctl::tbtnItalicsN), {Plain, Curved, Wavy}},
        {"tbtnUnderline", click(ctl::tbtnUnderline), texts},
        {"tbtnTextStrikeOut", click(ctl::tbtnTextStrikeOut), texts},
        {"btnRAlign", click(ctl::btnRAlign), texts},
        {"taCenterN", click(ctl::taCenterN), texts},
        {"tbtnTextHorizontalFlip", click(ctl::tbtnTextHorizontalFlip), all},
        {"btnTextVFlip", click(ctl::btnTextVFlip), all},
        {"AdvHomeTextFont11 chosen", choose(ctl::AdvHomeTextFont11, "DejaVu Serif"), texts},
        {"cmbSystemFonts typed", type(ctl::cmbSystemFonts, "DejaVu Sans Mono"), texts},
        {"AdvComboBoxFontSize", type(ctl::AdvComboBoxFontSize, "30"), texts},
        {"cmbFontSize", type(ctl::cmbFontSize, "33"), texts},
        {"XiTrackBar1", slider(ctl::XiTrackBar1, 20), texts},
        {"tbarTextscale", slider(ctl::tbarTextscale, 20), texts},
        {"btnAdvTReplace", replace(ctl::txtAdvTTextCaption, ctl::btnAdvTReplace, "New words"), texts},
        {"btnTextReplace", replace(ctl::txtTextCaption, ctl::btnTextReplace, "Other"), texts},
        {"cbAdvTAutoSize", click(ctl::cbAdvTAutoSize), texts},
        {"CheckBox5", click(ctl::CheckBox5), polygonTexts},
        {"XTBOutlineWidth", slider(ctl::XTBOutlineWidth, 5), polygonTexts},
        {"XTBWavyTextVertA", slider(ctl::XTBWavyTextVertA, 4), {Wavy}},
        {"XTBWavyTextHorW", slider(ctl::XTBWavyTextHorW, 6), {Wavy}},
        {"tbarWavyTextHorS", slider(ctl::tbarWavyTextHorS, 3), {Wavy}},
        {"XTBCircleAngle", slider(ctl::XTBCircleAngle, 90), {Curved}},
        {"tbarTextradius", slider(ctl::tbarTextradius, -90), {Curved}},
        {"XTBCharSpace", slider(ctl::XTBCharSpace, 20), polygonTexts},
        {"tbarCharSpace", slider(ctl::tbarCharSpace, 20), polygonTexts},
        {"tbarTextopacity", slider(ctl::tbarTextopacity, 100), all},
        {"dialTextNormalNewRotate", slider(ctl::dialTextNormalNewRotate, 45), all},
        {"dialTextNormalRotate", slider(ctl::dialTextNormalRotate, 45), all},
    };
    // The rows share one fixture with no SetUp between them, so each row relies on the previous
    // row's Undo having put the page back exactly.
    for (const TControlCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Refills the panels after the previous row's Undo, so that each control starts from the
        // page as it now is.
        Sync();
        const std::string pageBefore = PageXml(Document());
        const std::vector<std::string> before = ShapeXmls(Document());
        const int undoBefore = Document().UndoCount();
        c.Act(*this);
        const std::vector<std::string> after = ShapeXmls(Document());
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < static_cast<int>(after.size()); ++i) {
            // For btnBold, Changes is {0, 1, 2, 3}: shapes 0 to 3 must differ, while shape 4, the
            // rectangle, and shapes 5 and 6 must not.
            const bool expected = std::find(c.Changes.begin(), c.Changes.end(), i) != c.Changes.end();
            EXPECT_EQ(after[i] != before[i], expected) << "shape " << i;
        }
        // The action must record at least one undo step. A single Undo must then bring the count
        // back to where it was, which shows that all of the action's changes went into one group.
        EXPECT_GT(Document().UndoCount(), undoBefore);
        Document().Undo();
        EXPECT_EQ(Document().UndoCount(), undoBefore) << "more than one undo group";
        EXPECT_EQ(PageXml(Document()), pageBefore);
    }
}

TEST_F(TextPanelsWindowTest, EdgeCases)
{
    struct TCase {
        const char* Name;
        std::function<void(TextPanelsWindowTest&)> Check;
    };
    const TCase cases[] = {
        {"bold on two texts and a rectangle, then up",
         [](TextPanelsWindowTest& t) {
             // Only Plain, Italic and Rect are selected here, so the two polygon texts are left
             // out of this case.
             t.Select({Plain, Italic, Rect});
             const std::string rect = ShapeXmls(t.Document())[Rect];
             t.Click(ctl::btnBold);
             EXPECT_EQ(t.Text(Plain).GetFontStyle(), FontStyleBit(fsBold));
             EXPECT_EQ(t.Text(Italic).GetFontStyle(), FontStyleBit(fsBold) | FontStyleBit(fsItalic));
             for (N twin : {ctl::tbtnBold, ctl::tbtnBoldN, ctl::tbtnTextBold, ctl::btnTextBold})
                 EXPECT_TRUE(t.Down(twin)) << twin;
             // tbtnBoldN is one of the twins, so clicking it while bold shows as down takes bold
             // off both texts and leaves Italic with its italic bit.
             t.Click(ctl::tbtnBoldN);
             EXPECT_EQ(t.Text(Plain).GetFontStyle(), 0);
             EXPECT_EQ(t.Text(Italic).GetFontStyle(), FontStyleBit(fsItalic));
             EXPECT_FALSE(t.Down(ctl::btnBold));
             EXPECT_EQ(ShapeXmls(t.Document())[Rect], rect);
         }},
        {"\"0\" gives 1 mm and shows 1",
         [](TextPanelsWindowTest& t) {
             // A size of 0 is raised to 1 mm, and the box and the XiTrackBar1 slider then both
             // show that 1.
             t.Type(ctl::AdvComboBoxFontSize, QStringLiteral("0"));
             EXPECT_FLOAT_EQ(t.Text(Plain).GetFontHeight(), 1);
             EXPECT_EQ(t.Shown(ctl::AdvComboBoxFontSize), QStringLiteral("1"));
             EXPECT_EQ(t.Control<QAbstractSlider>(ctl::XiTrackBar1).value(), 1);
         }},
        {"\"12.6\" gives 13 mm",
         [](TextPanelsWindowTest& t) {
             // The blanks around " 12.6 " are accepted and the value is rounded to 13. All three
             // size boxes and tbarTextscale then show 13.
             t.Type(ctl::AdvComboBoxFontSize111, QStringLiteral(" 12.6 "));
             EXPECT_FLOAT_EQ(t.Text(Curved).GetFontHeight(), 13);
             for (N box : {ctl::AdvComboBoxFontSize, ctl::AdvComboBoxFontSize111, ctl::cmbFontSize})
                 EXPECT_EQ(t.Shown(box), QStringLiteral("13")) << box;
             EXPECT_EQ(t.Control<QAbstractSlider>(ctl::tbarTextscale).value(), 13);
         }},
        {"a size that is no number changes nothing",
         [](TextPanelsWindowTest& t) {
             const std::string before = PageXml(t.Document());
             // Neither "big" nor an empty entry may write to the page or leave an undo step
             // behind.
             t.Type(ctl::AdvComboBoxFontSize, QStringLiteral("big"));
             t.Type(ctl::cmbFontSize, QString());
             EXPECT_EQ(PageXml(t.Document()), before);
             EXPECT_EQ(t.Document().UndoCount(), 0);
         }},
        {"Replace with blanks empties every text",
         [](TextPanelsWindowTest& t) {
             // Three blanks leave each selected text empty, while the unselected text keeps its
             // words.
             t.Type(ctl::txtAdvTTextCaption, QStringLiteral("   "), false);
             t.Click(ctl::btnAdvTReplace);
             for (int i : {Plain, Italic, Curved, Wavy}) EXPECT_TRUE(t.Text(i).Text().empty()) << i;
             EXPECT_EQ(t.Text(Unselected).Text(), u"Left out");
         }},
        {"btnLAlign releases btnCAlign",
         [](TextPanelsWindowTest& t) {
             t.Click(ctl::btnCAlign);
             // Centre gives an alignment of 2 and left gives 0; pressing one alignment button
             // releases the others.
             EXPECT_EQ(t.Text(Plain).Alignment(), 2);
             EXPECT_TRUE(t.Down(ctl::btnCAlign));
             t.Click(ctl::btnLAlign);
             EXPECT_EQ(t.Text(Plain).Alignment(), 0);
             EXPECT_TRUE(t.Down(ctl::btnLAlign));
             EXPECT_FALSE(t.Down(ctl::btnCAlign));
             EXPECT_FALSE(t.Down(ctl::btnRAlign));
         }},
        {"a font name applies on Enter, not per key",
         [](TextPanelsWindowTest& t) {
             // Without Enter nothing is applied: there is no undo step, and the new text still
             // holds "Arial". Return then applies the name, and the other font box shows it as
             // well.
             t.Type(ctl::AdvHomeTextFont, QStringLiteral("Liberation Serif"), false);
             EXPECT_EQ(t.Document().UndoCount(), 0);
             EXPECT_EQ(t.Text(Plain).GetFontName(), "Arial");
             QTest::keyClick(t.Control<QComboBox>(ctl::AdvHomeTextFont).lineEdit(), Qt::Key_Return);
             EXPECT_EQ(t.Text(Plain).GetFontName(), "Liberation Serif");
             EXPECT_EQ(t.Shown(ctl::AdvHomeTextFont11), QStringLiteral("Liberation Serif"));
         }},
        {"the font box shows a name no family has",
         [](TextPanelsWindowTest& t) {
             // The name is set on the memo directly rather than through a panel. All three boxes
             // show it, even though no family in their lists has that name.
             t.Text(Memo).SetFontName("No Such Family Ω");
             t.Select({Memo});
             for (N box : {ctl::AdvHomeTextFont, ctl::AdvHomeTextFont11, ctl::cmbSystemFonts})
                 EXPECT_EQ(t.Shown(box), QStringLiteral("No Such Family Ω")) << box;
         }},
        {"the legacy outline box enables its colour, slider and edit",
         [](TextPanelsWindowTest& t) {
             // With outline off on both polygon texts, the three outline controls start disabled.
             // Ticking chkTextOutline turns on UseOutline, ticks CheckBox5 and enables all three.
             t.Select({Curved, Wavy});
             for (N control : {ctl::cpbTextOutlineColor, ctl::tbarTextOutlineWidth, ctl::txtTextOutlineWidth})
                 EXPECT_FALSE(t.Control<QWidget>(control).isEnabled()) << control;
             t.Click(ctl::chkTextOutline);
             EXPECT_TRUE(dynamic_cast<TdtpPolygonText&>(t.Shape(Wavy)).UseOutline());
             EXPECT_TRUE(t.Down(ctl::CheckBox5));
             for (N control : {ctl::cpbTextOutlineColor, ctl::tbarTextOutlineWidth, ctl::txtTextOutlineWidth})
                 EXPECT_TRUE(t.Control<QWidget>(control).isEnabled()) << control;
         }},
        {"a memo's caption keeps its lines",
         [](TextPanelsWindowTest& t) {
             // The caption edit is filled from the memo; writing it back must keep the line break
             // between "one" and "two".
             t.Select({Memo});
             t.Click(ctl::btnTextReplace);
             EXPECT_EQ(t.Text(Memo).Text(), u"one\ntwo");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh window and page: the assignment in SetUp destroys the
        // window of the case before. TearDown runs only once, after the last case.
        SetUp();
        c.Check(*this);
    }
}

TEST_F(TextPanelsWindowTest, SelectingABoldTextWithAPlainOneChangesNoStyle)
{
    Text(Plain).SetFontStyle(FontStyleBit(fsBold));
    Text(Italic).SetFontStyle(0);
    // The undo history and the modified flag are cleared, so any write made while the panels fill
    // would show up in the checks below.
    Document().ClearUndo();
    Document().SetModified(false);
    Select({Plain, Italic});
    // The mixed selection shows bold as down on all five twins. Plain text stays plain, and
    // nothing is recorded or marked as modified.
    for (N twin : {ctl::btnBold, ctl::tbtnBold, ctl::tbtnBoldN, ctl::tbtnTextBold, ctl::btnTextBold})
        EXPECT_TRUE(Down(twin)) << twin;
    EXPECT_EQ(Text(Italic).GetFontStyle(), 0);
    EXPECT_EQ(Document().UndoCount(), 0);
    EXPECT_FALSE(Document().Modified());
}

TEST_F(TextPanelsWindowTest, UnicodeCaptionSurvivesSaveAndReload)
{
    // Greek, an emoji outside the Basic Multilingual Plane and CJK text together test the whole
    // UTF-16 path; Type inserts this text at once because it is not ASCII.
    const QString words = QStringLiteral("Ωλ😀 日本語");
    Type(ctl::txtTextCaption, words, false);
    Click(ctl::btnTextReplace);
    EXPECT_EQ(Text(Plain).Text(), words.toStdU16String());

    // The process id in the file name keeps runs that happen at the same time apart.
    const auto file =
        std::filesystem::temp_directory_path() / ("sc_text_panels_" + std::to_string(getpid()) + ".mkw");
    Document().SaveToFile(file.string());
    TdtpDocument reloaded;
    reloaded.LoadFromFile(file.string());
    // The reloaded page is shown before any shape is read; GetShape(Plain) then reads index 0, the
    // place where SetUp put that text.
    reloaded.SetCurrentPageIndex(0);
    EXPECT_EQ(dynamic_cast<TdtpTextBaseShape&>(*reloaded.GetShape(Plain)).Text(), words.toStdU16String());

    // The Python peer lists the texts in the archive, one per line; any text before the first tab
    // is cut off. The four selected texts give four copies. In this output the memo's line break
    // appears as a backslash followed by n.
    const auto output = peers::Run("page_texts.py", "{\"archive\": \"" + file.string() + "\"}");
    std::filesystem::remove(file);
    if (!output) GTEST_SKIP() << "python3 could not read the archive";
    std::multiset<std::string> read;
    std::istringstream lines(*output);
    // A line without a tab makes find return npos; npos + 1 wraps to 0, and the whole line is
    // kept.
    for (std::string line; std::getline(lines, line);) read.insert(line.substr(line.find('\t') + 1));
    EXPECT_EQ(read.count(words.toStdString()), 4u) << *output;
    EXPECT_EQ(read.count("one\\ntwo"), 1u) << *output;
}

TEST_F(TextPanelsWindowTest, FontBoxesOfferExactlyTheScalableFamiliesOfFontconfig)
{
    // The window was built under the pinned configuration; fc-list reads the same file.
    const std::string command =
        "FONTCONFIG_FILE='" SC_FIXTURES "/fonts/fonts.conf' fc-list ':scalable=True' family 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, n);
    // A non-zero exit status from fc-list, whether it is missing or fails, skips the test instead
    // of failing it.
    if (::pclose(pipe) != 0) GTEST_SKIP() << "fc-list is not installed";
    // Each line names the family names of one face, separated by commas.
    std::set<std::string> expected;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::string name;
        // The loop runs up to and including line.size(), so the last name on a line is also
        // flushed. For "A\,B,C" the backslash keeps the comma inside the name, which gives the two
        // names "A,B" and "C".
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] == '\\' && i + 1 < line.size()) {
                name += line[++i];
            } else if (i == line.size() || line[i] == ',') {
                if (!name.empty()) expected.insert(name);
                name.clear();
            } else {
                name += line[i];
            }
        }
    }
    // An empty listing would let boxes with no entries pass the check for equal sets.
    ASSERT_FALSE(expected.empty());
    for (N box : {ctl::AdvHomeTextFont, ctl::AdvHomeTextFont11, ctl::cmbSystemFonts}) {
        auto& combo = Control<QComboBox>(box);
        std::set<std::string> offered;
        for (int i = 0; i < combo.count(); ++i) offered.insert(combo.itemText(i).toStdString());
        EXPECT_EQ(offered, expected) << box;
        // The set removes repeats, so if the count differs from the set's size, some name is
        // listed twice.
        EXPECT_EQ(offered.size(), static_cast<size_t>(combo.count())) << box << " offers a name twice";
    }
    // Every name offered is outlined by a face of that family.
    for (const std::string& family : expected) {
        // Each family that fontconfig lists must also be found by the glyph matcher, so no offered
        // name is left without outlines.
        const auto match = MatchGlyphFace(family, false, false);
        EXPECT_TRUE(match.has_value()) << family;
    }
}

TEST_F(TextPanelsWindowTest, SelectingEachKindLeavesTheDocumentAsItWas)
{
    // Runs the same check as the plain window test, but on this page of seven shapes with its
    // selection.
    ExpectSelectingEachKindKeepsDocument(Document());
}
