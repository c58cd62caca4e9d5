#pragma once
// A list of wide (UTF-16) strings with change notification: the lines of a memo. Changes made between
// BeginUpdate and EndUpdate fire OnChanging once before the first and OnChange once after the last.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A memo's wide text goes to UTF-8 and back (undo records, files) through WideToUtf8 and Utf8ToWide.
#include "platform/Utf8.h"

// The length of the line starting at pos (1-based) and pos moved past its line break: one CR, then one LF,
// are taken as that break. -1 once pos is past the end, so a text ending in a break has no empty last line.
int NextLine(const std::u16string& text, int& pos);

// The count characters of s from the 1-based index, clipped to the end of s; empty when index is outside
// 1 .. Length(s) or nothing remains.
std::u16string Copy(const std::u16string& s, int index, int count);

class TkxWidestringList {
public:
    using TNotifyEvent = std::function<void(TkxWidestringList* sender)>;

    TkxWidestringList() = default;
    virtual ~TkxWidestringList() = default;

    // Appends a line and returns its index.
    virtual int Add(const std::u16string& s);
    virtual void AddStrings(const TkxWidestringList& source);
    // The lines of source instead of these.
    virtual void Assign(const TkxWidestringList& source);
    // The lines of a list of UTF-8 strings instead of these.
    void Assign(const std::vector<std::string>& source);
    // Removes every line; no change events.
    virtual void Clear();

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises "List index out of bounds" for an index outside 0 .. Count - 1.
    const std::u16string& Strings(int index) const;

    // The lines joined with CR LF, without a break after the last one.
    std::u16string Text() const;
    // Splits s into lines at CR, LF or CR LF; a final line break adds no empty line.
    void SetText(const std::u16string& s);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

private:
    class TUpdate;

    std::vector<std::u16string> FItems;
    int FUpdateCount = 0;
};
