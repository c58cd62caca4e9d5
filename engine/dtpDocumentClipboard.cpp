// The clipboard text of a selection: XML with root "Selection" and one "shape" element per shape, holding
// the shape's class name and, as its own text, the Base64 of the shape's packed form.

#include <algorithm>
#include <exception>
#include <optional>

#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpBitmapShape.h"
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
    if (text.size() > kMaxPasteBytes) throw Exception(kPasteTooLargeText);
    pugi::xml_document document;
    try {
        xml::LoadDocument(document, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, "");
    } catch (const Exception&) {
        return 0;  // text that is no XML is no selection
    }
    const pugi::xml_node root = document.document_element();
    if (!root || !xml::SameName(root.name(), "Selection") || !root.first_child()) return 0;

    int shapes = 0;
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling())
        if (element.type() == pugi::node_element && xml::SameName(element.name(), "shape") &&
            ++shapes > kMaxPastedShapes)
            throw Exception(kPasteTooLargeText);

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

namespace {

// A picture frame holding the file's picture; raises when the file holds none.
std::unique_ptr<TdtpSnapBitmap> LoadDroppedPicture(const std::string& fileName)
{
    const std::string failure = "No picture could be read from " + fileName;
    auto picture = std::make_unique<TdtpSnapBitmap>();
    try {
        picture->Image().LoadFromFile(fileName);
    } catch (const Exception&) {
        throw Exception(failure);
    }
    const TLockedResource<TBitmap32> bitmap = picture->Image().Bitmap();
    if (!bitmap || bitmap->Empty()) throw Exception(failure);
    return picture;
}

}  // namespace

TdtpShape* TdtpDocument::DropImageFile(const std::string& fileName, TPoint clientPoint,
                                       const std::vector<const TdtpShape*>& passOver)
{
    TdtpPage* page = CurrentPage();
    if (!page) return nullptr;
    // Read before anything changes, so that a file holding no picture leaves the page as it was.
    std::unique_ptr<TdtpSnapBitmap> picture = LoadDroppedPicture(fileName);
    uint8_t kind = 0;
    TdtpShape* hit = nullptr;
    HitTest(clientPoint, kind, hit);
    const bool passed = std::find(passOver.begin(), passOver.end(), hit) != passOver.end();
    if (auto* target = dynamic_cast<TdtpBitmapShape*>(hit); target && target->Parent() == page && !passed) {
        // Taken off the page and put back around the new picture, the shape leaves a removal holding its old
        // picture and an addition: one Undo brings the old picture back, one Redo the new one.
        const int index = page->IndexOfShape(target);
        BeginUndo();
        std::unique_ptr<TdtpShape> taken = ExtractShape(target);
        std::exception_ptr failure;
        try {
            target->Image().LoadFromFile(fileName);
        } catch (...) {
            failure = std::current_exception();
        }
        // Back on the page whatever happened: a failed read must not lose the shape.
        InsertShape(index, std::move(taken));
        EndUndo();
        if (failure) std::rethrow_exception(failure);
        return nullptr;
    }
    const TFloatPoint at =
        ClientToDoc({static_cast<float>(clientPoint.X), static_cast<float>(clientPoint.Y)});
    TdtpSnapBitmap* added = picture.get();
    added->SetDocLeft(at.X - page->DocLeft());
    added->SetDocTop(at.Y - page->DocTop());
    AddShape(std::move(picture));
    return added;
}
