// The XML element of a shape and the packed binary form built on it.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "engine/dtpDocument.h"
#include "engine/dtpShape.h"
#include "engine/resources/kxStorage.h"
#include "platform/BinaryIO.h"
#include "platform/Exceptions.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

// Lengths beyond 100 m come only from damaged or hostile files; they would make render caches explode.
constexpr double kMaxLength = 100000.0;
// Message given to the binary reader and to the XML loader, reported when packed data fails one of
// their checks.
constexpr char kPackedDataError[] = "Packed shape data is corrupted";
// The packed form is built in memory; a blob that claims more is refused before anything is allocated.
constexpr uint32_t kMaxPackedStreams = 100000;
// Archive names the program makes are "TMP", seven digits and a short extension.
constexpr size_t kMaxStreamName = 255;
// An extension longer than this many characters after the dot is not kept when a stream gets a
// fresh name.
constexpr size_t kMaxTempExtension = 16;

// A value that is not finite or lies beyond kMaxLength either way yields the default: "1e9" read
// with default 0 gives 0, and so does a non-finite value.
float ReadLength(pugi::xml_node node, std::string_view name, float def)
{
    const double v = xml::ReadFloat(node, name, def);
    return std::isfinite(v) && std::fabs(v) <= kMaxLength ? static_cast<float>(v) : def;
}

// Writes "$" and the two hex digits of the low eight bits of alpha, high digit first: 200 gives
// "$C8", 255 gives "$FF".
std::string MasterAlphaText(int alpha)
{
    static const char digits[] = "0123456789ABCDEF";
    return {'$', digits[(alpha >> 4) & 15], digits[alpha & 15]};
}

}  // namespace

void TdtpShape::SaveToXml(pugi::xml_node node) const
{
    xml::AddString(node, "ClassName", ClassName());
    xml::WriteBool(node, "AllowResize", FAllowResize, true);
    xml::WriteBool(node, "AllowMove", FAllowMove, true);
    xml::WriteBool(node, "AllowRotate", FAllowRotate, true);
    xml::WriteBool(node, "AllowSelect", FAllowSelect, true);
    xml::WriteBool(node, "AllowDelete", FAllowDelete, true);
    xml::WriteBool(node, "AllowEdit", FAllowEdit, true);
    // The Anchors element is always appended; each of its nine flags mirrors one of the low nine
    // bits of FAnchors, named by AnchorNames.
    pugi::xml_node anchors = node.append_child("Anchors");
    for (int bit = 0; bit < 9; ++bit)
        xml::WriteBool(anchors, AnchorNames[bit], (FAnchors & (1u << bit)) != 0, false);
    xml::WriteFloat(node, "AspectRatio", FAspectRatio, 0);
    xml::WriteFloat(node, "CurbLeft", FCurbLeft, 0);
    xml::WriteFloat(node, "CurbTop", FCurbTop, 0);
    xml::WriteFloat(node, "CurbRight", FCurbRight, 0);
    xml::WriteFloat(node, "CurbBottom", FCurbBottom, 0);
    xml::WriteFloat(node, "ConstraintMinHeight", FConstraints.MinHeight, 0);
    xml::WriteFloat(node, "ConstraintMinWidth", FConstraints.MinWidth, 0);
    xml::WriteFloat(node, "ConstraintMaxHeight", FConstraints.MaxHeight, 0);
    xml::WriteFloat(node, "ConstraintMaxWidth", FConstraints.MaxWidth, 0);
    xml::WriteFloat(node, "DocAngle", FDocAngle, 0);
    xml::WriteFloat(node, "DocLeft", FDocLeft, 0);
    xml::WriteFloat(node, "DocTop", FDocTop, 0);
    xml::WriteFloat(node, "DocHeight", FDocHeight, 0);
    xml::WriteFloat(node, "DocWidth", FDocWidth, 0);
    xml::WriteBool(node, "Flipped", FFlipped, false);
    xml::WriteBool(node, "Grouped", FGrouped, false);
    xml::WriteBool(node, "Mirrored", FMirrored, false);
    xml::WriteString(node, "Name", FName, "");
    xml::WriteBool(node, "PreserveAspect", FPreserveAspect, false);
    xml::WriteInteger(node, "Tag", FTag, 0);
    xml::WriteBool(node, "Visible", FVisible, true);
    // Always written: files of older versions read a missing opacity as transparent.
    xml::AddString(node, "MasterAlpha", MasterAlphaText(FMasterAlpha));
    // Children are written in order, each into its own "Shape" element numbered from 1.
    // ReadChildElements reads them back in the same order and matches them to children by
    // position.
    for (size_t i = 0; i < FChildren.size(); ++i) {
        pugi::xml_node child = node.append_child("Shape");
        xml::WriteIndex(child, static_cast<int>(i) + 1);
        FChildren[i]->SaveToXml(child);
    }
    // The document's hook takes a non-const shape, hence the cast; it may add its own data to the
    // element.
    if (FDocument) FDocument->DoShapeSaveAdditionalInfo(const_cast<TdtpShape*>(this), node);
}

