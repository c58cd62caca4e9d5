// Setting shape properties by name and recording what a change needs to be undone: the old value as text, or
// a packed copy of a removed child.

#include <climits>
#include <cstdint>

#include "engine/dtpCommand.h"
#include "engine/dtpDocument.h"
#include "engine/dtpRemovedShape.h"
#include "engine/dtpShape.h"
#include "platform/BinaryIO.h"
#include "platform/Exceptions.h"
#include "platform/TextValues.h"

namespace {

constexpr char kUndoDataError[] = "Packed shape data is corrupted";
// Each letter is indexed by the style's enum value, from fsBold to fsStrikeOut, so the letters
// must be in enum order.
constexpr char kStyleLetters[] = "BIUS";

void CollectSubtree(const TdtpShape& shape, std::vector<TdtpShape*>& list)
{
    // Depth-first: each child is added before its own descendants, and the shape itself is left
    // out. PackRemovedShape and RestoreRemovedIds both rely on this order.
    for (int i = 0; i < shape.ShapeCount(); ++i) {
        list.push_back(shape.GetShape(i));
        CollectSubtree(*shape.GetShape(i), list);
    }
}

// Rebuilds a removed child at its old index with its old Ids. Nothing is recorded while it is rebuilt (its
// own children come back with it, not as separate additions); one child-added record follows when it stands.
void RestoreChild(TdtpShape& parent, const TdtpCommand& command)
{
    const TRemovedShape removed = ReadRemovedShape(command);
    // The command's Value holds the class name that RecordChildUndo stored.
    std::unique_ptr<TdtpShape> shape = FindShapeClass(command.Value).Create();
    TdtpShape* child = shape.get();
    parent.DisableUndo();
    try {
        parent.InsertShape(removed.Index, std::move(shape));
        child->LoadFromBinary(removed.Packed, /*keepArchiveNames=*/true);
    } catch (...) {
        // The child may be missing if InsertShape itself threw, so it is removed only when found.
        const int at = parent.IndexOfShape(child);
        if (at >= 0) parent.DeleteShape(at);
        parent.EnableUndo();
        throw;
    }
    parent.EnableUndo();
    RestoreRemovedIds(*child, removed);
    // The child-added record lets the restore itself be reversed by deleting at this index.
    parent.RecordUndoInteger(ckChildAdded, "", parent.IndexOfShape(child));
}

void ExchangeRecordedChildren(TdtpShape& parent, std::string_view value)
{
    // The value is two child indices, "2,5"; both must name existing children.
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos)
        throw EConvertError("'" + std::string(value) + "' is not an exchange");
    const int index1 = TextToInteger(value.substr(0, comma));
    const int index2 = TextToInteger(value.substr(comma + 1));
    if (!parent.GetShape(index1) || !parent.GetShape(index2))
        throw EConvertError("'" + std::string(value) + "' names no children of the shape");
    parent.ExchangeShapes(index1, index2);
}

}  // namespace

// ---- Removed shapes ----

// The record's data: the index, the Id, the length and bytes of the packed form, then the Ids of the
// descendants in depth-first order.
std::vector<uint8_t> PackRemovedShape(int index, const TdtpShape& shape)
{
    std::vector<uint8_t> data;
    TBinaryWriter writer(data);
    writer.WriteI32(index);
    writer.WriteI32(shape.Id());
    // The length prefix lets the reader bound the packed bytes before reading them.
    const std::vector<uint8_t> packed = shape.SaveToBinary();
    writer.WriteI32(static_cast<int32_t>(packed.size()));
    writer.WriteBytes(packed);
    std::vector<TdtpShape*> descendants;
    CollectSubtree(shape, descendants);
    writer.WriteI32(static_cast<int32_t>(descendants.size()));
    for (const TdtpShape* descendant : descendants) writer.WriteI32(descendant->Id());
    return data;
}

