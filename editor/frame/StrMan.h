#pragma once
// Small string helpers the key filters and the effect edits share.

#include <bitset>
#include <string_view>

// A set of 8-bit characters.
using TCharSet = std::bitset<256>;

class TStringManager {
public:
    // The 1-based position of the first ch in text at or after start (a start below 1 counts as 1); 0 when
    // there is none or start lies beyond the text.
    int FindCharFrom(char ch, std::string_view text, int start) const;
    // How many characters of text belong to set.
    int CountCharsInSet(std::string_view text, const TCharSet& set) const;
};

// The one instance, made when first used and gone at the end of the program.
const TStringManager& StringManager();
