/*
 * Reads and writes values as child elements of pugixml nodes, and loads and saves whole documents.
 * Lookups scan only a node's direct children, in order, with SameName. Write* compare against a
 * default and call Add*, which format through the TextValues helpers. Read* find the child, gather
 * its text with NodeText and parse it with the matching helper. LoadDocument refuses too-deep
 * trees before any reader walks them, and SaveDocument serialises into a string.
 */
#include "platform/XmlHelper.h"

#include "platform/Exceptions.h"
#include "platform/TextValues.h"

namespace xml {

bool SameName(const char* a, std::string_view b)
{
    return SameText(a, b);
}

pugi::xml_node FindChild(pugi::xml_node parent, std::string_view name)
{
    // Text and comment nodes are skipped. Of several matching elements the first wins, and an
    // empty node, which tests as false, is returned when none match.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && SameName(child.name(), name)) return child;
    return {};
}

std::vector<pugi::xml_node> FindChildren(pugi::xml_node parent, std::string_view name)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && SameName(child.name(), name)) found.push_back(child);
    return found;
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (SameName(a.name(), name)) return a;
    return {};
}

pugi::xml_node AddString(pugi::xml_node parent, std::string_view name, std::string_view value)
{
    pugi::xml_node child = parent.append_child(std::string(name).c_str());
    // An empty value leaves the element without a text child. NodeText then reads it back as an
    // empty string, not as the reader's default, because the element itself is present.
    if (!value.empty()) child.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
    return child;
}

pugi::xml_node AddInteger(pugi::xml_node parent, std::string_view name, int64_t value)
{
    return AddString(parent, name, IntToText(value));
}

pugi::xml_node AddFloat(pugi::xml_node parent, std::string_view name, double value)
{
    return AddString(parent, name, FloatToText(value));
}

pugi::xml_node AddBool(pugi::xml_node parent, std::string_view name, bool value)
{
    return AddString(parent, name, BoolToText(value));
}

pugi::xml_node AddColor(pugi::xml_node parent, std::string_view name, TColor value)
{
    return AddString(parent, name, ColorToText(value));
}

void WriteString(pugi::xml_node parent, std::string_view name, std::string_view value, std::string_view def)
{
    // A value equal to def is left out, so it round-trips only if the reader names the same
    // default. For doubles, a NaN never equals def and is always written.
    if (value != def) AddString(parent, name, value);
}

void WriteInteger(pugi::xml_node parent, std::string_view name, int64_t value, int64_t def)
{
    if (value != def) AddInteger(parent, name, value);
}

void WriteFloat(pugi::xml_node parent, std::string_view name, double value, double def)
{
    if (value != def) AddFloat(parent, name, value);
}

void WriteBool(pugi::xml_node parent, std::string_view name, bool value, bool def)
{
    if (value != def) AddBool(parent, name, value);
}

void WriteColor(pugi::xml_node parent, std::string_view name, TColor value, TColor def)
{
    if (value != def) AddColor(parent, name, value);
}

std::string NodeText(pugi::xml_node node)
{
    std::string text;
    // Joins all direct text and CDATA children, so text split around a comment or child element
    // comes back whole. Text inside nested elements is not included.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

std::string ReadString(pugi::xml_node parent, std::string_view name, std::string_view def)
{
    const pugi::xml_node child = FindChild(parent, name);
    return child ? NodeText(child) : std::string(def);
}

int ReadInteger(pugi::xml_node parent, std::string_view name, int def)
{
    const pugi::xml_node child = FindChild(parent, name);
    // A missing element yields def without any parsing; a present one hands its text and def to
    // TextToInt.
    return child ? TextToInt(NodeText(child), def) : def;
}

int64_t ReadInt64(pugi::xml_node parent, std::string_view name, int64_t def)
{
    const pugi::xml_node child = FindChild(parent, name);
    return child ? TextToInt64(NodeText(child), def) : def;
}

double ReadFloat(pugi::xml_node parent, std::string_view name, double def)
{
    const pugi::xml_node child = FindChild(parent, name);
    return child ? TextToFloat(NodeText(child), def) : def;
}

bool ReadBool(pugi::xml_node parent, std::string_view name, bool def)
{
    const pugi::xml_node child = FindChild(parent, name);
    return child ? TextToBool(NodeText(child), def) : def;
}

TColor ReadColor(pugi::xml_node parent, std::string_view name, TColor def)
{
    const pugi::xml_node child = FindChild(parent, name);
    return child ? TextToColor(NodeText(child), def) : def;
}

void WriteIndex(pugi::xml_node node, int index)
{
    // Index is an attribute rather than a child element, so only ReadIndex, through FindAttribute,
    // sees it.
    node.append_attribute("Index").set_value(index);
}

int ReadIndex(pugi::xml_node node, int def)
{
    const pugi::xml_attribute a = FindAttribute(node, "Index");
    return a ? TextToInt(a.value(), def) : def;
}

namespace {

// Fails as soon as descending would push depth past maxDepth. The root's children are at depth 0,
// so maxDepth 256 allows 257 levels of nodes, text nodes included.
bool DepthWithin(pugi::xml_node root, int maxDepth)
{
    // Walks the tree without recursion: the check exists because the tree may be too deep to recurse.
    int depth = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.first_child()) {
            if (++depth > maxDepth) return false;
            node = node.first_child();
            continue;
        }
        // Climbs until an ancestor has a next sibling, undoing one depth step per level. Reaching
        // root means every node has been visited.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == root) return true;
        }
        if (node) node = node.next_sibling();
    }
    return true;
}

}  // namespace

void LoadDocument(pugi::xml_document& document, std::span<const uint8_t> bytes, const std::string& errorText)
{
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result || !DepthWithin(document, kMaxDepth)) {
        // Resetting on failure leaves the caller an empty document rather than a partly parsed or
        // too-deep tree.
        document.reset();
        throw EFormatError(errorText);
    }
}

namespace {

// Appends what pugixml writes to a string: a string stream behind it cost more than building the nodes, on a
// save that writes thousands of small pages.
class TStringWriter : public pugi::xml_writer {
public:
    explicit TStringWriter(std::string& text) : FText(text) {}
    // FText is a reference, so the string passed in must outlive the writer. Each chunk pugixml
    // emits is appended in order.
    void write(const void* data, size_t size) override { FText.append(static_cast<const char*>(data), size); }

private:
    std::string& FText;
};

}  // namespace

std::string SaveDocument(const pugi::xml_document& document)
{
    std::string text;
    // A declaration is prepended only when the document does not start with one.
    // format_no_declaration keeps pugixml from adding its own, so two are never written.
    if (document.first_child().type() != pugi::node_declaration)
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    TStringWriter writer(text);
    document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // A reader turns a raw CR (and CR LF) in text into LF, as XML demands, so a CR the text holds is written
    // as a character reference. The writer itself only ever writes LF, so every raw CR here is content.
    if (text.find('\r') == std::string::npos) return text;
    // The copy is built only when a CR was found. For example, a, CR, b becomes a&#13;b.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\r')
            escaped += "&#13;";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace xml