TRemovedShape ReadRemovedShape(const TdtpCommand& command)
{
    if (!command.Data) throw Exception(kUndoDataError);
    TBinaryReader reader(command.Data->Bytes(), kUndoDataError);
    TRemovedShape removed;
    removed.Index = reader.ReadI32();
    removed.Id = reader.ReadI32();
    const int32_t length = reader.ReadI32();
    // The index must be non-negative and the length must fit in what is left, so damaged data
    // throws kUndoDataError instead of overreading.
    reader.Require(removed.Index >= 0 && length >= 0 && static_cast<size_t>(length) <= reader.Remaining());
    const auto packed = reader.ReadBytes(static_cast<uint32_t>(length));
    removed.Packed.assign(packed.begin(), packed.end());
    // The descendant list is optional: with no bytes left, none are read and the child keeps the
    // Ids its load gave.
    if (reader.Remaining() > 0) {
        const int32_t count = reader.ReadI32();
        // Each Id takes 4 bytes, so 12 bytes left allows a count of at most 3.
        reader.Require(count >= 0 && static_cast<size_t>(count) <= reader.Remaining() / 4);
        for (int32_t i = 0; i < count; ++i) removed.DescendantIds.push_back(reader.ReadI32());
    }
    return removed;
}

void RestoreRemovedIds(TdtpShape& shape, const TRemovedShape& removed)
{
    shape.SetId(removed.Id);
    std::vector<TdtpShape*> descendants;
    CollectSubtree(shape, descendants);
    // Ids are restored only when the subtree has the same number of shapes as the record lists;
    // otherwise the descendants keep their Ids.
    if (descendants.size() == removed.DescendantIds.size())
        for (size_t i = 0; i < descendants.size(); ++i) descendants[i]->SetId(removed.DescendantIds[i]);
}

// ---- Text forms ----

std::string FontStyleToText(TFontStyles styles)
{
    // Bold and underline give "BU"; no styles give an empty string.
    std::string text;
    for (int style = fsBold; style <= fsStrikeOut; ++style)
        if (styles & FontStyleBit(static_cast<TFontStyle>(style))) text += kStyleLetters[style];
    return text;
}

TFontStyles TextToFontStyle(std::string_view text)
{
    // A letter anywhere turns its style on; order and other characters do not matter, and an empty
    // text gives no styles.
    TFontStyles styles = 0;
    for (int style = fsBold; style <= fsStrikeOut; ++style)
        if (text.find(kStyleLetters[style]) != std::string_view::npos)
            styles |= FontStyleBit(static_cast<TFontStyle>(style));
    return styles;
}

