/*
 * Implements the two string helpers and keeps one shared, immutable instance of them.
 */
#include "editor/frame/StrMan.h"

int TStringManager::FindCharFrom(char ch, std::string_view text, int start) const
{
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > text.size()) return 0;
    // Example: FindCharFrom('b', "abcb", 3) searches from index 2, finds index 3 and returns 4.
    const size_t found = text.find(ch, static_cast<size_t>(start) - 1);
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

int TStringManager::CountCharsInSet(std::string_view text, const TCharSet& set) const
{
    int count = 0;
    // The cast keeps bytes above 127 within the bitset's 0..255 instead of turning them negative.
    for (const char ch : text)
        if (set.test(static_cast<unsigned char>(ch))) ++count;
    return count;
}

const TStringManager& StringManager()
{
    static const TStringManager manager;
    return manager;
}