// The shape is cleared before the node is checked, so a null node leaves it empty and throws. Its
// own fields are read first, then its children, then the document's own data.
void TdtpShape::LoadFromXml(pugi::xml_node node)
{
    Clear();
    if (!node) throw Exception("XML Node is not assigned");
    ReadShapeElements(node);
    ReadChildElements(node);
    if (FDocument) FDocument->DoShapeLoadAdditionalInfo(this, node);
}

// Every length goes through ReadLength. DocAngle is read unchecked and handed to StoreDocAngle.
void TdtpShape::ReadShapeElements(pugi::xml_node node)
{
    FAllowResize = xml::ReadBool(node, "AllowResize", true);
    FAllowRotate = xml::ReadBool(node, "AllowRotate", true);
    FAllowSelect = xml::ReadBool(node, "AllowSelect", true);
    FAllowDelete = xml::ReadBool(node, "AllowDelete", true);
    FAllowEdit = xml::ReadBool(node, "AllowEdit", true);
    FAllowMove = xml::ReadBool(node, "AllowMove", true);
    FAspectRatio = ReadLength(node, "AspectRatio", 0);
    FCurbLeft = ReadLength(node, "CurbLeft", 0);
    FCurbTop = ReadLength(node, "CurbTop", 0);
    FCurbRight = ReadLength(node, "CurbRight", 0);
    FCurbBottom = ReadLength(node, "CurbBottom", 0);
    // Anchors are replaced only when the element exists; otherwise FAnchors keeps the value it
    // had.
    if (const pugi::xml_node anchors = xml::FindChild(node, "Anchors")) {
        FAnchors = 0;
        for (int bit = 0; bit < 9; ++bit)
            if (xml::ReadBool(anchors, AnchorNames[bit], false))
                FAnchors |= static_cast<TdtpAnchors>(1u << bit);
    }
    FConstraints.MinHeight = ReadLength(node, "ConstraintMinHeight", 0);
    FConstraints.MinWidth = ReadLength(node, "ConstraintMinWidth", 0);
    FConstraints.MaxHeight = ReadLength(node, "ConstraintMaxHeight", 0);
    FConstraints.MaxWidth = ReadLength(node, "ConstraintMaxWidth", 0);
    StoreDocAngle(static_cast<float>(xml::ReadFloat(node, "DocAngle", 0)));
    FDocLeft = ReadLength(node, "DocLeft", 0);
    FDocTop = ReadLength(node, "DocTop", 0);
    FDocHeight = ReadLength(node, "DocHeight", 0);
    // FLoadHeight keeps the height as it was read.
    FLoadHeight = FDocHeight;
    FDocWidth = ReadLength(node, "DocWidth", 0);
    FFlipped = xml::ReadBool(node, "Flipped", false);
    FMirrored = xml::ReadBool(node, "Mirrored", false);
    FName = xml::ReadString(node, "Name", "");
    FGrouped = xml::ReadBool(node, "Grouped", false);
    FPreserveAspect = xml::ReadBool(node, "PreserveAspect", false);
    FTag = xml::ReadInteger(node, "Tag", 0);
    FVisible = xml::ReadBool(node, "Visible", true);
    // A missing opacity reads as 255, fully opaque; any other value is clamped to 0..255.
    FMasterAlpha = std::clamp(xml::ReadInteger(node, "MasterAlpha", 255), 0, 255);
    // Expires this shape's cache and those above it, recomputes the margins from the curbs just
    // read, and repaints.
    InvalidateRender();
}

