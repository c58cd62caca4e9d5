/*
 * Checks the xml write and read helpers through a save and reload. Writers leave out an element
 * whose value equals the given default, and readers return their own default for a missing
 * element. Element names match without regard to case. Text keeps its line breaks, and numbers are
 * read with a comma decimal or an exponent. A malformed or too deeply nested document raises
 * EFormatError carrying the message passed to LoadDocument.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

namespace {
// Views the string's bytes in place, so the span is valid only while the string lives; each caller
// keeps the string in a named local.
std::span<const uint8_t> AsBytes(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
}  // namespace

TEST(XmlHelper, WriterLeavesOutDefaultsAndReaderSuppliesItsOwn)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Shape");
    xml::WriteFloat(root, "Left", 10.5, 0);
    xml::WriteFloat(root, "Top", 0, 0);  // default: left out
    xml::WriteBool(root, "Visible", false, true);
    xml::WriteBool(root, "Locked", false, false);  // default: left out
    xml::WriteColor(root, "Color", clBlack, clWhite);
    xml::WriteInteger(root, "Count", 3, 3);  // default: left out
    xml::WriteString(root, "Name", "Löwe ✓", "");
    // AddInteger writes even a zero value, so reading it with default 5 still gives 0.
    xml::AddInteger(root, "Always", 0);
    // The third test reads an index from an attribute written as index="4", through ReadIndex.
    xml::WriteIndex(root, 2);

    const std::string text = xml::SaveDocument(doc);
    // rfind with start 0 only matches at position 0, so this tests that the declaration is a
    // prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(text.find("<Top>"), std::string::npos);
    EXPECT_EQ(text.find("<Locked>"), std::string::npos);
    EXPECT_NE(text.find("<Color>$00000000</Color>"), std::string::npos);

    pugi::xml_document back;
    // "bad" is only the message the loader would throw with.
    xml::LoadDocument(back, AsBytes(text), "bad");
    const pugi::xml_node shape = back.document_element();
    EXPECT_DOUBLE_EQ(xml::ReadFloat(shape, "left", -1), 10.5);  // names match without regard to case
    // Top was left out at save, so the reader's default 7 comes back rather than the 0 that was
    // written.
    EXPECT_DOUBLE_EQ(xml::ReadFloat(shape, "Top", 7), 7);
    EXPECT_FALSE(xml::ReadBool(shape, "VISIBLE", true));
    EXPECT_EQ(xml::ReadColor(shape, "Color", clWhite), clBlack);
    EXPECT_EQ(xml::ReadInteger(shape, "Count", 3), 3);
    EXPECT_EQ(xml::ReadString(shape, "Name", ""), "Löwe ✓");
    EXPECT_EQ(xml::ReadInteger(shape, "Always", 5), 0);
    EXPECT_EQ(xml::ReadIndex(shape, -1), 2);
}

TEST(XmlHelper, LineBreaksInTextSurviveASaveAndReload)
{
    // A reader normalises raw CR LF and CR to LF; the text must come back with its CRs all the same.
    const std::string value = "a\r\nb\rc\nd\r";
    pugi::xml_document doc;
    xml::WriteString(doc.append_child("Shape"), "Text", value, "");
    const std::string text = xml::SaveDocument(doc);
    // No raw CR may reach the saved text, because a reader would fold it into LF.
    EXPECT_EQ(text.find('\r'), std::string::npos);

    pugi::xml_document back;
    xml::LoadDocument(back, AsBytes(text), "bad");
    EXPECT_EQ(xml::ReadString(back.document_element(), "Text", ""), value);
}

TEST(XmlHelper, ReadsCommaDecimalsAndFallsBackOnNonsense)
{
    const std::string text =
        "<Page><PageWidth>5,5</PageWidth><Dpi>abc</Dpi><Zoom>1E-5</Zoom><Empty/>"
        "<Shape index=\"4\"/></Page>";
    pugi::xml_document doc;
    xml::LoadDocument(doc, AsBytes(text), "bad");
    const pugi::xml_node page = doc.document_element();
    // The comma is taken as the decimal separator: "5,5" gives 5.5.
    EXPECT_DOUBLE_EQ(xml::ReadFloat(page, "PageWidth", 0), 5.5);
    // "abc" does not parse, so the caller's default 300 is returned.
    EXPECT_EQ(xml::ReadInteger(page, "Dpi", 300), 300);
    EXPECT_DOUBLE_EQ(xml::ReadFloat(page, "Zoom", 1), 1e-5);
    EXPECT_EQ(xml::ReadString(page, "Empty", "x"), "");  // present but empty is not missing
    // FindChild matches "SHAPE" to the Shape element, and ReadIndex takes the index attribute from
    // it.
    EXPECT_EQ(xml::ReadIndex(xml::FindChild(page, "SHAPE"), -1), 4);
}

TEST(XmlHelper, RefusesMalformedAndTooDeepDocuments)
{
    pugi::xml_document doc;
    // <b> is never closed, so parsing fails.
    EXPECT_THROW(xml::LoadDocument(doc, AsBytes("<a><b></a>"), "No index found in archive"), EFormatError);
    std::string deep;
    // Five levels past kMaxDepth, so the depth limit is exceeded and the document is otherwise
    // well formed.
    for (int i = 0; i < xml::kMaxDepth + 5; ++i) deep += "<e>";
    for (int i = 0; i < xml::kMaxDepth + 5; ++i) deep += "</e>";
    try {
        xml::LoadDocument(doc, AsBytes(deep), "Too deep");
        FAIL();
    } catch (const EFormatError& e) {
        // what() returns exactly the message given to LoadDocument.
        EXPECT_STREQ(e.what(), "Too deep");
    }
}