bool TextToBool(std::string_view text)
{
    // Only the first character counts: "yes" and "True" are true; an empty text and anything else
    // are false.
    return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

double TextToFloat(std::string_view text)
{
    double value = 0;
    if (!TryTextToFloat(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

int TextToInteger(std::string_view text)
{
    // No int64 value stands for "no number" that a valid 32-bit text could also give.
    const int64_t value = TextToInt64(text, INT64_MIN);
    // The INT64_MIN default lies below INT_MIN, so unparsable text throws here just as
    // "3000000000" does.
    if (value < INT_MIN || value > INT_MAX)
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<int>(value);
}

std::string FloatPointsToText(std::span<const TFloatPoint> points)
{
    // Points are written as "x,y;x,y", and an empty span gives an empty string; TextToFloatPoints
    // reads this form back.
    std::string text;
    for (const TFloatPoint& p : points) {
        if (!text.empty()) text += ';';
        text += FloatToText(p.X) + ',' + FloatToText(p.Y);
    }
    return text;
}

std::vector<TFloatPoint> TextToFloatPoints(std::string_view text)
{
    std::vector<TFloatPoint> points;
    // "1,2;3,4" gives two points and a trailing ';' ends the loop cleanly, but an empty pair, as
    // in "1,2;;3,4", has no comma and throws.
    while (!text.empty()) {
        const size_t end = std::min(text.find(';'), text.size());
        const std::string_view pair = text.substr(0, end);
        const size_t comma = pair.find(',');
        if (comma == std::string_view::npos)
            throw EConvertError("'" + std::string(pair) + "' is not a valid point");
        points.push_back({static_cast<float>(TextToFloat(pair.substr(0, comma))),
                          static_cast<float>(TextToFloat(pair.substr(comma + 1)))});
        // The clamp covers the last pair, which has no ';' after it.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return points;
}

// ---- Recording ----

void TdtpShape::RecordUndoFontStyle(int kind, const std::string& name, TFontStyles style)
{
    RecordUndo(kind, name, FontStyleToText(style));
}

void TdtpShape::RecordUndoFloat(int kind, const std::string& name, double value)
{
    RecordUndo(kind, name, FloatToText(value));
}

void TdtpShape::RecordUndoInteger(int kind, const std::string& name, int value)
{
    RecordUndo(kind, name, IntToText(value));
}

void TdtpShape::RecordUndo(int kind, const std::string& name, const std::string& value)
{
    // With undo recording off, the record goes to the redo list when the document records redo;
    // otherwise it is dropped.
    if (!FDocument) return;
    if (FDocument->UndoEnabled())
        FDocument->AddUndoCommand(TdtpCommand::Create(static_cast<uint8_t>(kind), FId, name, value));
    else if (FDocument->RecordsRedo())
        FDocument->AddRedoCommand(TdtpCommand::Create(static_cast<uint8_t>(kind), FId, name, value));
}

void TdtpShape::RecordUndoBoolean(int kind, const std::string& name, bool value)
{
    RecordUndo(kind, name, BoolToText(value));
}

// The child's resource streams leave the archive with DeleteShape, not here: an extracted child lives on in
// another parent and still needs them.
void TdtpShape::RecordChildUndo(int kind, TdtpShape* child)
{
    // Only removals are packed here. The child must still be in this parent: IndexOfShape gives
    // its index, and ReadRemovedShape rejects a negative one.
    if (!child || !FDocument || kind != ckChildRemoved) return;
    const bool toUndo = FDocument->UndoEnabled();
    if (!toUndo && !FDocument->RecordsRedo()) return;
    auto command = TdtpCommand::CreateWithData(ckChildRemoved, FId, "ClassName", child->ClassName(),
                                               PackRemovedShape(IndexOfShape(child), *child));
    if (toUndo)
        FDocument->AddUndoCommand(std::move(command));
    else
        FDocument->AddRedoCommand(std::move(command));
}

// ---- Applying ----

void TdtpShape::SetPropertyByName(const std::string& name, const std::string& value)
{
    // Each name is tested on its own and unknown names do nothing; a value that does not convert
    // throws before any setter runs.
    const auto real = [&] { return static_cast<float>(TextToFloat(value)); };
    if (SameText(name, "DocLeft")) SetDocLeft(real());
    if (SameText(name, "DocTop")) SetDocTop(real());
    if (SameText(name, "DocWidth")) SetDocWidth(real());
    if (SameText(name, "DocHeight")) SetDocHeight(real());
    if (SameText(name, "DocAngle")) SetDocAngle(real());
    if (SameText(name, "MasterAlpha")) SetMasterAlpha(TextToInteger(value));
    if (SameText(name, "Mirrored")) SetMirrored(TextToBool(value));
    if (SameText(name, "Flipped")) SetFlipped(TextToBool(value));
    if (SameText(name, "PreserveAspect")) SetPreserveAspect(TextToBool(value));
    if (SameText(name, "Visible")) SetVisible(TextToBool(value));
    if (SameText(name, "AllowSelect")) SetAllowSelect(TextToBool(value));
    if (SameText(name, "Grouped")) SetGrouped(TextToBool(value));
    if (SameText(name, "Name")) SetName(value);
    if (SameText(name, "AspectRatio")) {
        // Aspect ratio is set directly rather than through a setter, so its old value is recorded
        // here.
        RecordUndoFloat(ckProperty, "AspectRatio", FAspectRatio);
        FAspectRatio = real();
    }
}

bool TdtpShape::ApplyUndoCommand(const TdtpCommand* command)
{
    if (!command) return false;
    // The command is passed down the subtree depth-first until the shape with its Id handles it.
    if (command->Id != FId) {
        for (int i = 0; i < ShapeCount(); ++i)
            if (GetShape(i)->ApplyUndoCommand(command)) return true;
        return false;
    }
    switch (command->Kind) {
        case ckProperty:
            SetPropertyByName(command->Name, command->Value);
            break;
        case ckChildAdded:
            // Undoing an addition deletes the child at the recorded index.
            DeleteShape(TextToInteger(command->Value));
            break;
        case ckChildRemoved:
            RestoreChild(*this, *command);
            break;
        case ckChildrenExchanged:
            // Swapping the same two children again reverses the exchange.
            ExchangeRecordedChildren(*this, command->Value);
            break;
        default:
            break;
    }
    // A matching Id counts as handled even for a kind this switch ignores.
    return true;
}