// The i-th "Shape" element loads into the child already at index i if there is one. Otherwise a
// child of the class named by the element is created, appended and loaded.
void TdtpShape::ReadChildElements(pugi::xml_node node)
{
    int i = 0;
    for (const pugi::xml_node element : xml::FindChildren(node, "Shape")) {
        TdtpShape* child = GetShape(i);
        const bool created = child == nullptr;
        try {
            if (created) {
                const TShapeClassHolder& holder = FindShapeClass(xml::ReadString(element, "ClassName", ""));
                AddShape(holder.Create());
                child = GetShape(ShapeCount() - 1);
            }
            child->LoadFromXml(element);
            child->Loaded();
        } catch (const std::exception& e) {
            // A failing child is reported through DoLoadError, and loading goes on with the next
            // element instead of failing the whole shape.
            DoLoadError(e.what());
            // Only a child made for this element goes; a kept child (a placeholder's frame) stays in place.
            if (created && child) DeleteShape(IndexOfShape(child));
        }
        ++i;
    }
}

// The class is chosen by the element's ClassName, and the new shape reads everything else from the
// element.
std::unique_ptr<TdtpShape> TdtpShape::CreateFromXml(pugi::xml_node node)
{
    std::unique_ptr<TdtpShape> shape = FindShapeClass(xml::ReadString(node, "ClassName", "")).Create();
    shape->LoadFromXml(node);
    return shape;
}

// The copy is a round trip through XML. The resource storage is switched to
// kResourceStorageEmbedded for the save and put back afterwards, whether or not the save throws.
std::unique_ptr<TdtpShape> TdtpShape::Clone() const
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("shape");
    auto* self = const_cast<TdtpShape*>(this);
    const int storage = GetResourceStorage();
    self->SetResourceStorage(kResourceStorageEmbedded);
    try {
        SaveToXml(root);
    } catch (...) {
        self->SetResourceStorage(storage);
        throw;
    }
    self->SetResourceStorage(storage);
    std::unique_ptr<TdtpShape> clone = FindShapeClass(ClassName()).Create();
    clone->LoadFromXml(root);
    return clone;
}

// Copies through the packed binary form, so archive streams travel along with the XML.
// AssignChildren then copies the event handlers, which neither form carries.
void TdtpShape::Assign(const TdtpShape& source)
{
    Clear();
    LoadFromBinary(source.SaveToBinary());
    AssignChildren(source);
}

// Recurses only into children at the same index whose class names match; children of another class
// keep their handlers.
void TdtpShape::AssignChildren(const TdtpShape& source)
{
    for (int i = 0; i < ShapeCount(); ++i) {
        const TdtpShape* other = source.GetShape(i);
        if (other && std::string_view(other->ClassName()) == GetShape(i)->ClassName())
            GetShape(i)->AssignChildren(*other);
    }
    OnChange = source.OnChange;
    OnDblClick = source.OnDblClick;
    OnBoundsChanged = source.OnBoundsChanged;
}

// Layout, every count and length an int32: the stream count, then for each stream its name length,
// name bytes, data length and data, and last the XML length and text. Streams are packed only when
// the document has an archive.
std::vector<uint8_t> TdtpShape::SaveToBinary() const
{
    std::vector<uint8_t> data;
    TBinaryWriter writer(data);
    std::vector<std::string> names;
    if (FDocument && FDocument->Archive()) CollectArchiveNames(names);
    writer.WriteI32(static_cast<int32_t>(names.size()));
    for (const auto& name : names) {
        std::vector<uint8_t> bytes;
        FDocument->ReadArchiveStream(name, bytes);
        writer.WriteI32(static_cast<int32_t>(name.size()));
        writer.WriteBytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
        writer.WriteI32(static_cast<int32_t>(bytes.size()));
        writer.WriteBytes(bytes);
    }
    pugi::xml_document document;
    SaveToXml(document.append_child("shape"));
    const std::string text = xml::SaveDocument(document);
    writer.WriteI32(static_cast<int32_t>(text.size()));
    writer.WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return data;
}

