// The wide-string list and the line splitting shared by the memo texts.

#include "engine/text/kxWidestrings.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Utf8.h"

// pos is 1-based. Returns the length of the line at pos and moves pos past its break, with "\r\n",
// "\r" or "\n" each counting as one break. Returns -1 once pos is past the end, so a trailing
// break adds no empty line. For "a\r\nb": 1 then pos 4, 1 then pos 6, then -1.
int NextLine(const std::u16string& text, int& pos)
{
    const int length = static_cast<int>(text.size());
    if (pos < 1) pos = 1;
    if (pos > length) return -1;
    const int start = pos;
    while (pos <= length && text[pos - 1] != u'\r' && text[pos - 1] != u'\n') ++pos;
    const int count = pos - start;
    // The "\r" is checked first, so "\n\r" counts as two breaks with an empty line between them.
    if (pos <= length && text[pos - 1] == u'\r') ++pos;
    if (pos <= length && text[pos - 1] == u'\n') ++pos;
    return count;
}

std::u16string Copy(const std::u16string& s, int index, int count)
{
    const int length = static_cast<int>(s.size());
    // Index is 1-based; an index out of range or a count of 0 or less gives an empty string, and
    // count is clamped to the end: Copy(u"abc", 2, 5) is "bc".
    if (index < 1 || index > length || count <= 0) return {};
    return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, length - index + 1)));
}

// BeginUpdate and EndUpdate around one change, however it ends.
class TkxWidestringList::TUpdate {
public:
    explicit TUpdate(TkxWidestringList& list) : FList(list) { FList.BeginUpdate(); }
    ~TUpdate() { FList.EndUpdate(); }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

private:
    TkxWidestringList& FList;
};

int TkxWidestringList::Add(const std::u16string& s)
{
    TUpdate update(*this);
    FItems.push_back(s);
    return Count() - 1;
}

void TkxWidestringList::AddStrings(const TkxWidestringList& source)
{
    // Copied first: source may be this list.
    const std::vector<std::u16string> lines = source.FItems;
    for (const std::u16string& line : lines) Add(line);
}

void TkxWidestringList::Assign(const TkxWidestringList& source)
{
    // Self-assignment is a no-op and fires no events.
    if (&source == this) return;
    // The nested updates of Clear and each Add do not fire, so the whole assignment raises one
    // OnChanging and one OnChange.
    TUpdate update(*this);
    Clear();
    AddStrings(source);
}

void TkxWidestringList::Assign(const std::vector<std::string>& source)
{
    TUpdate update(*this);
    Clear();
    for (const std::string& line : source) Add(Utf8ToWide(line));
}

void TkxWidestringList::Clear()
{
    FItems.clear();
}

const std::u16string& TkxWidestringList::Strings(int index) const
{
    if (index < 0 || index >= Count()) throw Exception("List index out of bounds");
    return FItems[static_cast<size_t>(index)];
}

std::u16string TkxWidestringList::Text() const
{
    std::u16string text;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0) text += u"\r\n";
        text += FItems[i];
    }
    return text;
}

void TkxWidestringList::SetText(const std::u16string& s)
{
    TUpdate update(*this);
    Clear();
    int pos = 1;
    // pos skips past each break, so start keeps where the line began; an empty text yields no
    // lines.
    int start = pos;
    for (int count = NextLine(s, pos); count >= 0; count = NextLine(s, pos)) {
        Add(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
        start = pos;
    }
}

void TkxWidestringList::BeginUpdate()
{
    // Only the outermost BeginUpdate fires OnChanging.
    if (FUpdateCount == 0 && OnChanging) OnChanging(this);
    ++FUpdateCount;
}

void TkxWidestringList::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0 && OnChange) OnChange(this);
}
