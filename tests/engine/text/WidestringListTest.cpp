/*
 * Checks TkxWidestringList. SetText splits at CR LF, a lone CR, a lone LF and LF CR, and a final
 * break adds no empty line. Text joins the lines with CR LF and no trailing break. Strings raises
 * Exception on an index outside the list, and an update holds changes back to one OnChanging and
 * one OnChange. Assign and AddStrings copy lines, and Copy takes a 1-based substring clipped to
 * the string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/kxWidestrings.h"
#include "platform/Exceptions.h"

namespace {

struct TSplitCase {
    std::u16string Text;
    std::vector<std::u16string> Lines;
    std::u16string TextBack;
};

TEST(WidestringList, SetTextSplitsAtEveryKindOfLineBreakAndTextJoinsWithCrLf)
{
    // "\r\n" alone gives one empty line whose Text is empty, while "a\n\rb" counts LF followed by
    // CR as two breaks, not one.
    const TSplitCase cases[] = {
        {u"a\r\nb\r\n", {u"a", u"b"}, u"a\r\nb"},
        {u"a\rb\nc", {u"a", u"b", u"c"}, u"a\r\nb\r\nc"},
        {u"a\r\rb", {u"a", u"", u"b"}, u"a\r\n\r\nb"},
        {u"a\n\rb", {u"a", u"", u"b"}, u"a\r\n\r\nb"},
        {u"", {}, u""},
        {u"\r\n", {u""}, u""},
        {u"Ωλ😀\r\n日本語", {u"Ωλ😀", u"日本語"}, u"Ωλ😀\r\n日本語"},
    };
    for (const TSplitCase& c : cases) {
        TkxWidestringList list;
        list.SetText(c.Text);
        ASSERT_EQ(list.Count(), static_cast<int>(c.Lines.size()));
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Strings(i), c.Lines[static_cast<size_t>(i)]);
        EXPECT_EQ(list.Text(), c.TextBack);
    }
}

TEST(WidestringList, ALineOutsideTheListRaises)
{
    TkxWidestringList list;
    list.SetText(u"a\r\nb\r\n");
    try {
        list.Strings(5);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds");
    }
    EXPECT_THROW(list.Strings(-1), Exception);
}

TEST(WidestringList, ChangesInsideAnUpdateNotifyOnceBeforeAndOnceAfter)
{
    TkxWidestringList list;
    std::vector<std::string> events;
    list.OnChanging = [&](TkxWidestringList*) { events.push_back("changing"); };
    list.OnChange = [&](TkxWidestringList* sender) {
        events.push_back("change " + std::to_string(sender->Count()));
    };
    list.SetText(u"x\ny\nz");
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change 3"}));
    events.clear();
    list.BeginUpdate();
    list.Add(u"1");
    list.Add(u"2");
    // Inside the update only the first change fires OnChanging; OnChange waits for EndUpdate, when
    // Count is already 5.
    EXPECT_TRUE(events.size() == 1);
    list.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change 5"}));
    events.clear();
    list.Clear();
    EXPECT_TRUE(events.empty());
}

TEST(WidestringList, AssignCopiesAnotherListOrUtf8Strings)
{
    TkxWidestringList source, target;
    source.SetText(u"α\r\nβ");
    target.SetText(u"old");
    target.Assign(source);
    EXPECT_EQ(target.Text(), u"α\r\nβ");
    target.Assign(std::vector<std::string>{"日本", "x"});
    EXPECT_EQ(target.Text(), u"日本\r\nx");
    // Adding a list to itself appends its two lines once, giving 4.
    target.AddStrings(target);
    EXPECT_EQ(target.Count(), 4);
}

TEST(WidestringList, CopyClipsToTheString)
{
    EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
    EXPECT_EQ(Copy(u"abcdef", 5, 10), u"ef");
    EXPECT_EQ(Copy(u"abcdef", 0, 2), u"");
    EXPECT_EQ(Copy(u"abcdef", 7, 1), u"");
    EXPECT_EQ(Copy(u"abcdef", 3, 0), u"");
}

}  // namespace