namespace {

// Bytes views the input given to LoadFromBinary and is used only while that input lives.
struct TPackedStream {
    std::string Name;
    std::span<const uint8_t> Bytes;
};

// Archive names compare without regard to case.
std::string FoldedName(std::string_view name)
{
    // Folds only ASCII capitals; any other byte is left as it is.
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The extension a fresh name keeps: a short run of letters and digits after the last ".".
std::string TempNameExtension(const std::string& name)
{
    // Returns the extension with its dot, or an empty string. For "TMP0000001.png" it gives
    // ".png", while "TMP0000001.tar-gz" gives nothing, since "-" is not a letter or digit. A dot
    // before index 3, or more than kMaxTempExtension characters after it, also gives nothing.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < 3 || name.size() - dot > kMaxTempExtension + 1) return {};
    for (size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return {};
    return name.substr(dot);
}

// Points every "ArchiveName" element of the tree at the stream's new name.
void RenameArchiveReferences(pugi::xml_node root, const std::map<std::string, std::string>& renamed)
{
    // Visits every node of the tree. An ArchiveName element whose trimmed, case-folded text is a
    // key of the map gets that key's new name as its only text.
    struct TWalker : pugi::xml_tree_walker {
        const std::map<std::string, std::string>& Renamed;
        explicit TWalker(const std::map<std::string, std::string>& r) : Renamed(r) {}
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() != pugi::node_element || !xml::SameName(node.name(), "ArchiveName")) return true;
            const auto found = Renamed.find(FoldedName(TrimBlanks(xml::NodeText(node))));
            if (found == Renamed.end()) return true;
            while (node.first_child()) node.remove_child(node.first_child());
            node.append_child(pugi::node_pcdata).set_value(found->second.c_str());
            return true;
        }
    } walker(renamed);
    root.traverse(walker);
}

}  // namespace

// Empty data changes nothing, not even a Clear. Anything else is checked as it is read, and a
// check that fails stops the load before LoadFromXml runs.
void TdtpShape::LoadFromBinary(std::span<const uint8_t> data, bool keepArchiveNames)
{
    if (data.empty()) return;
    TBinaryReader reader(data, kPackedDataError);
    const auto readLength = [&] {
        const int32_t length = reader.ReadI32();
        // Each length must fit in the bytes still left, so a length longer than the blob fails
        // here instead of reading past it.
        reader.Require(length >= 0 && static_cast<size_t>(length) <= reader.Remaining());
        return static_cast<size_t>(length);
    };
    const int32_t count = reader.ReadI32();
    // A negative count, or one above kMaxPackedStreams, is refused before any stream is read.
    reader.Require(count >= 0 && static_cast<uint32_t>(count) <= kMaxPackedStreams);
    std::vector<TPackedStream> streams;
    for (int32_t i = 0; i < count; ++i) {
        const size_t nameLength = readLength();
        reader.Require(nameLength <= kMaxStreamName);
        const auto nameBytes = reader.ReadBytes(nameLength);
        const auto bytes = reader.ReadBytes(readLength());
        streams.push_back({std::string(nameBytes.begin(), nameBytes.end()), bytes});
    }
    const auto text = reader.ReadBytes(readLength());
    pugi::xml_document document;
    xml::LoadDocument(document, text, kPackedDataError);

    // Only resource streams travel with a shape: a name such as "Index.xml" would overwrite the document's
    // own streams. Outside data never replaces a stream of this document either: a name already taken
    // gets a fresh one, and the shape's XML follows. Undo records bring back streams under their own
    // names.
    TkxStorage* archive = FDocument ? FDocument->Archive() : nullptr;
    // Without an archive the packed streams are dropped, and the XML is loaded with its references
    // as they are.
    if (archive) {
        std::map<std::string, std::string> renamed;
        for (const auto& stream : streams) {
            // Empty streams are skipped, and so are names IsTempName rejects.
            if (stream.Bytes.empty() || !TkxStorage::IsTempName(stream.Name)) continue;
            std::string name = stream.Name;
            if (!keepArchiveNames) {
                const std::string folded = FoldedName(name);
                // Names that differ only in case count as one entry, and the first wins.
                if (renamed.count(folded)) continue;  // a repeated entry adds nothing
                // A taken name is swapped for a new temp name with the same extension, when
                // TempNameExtension can keep it.
                if (archive->StreamExists(name)) name = archive->NewTempName(TempNameExtension(name));
                // Kept names are mapped too, so every reference is rewritten to the name as
                // stored.
                renamed[folded] = name;
            }
            FDocument->WriteArchiveStream(name, {stream.Bytes.begin(), stream.Bytes.end()});
        }
        if (!keepArchiveNames) RenameArchiveReferences(document, renamed);
    }
    // LoadFromXml clears the shape and then reads the XML, whose references now point at the names
    // just written.
    LoadFromXml(document.document_element());
}
