/*
 * Tests how a text shape splits its text into spans, each a 1-based character position and a
 * count. The tests cover hard breaks, word wrap against the box width, the measured text block,
 * line placement by alignment, auto-size around an anchor, and resizing. Word wrap is checked both
 * against hand-made cases and against ReferenceWrap, a slow prefix-by-prefix rebuild of the rule,
 * on fixed and on random texts. Each test builds its own TTableText outside any document. The
 * expectations assume a character measures 1 unless Widths says otherwise, and that a line is as
 * high as the font, 12 by default.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/shapes/dtpTextShape.h"
#include "tests/engine/shapes/TextBaseTestSupport.h"

namespace {

using TSpanList = std::vector<std::pair<int, int>>;

// Lists the spans in layout order as (CharPos, CharCount); a span that is an empty line has count
// 0.
TSpanList SpansOf(const TdtpTextBaseShape& shape)
{
    TSpanList spans;
    for (int i = 0; i < shape.SpanCount(); ++i)
        spans.emplace_back(shape.GetSpan(i)->CharPos, shape.GetSpan(i)->CharCount);
    return spans;
}

// Lays out text in a box of the given width, the box kept fixed.
TSpanList Layout(TTableText& shape, const std::u16string& text, float boxWidth)
{
    // AutoSize goes off before the bounds are set, so setting the text below cannot resize the box
    // away from boxWidth.
    shape.SetAutoSize(false);
    shape.SetDocBounds(0, 0, boxWidth, 100);
    shape.SetText(text);
    shape.LayoutText();
    return SpansOf(shape);
}

// Word wrap exactly as a reader would follow the rule: shorten the line one wrap point or one character at a
// time, measuring every prefix anew. Slow, and the reference the layout must agree with.
TSpanList ReferenceWrap(TTableText& shape, float boxWidth)
{
    const std::u16string& text = shape.Text();
    TSpanList spans;
    // Positions are 1-based, as in the spans. NextLine yields the length of the hard line at pos
    // and moves pos past that line and its break. It gives a negative length once the text is
    // done.
    int pos = 1;
    int start = pos;
    for (int length = NextLine(text, pos); length >= 0; length = NextLine(text, pos)) {
        std::u16string line = text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
        int lineStart = start;
        // An empty hard line still goes once through this loop and gives a span of count 0, as the
        // case "CR CR gives an empty line" expects.
        do {
            std::u16string rest = line;
            int n = static_cast<int>(rest.size());
            while (n > 1) {
                float width = 0, height = 0;
                shape.MeasureText(lineStart, n, width, height);
                // The test is strictly narrower, so a prefix exactly as wide as the box is cut
                // again. That is why "abcde" in a box of 5 gives (1, 4) and (5, 1).
                if (width < boxWidth) break;
                const int k = FindWrapPoint(rest, n);
                // Cut at the wrap point if FindWrapPoint finds one, otherwise drop the last
                // character. The count never goes below 1, so a character wider than the box, like
                // W of 5 in a box of 3, still gets a span of its own.
                const int m = std::max(k > 0 ? k : n - 1, 1);
                rest.resize(static_cast<size_t>(m));
                n = m;
            }
            spans.emplace_back(lineStart, n);
            size_t consumed = static_cast<size_t>(n);
            // The breaks and spaces after the span belong to no span. For "abc def" in a box of 5,
            // the first span is (1, 3), the space is skipped, and the rest starts at 5.
            while (consumed < line.size() &&
                   (line[consumed] == u'\n' || line[consumed] == u'\r' || line[consumed] == u' '))
                ++consumed;
            line.erase(0, consumed);
            lineStart += static_cast<int>(consumed);
        } while (!line.empty());
        start = pos;
    }
    return spans;
}

struct TBuildCase {
    const char* Name;
    std::u16string Text;
    bool MultiLine;
    bool WordWrap;
    float BoxWidth;
    TSpanList Expected;
};

TEST(TextBaseLayout, BuildSpansBreaksLinesAndWrapsWords)
{
    const std::vector<TBuildCase> cases = {
        {"CR LF ends each line", u"ab\r\ncd\r\n", true, false, 50, {{1, 2}, {5, 2}}},
        {"CR CR gives an empty line", u"ab\r\rcd", true, false, 50, {{1, 2}, {4, 0}, {5, 2}}},
        {"a trailing break adds no line", u"ab\n", true, false, 50, {{1, 2}}},
        {"two trailing breaks add one empty line", u"ab\n\n", true, false, 50, {{1, 2}, {4, 0}}},
        {"LF CR is a break and an empty line", u"a\n\rb", true, false, 50, {{1, 1}, {3, 0}, {4, 1}}},
        {"a single line keeps its breaks", u"ab\r\ncd", false, false, 50, {{1, 6}}},
        {"wrap at a space, the space in no span", u"abc def", true, true, 5, {{1, 3}, {5, 3}}},
        {"a hyphen starts the next line", u"abc-def", true, true, 5, {{1, 3}, {4, 4}}},
        {"a long word breaks between characters",
         u"abcdefgh",
         true,
         true,
         3,
         {{1, 2}, {3, 2}, {5, 2}, {7, 2}}},
        {"a line as wide as the box wraps", u"abcde", true, true, 5, {{1, 4}, {5, 1}}},
        {"a too-wide character stays on its own line", u"aWb", true, true, 3, {{1, 1}, {2, 1}, {3, 1}}},
        {"an empty hard line gives an empty span", u"ab\r\n\r\ncd", true, true, 10, {{1, 2}, {5, 0}, {7, 2}}},
        {"the last of several spaces is the cut", u"ab   cd", true, true, 5, {{1, 4}, {6, 2}}},
        {"a leading hyphen is no wrap point", u"-abcdef", true, true, 3, {{1, 2}, {3, 2}, {5, 2}, {7, 1}}},
        {"trailing spaces after a wrap leave no span", u"abc    ", true, true, 3, {{1, 2}, {3, 2}}},
        {"a fitting line keeps its trailing spaces", u"ab  ", true, true, 10, {{1, 4}}},
        {"empty text, multi-line", u"", true, false, 10, {}},
        {"empty text, multi-line wrapped", u"", true, true, 10, {}},
        {"empty text, single line", u"", false, false, 10, {{1, 0}}},
    };
    for (const TBuildCase& c : cases) {
        TTableText shape(c.MultiLine);
        // W is the only wide character, 5 units, for the case of a character wider than its box.
        shape.Widths[u'W'] = 5;
        shape.SetWordWrap(c.WordWrap);
        EXPECT_EQ(Layout(shape, c.Text, c.BoxWidth), c.Expected) << c.Name;
        // ReferenceWrap always splits at hard breaks and always wraps, so it is a fair reference
        // only where WordWrap is on.
        if (c.WordWrap) {
            EXPECT_EQ(ReferenceWrap(shape, c.BoxWidth), c.Expected) << c.Name << " (reference)";
        }
    }
}

TEST(TextBaseLayout, SpansAreMeasuredAndMakeTheTextBlock)
{
    TTableText memo(true);
    // The spans are "ab", "cdef", an empty line and "g". The empty one has width 0 yet still
    // counts as a line in the height of 48.
    Layout(memo, u"ab\r\ncdef\r\n\r\ng", 50);
    ASSERT_EQ(memo.SpanCount(), 4);
    EXPECT_FLOAT_EQ(memo.GetSpan(1)->Width, 4);
    EXPECT_FLOAT_EQ(memo.GetSpan(2)->Width, 0);
    EXPECT_FLOAT_EQ(memo.GetSpan(1)->Height, 12);
    EXPECT_EQ(memo.TextBlockSize(), (TFloatSize{4, 48}));  // widest span, four line heights

    TTableText empty(true);
    // An empty multi-line text has no spans at all, so its block is 0 by 0, while a single line of
    // "abc" is one span of 3 by 12.
    Layout(empty, u"", 50);
    EXPECT_EQ(empty.TextBlockSize(), (TFloatSize{0, 0}));

    TTableText line;
    Layout(line, u"abc", 50);
    EXPECT_EQ(line.TextBlockSize(), (TFloatSize{3, 12}));
}

// Random texts of narrow, wide, space and hyphen characters and line breaks in random boxes.
TEST(TextBaseLayout, GreedyWrapProperties)
{
    std::mt19937 random(20261214);
    // Letters repeat in the alphabet so they come up more often than W, spaces, hyphens and
    // breaks.
    const std::u16string alphabet = u"aaaabbbW  -\r\n";
    for (int round = 0; round < 400; ++round) {
        std::u16string text;
        const int length = std::uniform_int_distribution<int>(0, 60)(random);
        for (int i = 0; i < length; ++i)
            text += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        // Boxes run from 0.5 to 12 in steps of 0.5. The widths below are multiples of 1/4, which a
        // float holds exactly, so sums of them are exact.
        const float boxWidth = 0.5f * static_cast<float>(std::uniform_int_distribution<int>(1, 24)(random));

        TTableText shape(true);
        shape.Widths = {{u'a', 1}, {u'b', 0.5f}, {u'W', 3.25f}, {u' ', 0.75f}, {u'-', 1.25f}};
        shape.SetWordWrap(true);
        const TSpanList spans = Layout(shape, text, boxWidth);
        SCOPED_TRACE(testing::Message() << "round " << round << ", box " << boxWidth);
        EXPECT_EQ(spans, ReferenceWrap(shape, boxWidth));

        // The spans and the separators between them give back the text: only breaks and spaces are dropped.
        int next = 1;
        for (const auto& [pos, count] : spans) {
            // Spans come in text order and never overlap. Any character skipped between them must
            // be a space, CR or LF, checked 1-based through text[i - 1].
            ASSERT_GE(pos, next);
            for (int i = next; i < pos; ++i)
                EXPECT_NE(std::u16string(u" \r\n").find(text[i - 1]), std::u16string::npos);
            next = pos + count;
        }
        // After the last span, only dropped characters may remain up to the text's end.
        ASSERT_LE(next, length + 1);
        for (int i = next; i <= length; ++i)
            EXPECT_NE(std::u16string(u" \r\n").find(text[i - 1]), std::u16string::npos);

        for (size_t s = 0; s < spans.size(); ++s) {
            const auto [pos, count] = spans[s];
            float width = 0, height = 0;
            shape.MeasureText(pos, count, width, height);
            // A span of one character may be too wide, as W at 3.25 in a box of 0.5, but spans of
            // two or more must be narrower than the box.
            if (count > 1) {
                EXPECT_LT(width, boxWidth) << "span " << s;
            }
            // A span that did not end its hard line could not have taken the next word: the text up to the
            // next wrap point (or the line end) is at least as wide as the box.
            const int end = pos + count;
            // end is the 1-based position just after the span. If it lies past the text's end or
            // on a break, the span closed its hard line and is skipped.
            if (end > length || text[end - 1] == u'\r' || text[end - 1] == u'\n') continue;
            if (s + 1 < spans.size()) {
                // A break among the characters skipped before the next span also means the hard
                // line ended here.
                bool breakBetween = false;
                for (int i = end; i < spans[s + 1].first; ++i)
                    breakBetween = breakBetween || text[i - 1] == u'\r' || text[i - 1] == u'\n';
                if (breakBetween) continue;
            } else {
                bool onlyDropped = true;
                for (int i = end; i <= length; ++i)
                    onlyDropped =
                        onlyDropped && std::u16string(u" \r\n").find(text[i - 1]) != std::u16string::npos;
                if (onlyDropped) continue;
            }
            int stop = end + 1;  // 1-based index of the next wrap point after the span's end
            while (stop <= length && text[stop - 1] != u' ' && text[stop - 1] != u'-' &&
                   text[stop - 1] != u'\r' && text[stop - 1] != u'\n')
                ++stop;
            // Measures from the span's start through the end of the following word, without the
            // wrap point itself. Had this fit, the greedy rule would have kept it on the line.
            shape.MeasureText(pos, stop - pos, width, height);
            EXPECT_GE(width, boxWidth) << "span " << s << " could have taken its next word";
        }
    }
}

struct TAnchorCase {
    int Alignment;
    int VertAlign;
};

// The box grows and shrinks around the point its alignment fixes: left, right or centre, top, bottom or
// middle.
TEST(TextBaseLayout, AutoSizeKeepsTheAlignmentAnchor)
{
    // Alignment 0, 1, 2 anchors left, right, centre, but VertAlign 0, 1, 2 anchors top, middle,
    // bottom, as the two lambdas' tables read.
    for (int alignment = 0; alignment <= 2; ++alignment) {
        for (int vertAlign = 0; vertAlign <= 2; ++vertAlign) {
            SCOPED_TRACE(testing::Message() << "Alignment " << alignment << ", VertAlign " << vertAlign);
            TTableText memo(true);
            memo.SetDocBounds(10, 20, 30, 40);
            memo.SetAlignment(alignment);
            memo.SetVertAlign(vertAlign);
            const auto anchorX = [&] {
                const float x[] = {memo.DocLeft(), memo.DocLeft() + memo.DocWidth(),
                                   memo.DocLeft() + memo.DocWidth() / 2};
                return x[alignment];
            };
            const auto anchorY = [&] {
                const float y[] = {memo.DocTop(), memo.DocTop() + memo.DocHeight() / 2,
                                   memo.DocTop() + memo.DocHeight()};
                return y[vertAlign];
            };
            const float x0 = anchorX(), y0 = anchorY();

            // Auto-size shrinks the 30 by 40 box to fit "ab", 2 by 12, around the anchor. With
            // right alignment, the right edge stays at 40 and the left edge moves to 38.
            memo.SetText(u"ab");
            EXPECT_EQ(memo.DocWidth(), 2);
            EXPECT_EQ(memo.DocHeight(), 12);
            EXPECT_FLOAT_EQ(anchorX(), x0);
            EXPECT_FLOAT_EQ(anchorY(), y0);

            memo.SetText(u"ab\ncdef\ngh");  // grows
            EXPECT_EQ(memo.DocWidth(), 4);
            EXPECT_EQ(memo.DocHeight(), 36);
            EXPECT_FLOAT_EQ(anchorX(), x0);
            EXPECT_FLOAT_EQ(anchorY(), y0);
            // The short lines sit where the alignment puts them inside the box.
            const float left[] = {0, 2, 1};
            EXPECT_FLOAT_EQ(memo.GetSpan(0)->Left, left[alignment]);
            EXPECT_FLOAT_EQ(memo.GetSpan(2)->Top, 24);

            memo.SetText(u"x");  // shrinks
            EXPECT_EQ(memo.DocWidth(), 1);
            EXPECT_EQ(memo.DocHeight(), 12);
            EXPECT_FLOAT_EQ(anchorX(), x0);
            EXPECT_FLOAT_EQ(anchorY(), y0);
        }
    }
}

TEST(TextBaseLayout, AlignSpansWithoutAutoSizePlacesLinesInTheBox)
{
    TTableText memo(true);
    memo.SetAutoSize(false);
    memo.SetDocBounds(0, 0, 10, 40);
    memo.SetText(u"ab\nabcd");
    // Alignment 2 centres and VertAlign 2 puts the lines at the bottom. Both are set after the
    // text, so changing them alone must re-place the spans.
    memo.SetAlignment(2);
    memo.SetVertAlign(2);
    ASSERT_EQ(memo.SpanCount(), 2);
    EXPECT_EQ(memo.DocWidth(), 10);
    // "ab" sits at (10 - 2) / 2 = 4 and "abcd" at (10 - 4) / 2 = 3.
    EXPECT_FLOAT_EQ(memo.GetSpan(0)->Left, 4);
    EXPECT_FLOAT_EQ(memo.GetSpan(1)->Left, 3);
    EXPECT_FLOAT_EQ(memo.GetSpan(0)->Top, 16);  // 40 - 2 lines of 12
    EXPECT_FLOAT_EQ(memo.GetSpan(1)->Top, 28);
}

TEST(TextBaseLayout, ResizingASingleLineScalesTheFont)
{
    TTableText line;
    line.SetFontHeight(10);
    line.SetText(u"abc");
    ASSERT_EQ(line.DocHeight(), 10);

    // Only the height of 20 is taken, as the font height; the width of 6 gives way to the text's
    // own 3.
    line.SetDocBounds(line.DocLeft(), line.DocTop(), 6, 20);
    EXPECT_FLOAT_EQ(line.GetFontHeight(), 20);
    EXPECT_EQ(line.DocHeight(), 20);
    EXPECT_EQ(line.DocWidth(), 3) << "the width follows the text, not the drag";

    line.ResizeTo(5, 0);
    EXPECT_FLOAT_EQ(line.GetFontHeight(), 20);
    EXPECT_EQ(line.DocHeight(), 20);
    EXPECT_EQ(line.DocWidth(), 3);
}

TEST(TextBaseLayout, ResizingAMemoRewrapsIt)
{
    // The second argument turns off font scaling, so a resize rewraps the text instead.
    TTableText memo(true, /*scaleFontOnResize=*/false);
    memo.SetWordWrap(true);
    memo.SetDocBounds(0, 0, 20, 12);
    memo.SetText(u"abc def ghi");
    ASSERT_EQ(memo.SpanCount(), 1);

    // Narrowed to 5, "abc def ghi" wraps into three words of 3. Auto-size then makes the box three
    // lines, 36, high while the font stays 12.
    memo.ResizeTo(5, 12);
    EXPECT_EQ(SpansOf(memo), (TSpanList{{1, 3}, {5, 3}, {9, 3}}));
    EXPECT_EQ(memo.DocWidth(), 5) << "a wrapped memo keeps the width it is given";
    EXPECT_EQ(memo.DocHeight(), 36);
    EXPECT_FLOAT_EQ(memo.GetFontHeight(), 12);

    memo.ResizeTo(20, 0);
    EXPECT_EQ(memo.DocWidth(), 5);
    EXPECT_EQ(memo.SpanCount(), 3);
}

TEST(TextBaseLayout, ANewTextHasTheDocumentedDefaults)
{
    TTableText text;
    EXPECT_EQ(text.GetFontName(), "Arial");
    EXPECT_FLOAT_EQ(text.GetFontHeight(), 12);
    EXPECT_TRUE(text.AutoSize());
    EXPECT_TRUE(text.ScaleFontOnResize());
    EXPECT_FALSE(text.MultiLine());
    EXPECT_EQ(text.Cursor(), -37);
    EXPECT_EQ(text.GetDefaultSize(), (TFloatSize{0, 12}));
    // Font size is in points, and 72 points make one inch, 25.4 mm.
    text.SetFontSize(72);
    EXPECT_FLOAT_EQ(text.GetFontHeight(), 25.4f);
}

}  // namespace
