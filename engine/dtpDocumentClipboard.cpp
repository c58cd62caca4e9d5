// The clipboard text of a selection: XML with root "Selection" and one "shape" element per shape, holding
// the shape's class name and, as its own text, the Base64 of the shape's packed form.

#include <optional>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/Codecs.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

std::string TdtpDocument::GetSelectionXml() const
{
    const std::vector<TdtpShape*> shapes = SelectedShapes();
    if (shapes.empty()) return {};
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Selection");
    for (const TdtpShape* shape : shapes) {
        pugi::xml_node element = root.append_child("shape");
        xml::AddString(element, "ClassName", shape->ClassName());
        element.append_child(pugi::node_pcdata).set_value(Base64Encode(shape->SaveToBinary()).c_str());
    }
    return xml::SaveDocument(document);
}

int TdtpDocument::InsertSelectionXml(const std::string& text)
{
    if (!CurrentPage()) return 0;
    pugi::xml_document document;
    try {
        xml::LoadDocument(document, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "");
    } catch (const Exception&) {
        return 0;  // text that is no XML is no selection
    }
    const pugi::xml_node root = document.document_element();
    if (!root || !xml::SameName(root.name(), "Selection") || !root.first_child()) return 0;

    ClearSelection();
    int added = 0;
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element || !xml::SameName(element.name(), "shape")) continue;
        const std::optional<std::vector<uint8_t>> packed = Base64Decode(xml::NodeText(element));
        if (!packed) throw EFormatError("Packed shape data is corrupted");
        const TShapeClassHolder& holder = FindShapeClass(xml::ReadString(element, "ClassName", ""));
        std::unique_ptr<TdtpShape> created = holder.Create();
        TdtpShape* shape = created.get();
        AddShape(std::move(created));
        try {
            // Streams travel under fresh names where the document already has one of that name.
            shape->LoadFromBinary(*packed);
            shape->Pasted();
        } catch (...) {
            RemoveShape(shape);
            throw;
        }
        shape->SetSelected(true);
        ++added;
    }
    return added;
}
