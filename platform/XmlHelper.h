#pragma once
// The small layer every XML writer and reader of the program goes through, over pugixml.
//  - Element names match without regard to case; readers ignore elements they do not know.
//  - Each value is a child element holding text. A writer names a default and leaves the element out when the
//    value equals it; a reader names its own default for a missing element. Add* always writes.
//  - Documents are UTF-8.

#include <cstdint>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Colors.h"

namespace xml {

// The deepest element nesting a document from outside may have; deeper documents are refused on loading so
// that recursive readers stay bounded.
constexpr int kMaxDepth = 256;

pugi::xml_node FindChild(pugi::xml_node parent, std::string_view name);
std::vector<pugi::xml_node> FindChildren(pugi::xml_node parent, std::string_view name);
pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name);
bool SameName(const char* a, std::string_view b);

pugi::xml_node AddString(pugi::xml_node parent, std::string_view name, std::string_view value);
pugi::xml_node AddInteger(pugi::xml_node parent, std::string_view name, int64_t value);
pugi::xml_node AddFloat(pugi::xml_node parent, std::string_view name, double value);
pugi::xml_node AddBool(pugi::xml_node parent, std::string_view name, bool value);
pugi::xml_node AddColor(pugi::xml_node parent, std::string_view name, TColor value);

void WriteString(pugi::xml_node parent, std::string_view name, std::string_view value, std::string_view def);
void WriteInteger(pugi::xml_node parent, std::string_view name, int64_t value, int64_t def);
void WriteFloat(pugi::xml_node parent, std::string_view name, double value, double def);
void WriteBool(pugi::xml_node parent, std::string_view name, bool value, bool def);
void WriteColor(pugi::xml_node parent, std::string_view name, TColor value, TColor def);

std::string ReadString(pugi::xml_node parent, std::string_view name, std::string_view def);
int ReadInteger(pugi::xml_node parent, std::string_view name, int def);
int64_t ReadInt64(pugi::xml_node parent, std::string_view name, int64_t def);
double ReadFloat(pugi::xml_node parent, std::string_view name, double def);
bool ReadBool(pugi::xml_node parent, std::string_view name, bool def);
TColor ReadColor(pugi::xml_node parent, std::string_view name, TColor def);

// The "Index" attribute that numbers child shapes, effects and masks.
void WriteIndex(pugi::xml_node node, int index);
int ReadIndex(pugi::xml_node node, int def);

// The element's own text (empty for an element without text).
std::string NodeText(pugi::xml_node node);

// Raises EFormatError with errorText when the bytes are no well-formed XML or nest deeper than kMaxDepth.
void LoadDocument(pugi::xml_document& document, std::span<const uint8_t> bytes, const std::string& errorText);
// UTF-8 with an XML declaration, indented by two blanks.
std::string SaveDocument(const pugi::xml_document& document);

}  // namespace xml
