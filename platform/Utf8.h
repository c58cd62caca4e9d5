#pragma once
// UTF-8 to and from UTF-16 and single code points, for texts that files store as 16-bit units or code-page
// bytes. What is not well-formed (a lone surrogate, a broken byte sequence) becomes U+FFFD.

#include <string>
#include <string_view>

// Appends the code point c (below 0x110000) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view text);
