/*
 * Packs byte streams and bitmaps into XML elements and unpacks them. Writing reads the whole
 * stream, runs CompressBytes and records the source size, the packed size and the Base64 text.
 * Reading checks the sizes against each other and the limit before decoding, so an oversized claim
 * is refused before anything is allocated. Bitmaps go through a BMP file whose bytes are split
 * into planes before packing and merged back in place after unpacking.
 */
#include "imaging/XmlBitmaps.h"

#include <optional>
#include <string>
#include <vector>

#include "imaging/Compressors.h"
#include "platform/BmpCodec.h"
#include "platform/Codecs.h"
#include "platform/Exceptions.h"
#include "platform/XmlHelper.h"

namespace {

[[noreturn]] void Corrupted()
{
    throw EFormatError(kCorruptedImageText);
}

// Documents set to the binary-as-hex form write two digits per byte and record no marker, so hex text of
// exactly the stated length is taken as that form.
std::vector<uint8_t> DecodeBuffer(const std::string& text, int64_t compressedSize)
{
    // Base64 is tried first; hex is tried only when Base64 fails or gives the wrong length, and
    // neither is taken unless it gives exactly compressedSize bytes.
    std::optional<std::vector<uint8_t>> bytes = Base64Decode(text);
    if (!bytes || static_cast<int64_t>(bytes->size()) != compressedSize) {
        std::optional<std::vector<uint8_t>> hex = HexDecode(text);
        if (hex && static_cast<int64_t>(hex->size()) == compressedSize) bytes = std::move(hex);
    }
    if (!bytes || static_cast<int64_t>(bytes->size()) != compressedSize) Corrupted();
    return std::move(*bytes);
}

bool ReadPlanarBitmap(pugi::xml_node node, std::string_view name, int channels, TBitmap32& bitmap)
{
    TMemoryStream stream;
    if (!ReadStreamFromXml(node, name, &stream) || stream.Size() == 0) return false;
    // Merges in place, back to the interleaved BMP bytes.
    MergePlanes(stream.Memory(), stream.Memory(), static_cast<size_t>(stream.Size()), channels);
    DecodeBmp(stream.Bytes(), bitmap);
    return true;
}

}  // namespace

void WriteStreamToXml(pugi::xml_node node, std::string_view name, TStream* stream)
{
    if (!node || name.empty() || !stream || stream->Size() == 0) return;
    const int64_t position = stream->Position();
    stream->SetPosition(0);
    std::vector<uint8_t> bytes = stream->ReadRemaining();
    stream->SetPosition(position);
    // Taken before the bytes are moved into CompressBytes.
    const int64_t sourceSize = static_cast<int64_t>(bytes.size());
    const std::vector<uint8_t> packed = CompressBytes(std::move(bytes));

    pugi::xml_node element = node.append_child(std::string(name).c_str());
    xml::AddInteger(element, "SourceSize", sourceSize);
    xml::AddInteger(element, "CompressedSize", static_cast<int64_t>(packed.size()));
    xml::AddString(element, "Buffer", Base64Encode(packed));
}

bool ReadStreamFromXml(pugi::xml_node node, std::string_view name, TStream* stream)
{
    if (!node || !stream) return false;
    const pugi::xml_node element = xml::FindChild(node, name);
    if (!element) return false;
    const int64_t compressedSize = xml::ReadInt64(element, "CompressedSize", 0);
    const int64_t sourceSize = xml::ReadInt64(element, "SourceSize", 0);
    // A zero size counts as no element, not as corruption.
    if (compressedSize == 0 || sourceSize == 0) return false;
    if (compressedSize < 0 || sourceSize < 0 || sourceSize > kMaxXmlStreamBytes) Corrupted();
    // Checked before the buffer is decoded, so a stated size too large for the packed bytes never
    // reaches an allocation.
    if (static_cast<uint64_t>(sourceSize) > MaxDecompressedSize(static_cast<uint64_t>(compressedSize)))
        Corrupted();
    const pugi::xml_node buffer = xml::FindChild(element, "Buffer");
    if (!buffer) return false;

    const std::vector<uint8_t> packed = DecodeBuffer(xml::NodeText(buffer), compressedSize);
    const std::vector<uint8_t> bytes = DecompressBytes(packed, static_cast<size_t>(sourceSize));
    // The stream is changed only after unpacking succeeds, so a raise leaves it as it was.
    stream->SetSize(0);
    stream->SetPosition(0);
    stream->WriteBuffer(bytes);
    stream->SetPosition(0);
    return true;
}

void WriteBitmapToXml(pugi::xml_node node, std::string_view name, const TBitmap32* bitmap)
{
    if (!bitmap) return;
    std::vector<uint8_t> bmp = EncodeBmp(*bitmap, 24);
    // Splits in place into three planes, which ReadBitmapFromXml merges back.
    SplitPlanes(bmp.data(), bmp.data(), bmp.size(), 3);
    TMemoryStream stream(std::move(bmp));
    WriteStreamToXml(node, name, &stream);
}

bool ReadBitmapFromXml(pugi::xml_node node, std::string_view name, TBitmap32& bitmap)
{
    return ReadPlanarBitmap(node, name, 3, bitmap);
}

bool ReadBitmap32FromXml(pugi::xml_node node, std::string_view name, TBitmap32& bitmap)
{
    return ReadPlanarBitmap(node, name, 4, bitmap);
}
