/*
 * Builds Windows version-resource blocks byte by byte and checks that ParseVersionStrings reads
 * CompanyName and ProductVersion from well-formed, cut, overlong, reordered and 8-bit-key blocks.
 * A block can also be wrapped in a minimal DLL image to test ExtractVersionBlock on every prefix
 * of the image, and to compare ReadVersionBlock with the Python pefile module when that is
 * installed. Nodes are built innermost first; each finished node is a byte vector passed up as a
 * child to its parent's Build.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "KestrelTestSupport.h"
#include "kestrel/VersionInfo.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Little-endian: the low byte is written first.
void Put16(TBytes& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Set16(TBytes& out, size_t at, uint16_t value)
{
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}

// Writes the low 16 bits at `at` and the high 16 bits at `at + 2`, which makes the whole value
// little-endian.
void Set32(TBytes& out, size_t at, uint32_t value)
{
    Set16(out, at, uint16_t(value));
    Set16(out, at + 2, uint16_t(value >> 16));
}

// Pads relative to the start of out, which is the start of the node being built. A child built on
// its own and inserted at a padded offset therefore keeps its internal alignment.
void Pad4(TBytes& out)
{
    while (out.size() % 4) out.push_back(0);
}

// Leaving the terminator off makes a value that runs straight to the end of its node, as some
// cases need.
TBytes Utf16(std::u16string_view text, bool terminated = true)
{
    TBytes out;
    for (const char16_t c : text) Put16(out, c);
    if (terminated) Put16(out, 0);
    return out;
}

TBytes Latin1(std::string_view text, bool terminated = true)
{
    TBytes out(text.begin(), text.end());
    if (terminated) out.push_back(0);
    return out;
}

// One version node as Windows writes it: length, value length, type (omitted in blocks with 8-bit keys), key,
// value, children, each part padded to four bytes.
struct TNode {
    TBytes Key;
    TBytes Value;
    uint16_t ValueLength = 0;
    std::optional<uint16_t> Type;
    std::vector<TBytes> Children;
};

// The first four bytes stay zero until the end, when the node's total length and ValueLength are
// written over them. Traced for Translation: 4 header bytes, a 2-byte type (6), a 24-byte key
// (30), padding (32) and a 4-byte value give a length of 36. Nothing is padded after the last
// child.
TBytes Build(const TNode& node)
{
    TBytes out(4, 0);
    if (node.Type) Put16(out, *node.Type);
    out.insert(out.end(), node.Key.begin(), node.Key.end());
    Pad4(out);
    out.insert(out.end(), node.Value.begin(), node.Value.end());
    for (const TBytes& child : node.Children) {
        Pad4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    Set16(out, 0, uint16_t(out.size()));
    Set16(out, 2, node.ValueLength);
    return out;
}

// valueLength is stored as given, so cases can count in characters, in bytes or not at all. For
// the company string: 37 characters plus the terminator make 38, which is 76 bytes.
TBytes String16(std::u16string_view key, std::u16string_view value, uint16_t valueLength,
                bool terminated = true)
{
    return Build({Utf16(key), Utf16(value, terminated), valueLength, 1, {}});
}

TBytes Block16(std::vector<TBytes> strings, bool varFileInfoFirst = false)
{
    const TBytes table = Build({Utf16(u"040904B0"), {}, 0, 1, std::move(strings)});
    const TBytes stringInfo = Build({Utf16(u"StringFileInfo"), {}, 0, 1, {table}});
    // Translation holds binary data, so its type word is 0, while the text nodes use 1.
    const TBytes translation = Build({Utf16(u"Translation"), {0x09, 0x04, 0xB0, 0x04}, 4, 0, {}});
    const TBytes varInfo = Build({Utf16(u"VarFileInfo"), {}, 0, 1, {translation}});
    TBytes fixed(52, 0);
    Set32(fixed, 0, 0xFEEF04BD);
    std::vector<TBytes> children = {stringInfo, varInfo};
    // Puts the variable part before the string part, to check that the parser does not depend on
    // their order.
    if (varFileInfoFirst) std::swap(children[0], children[1]);
    return Build({Utf16(u"VS_VERSION_INFO"), fixed, 52, 0, children});
}

TBytes String8(std::string_view key, std::string_view value, bool terminated = true)
{
    // There is no type word, and the value length is the character count plus one even when the
    // terminator is left off.
    return Build({Latin1(key), Latin1(value, terminated), uint16_t(value.size() + 1), std::nullopt, {}});
}

TBytes Block8(std::vector<TBytes> strings)
{
    const TBytes table = Build({Latin1("040904E4"), {}, 0, std::nullopt, std::move(strings)});
    const TBytes stringInfo = Build({Latin1("StringFileInfo"), {}, 0, std::nullopt, {table}});
    return Build({Latin1("VS_VERSION_INFO"), TBytes(52, 0), 52, std::nullopt, {stringInfo}});
}

const std::u16string kCompany = u"Acme Widgets and Gadgets Incorporated";

TEST(VersionStrings, AreReadFromEveryKindOfBlock)
{
    TBytes cutInValue =
        Block16({String16(u"CompanyName", kCompany, 38), String16(u"ProductVersion", u"1.0 beta", 9)});
    const TBytes version = Utf16(u"1.0 beta", false);
    const auto versionAt = std::search(cutInValue.begin(), cutInValue.end(), version.begin(), version.end());
    // The search finds the unterminated UTF-16 text, and 6 bytes from its start keep three
    // characters, "1.0". Everything after is cut off, while the outer length words still claim the
    // full size.
    cutInValue.erase(versionAt + 6, cutInValue.end());  // "1.0" stays of the value
    TBytes overlong =
        Block16({String16(u"CompanyName", kCompany, 38), String16(u"ProductVersion", u"1.0 beta", 9)});
    // The root claims 0xFFFF bytes, far more than the block holds.
    Set16(overlong, 0, 0xFFFF);

    struct Case {
        const char* name;
        TBytes block;
        std::u16string company;
        std::u16string version;
    } cases[] = {
        {"UTF-16 keys",
         Block16({String16(u"CompanyName", kCompany, 38), String16(u"ProductVersion", u"1.0 beta", 9)}),
         kCompany, u"1.0 beta"},
        {"value lengths in bytes, or none",
         Block16({String16(u"CompanyName", kCompany, 76), String16(u"ProductVersion", u"1.0 beta", 0)}),
         kCompany, u"1.0 beta"},
        {"string table after the variable part",
         Block16({String16(u"ProductVersion", u"6.1", 4), String16(u"CompanyName", u"Acme", 5)}, true),
         u"Acme", u"6.1"},
        {"last value without terminator",
         Block16({String16(u"CompanyName", u"Acme", 5), String16(u"ProductVersion", u"2.0", 3, false)}),
         u"Acme", u"2.0"},
        {"block cut inside a value", cutInValue, kCompany, u"1.0"},
        {"root longer than the block", overlong, kCompany, u"1.0 beta"},
        {"only a product version", Block16({String16(u"ProductVersion", u"7", 2)}), u"", u"7"},
        {"8-bit keys",
         Block8({String8("CompanyName", "Acme Widgets and Gadgets Incorporated"),
                 String8("ProductVersion", "3.10")}),
         kCompany, u"3.10"},
        {"8-bit value running to the block end",
         Block8({String8("CompanyName", "Acme"), String8("ProductVersion", "3.10", false)}), u"Acme",
         u"3.10"},
        {"empty", {}, u"", u""},
        {"no version block", Latin1("just some text that is not a version block"), u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVersionStrings strings = ParseVersionStrings(c.block);
        EXPECT_EQ(strings.CompanyName, c.company);
        EXPECT_EQ(strings.ProductVersion, c.version);
    }
}

// A minimal DLL image whose only section holds a resource tree with one version resource.
TBytes MakePeImage(bool pe32, const TBytes& block)
{
    // The section is built first because its size goes into the data directory and the section
    // header. PE32 and PE32+ differ only in the optional header's size and in where its directory
    // count sits, 16 bytes apart.
    constexpr uint32_t kSectionAddress = 0x1000;
    constexpr size_t kSectionOffset = 0x200;
    const uint16_t optionalSize = pe32 ? 224 : 240;
    const size_t countOffset = pe32 ? 92 : 108;
    // The first 0x58 bytes are the resource tree: one-entry tables at 0, 0x18 and 0x30, linked by
    // offsets whose high bit marks a further table, and a data entry at 0x48. That entry gives the
    // data address as kSectionAddress + 0x58, exactly where the block is appended, so the tree and
    // the block share one section.
    TBytes section(0x58, 0);
    Set16(section, 0x0E, 1);  // root: one numbered entry
    Set32(section, 0x10, 16);
    Set32(section, 0x14, 0x80000000u | 0x18);
    Set16(section, 0x18 + 0x0E, 1);  // names
    Set32(section, 0x28, 1);
    Set32(section, 0x2C, 0x80000000u | 0x30);
    Set16(section, 0x30 + 0x0E, 1);  // languages
    Set32(section, 0x40, 0x409);
    Set32(section, 0x44, 0x48);
    Set32(section, 0x48, kSectionAddress + 0x58);
    Set32(section, 0x4C, uint32_t(block.size()));
    section.insert(section.end(), block.begin(), block.end());

    // The headers fill the first 0x200 bytes and the section starts there in the file, but at
    // 0x1000 in memory. A reader must map the resource address through the section header to find
    // the tree.
    TBytes image(kSectionOffset, 0);
    image[0] = 'M';
    image[1] = 'Z';
    Set32(image, 0x3C, 0x40);
    Set32(image, 0x40, 0x00004550);
    const size_t coff = 0x44;
    Set16(image, coff, pe32 ? 0x14C : 0x8664);
    Set16(image, coff + 2, 1);
    Set16(image, coff + 16, optionalSize);
    Set16(image, coff + 18, 0x2102);
    const size_t optional = coff + 20;
    Set16(image, optional, pe32 ? 0x10B : 0x20B);
    Set32(image, optional + 32, 0x1000);  // section alignment
    Set32(image, optional + 36, 0x200);   // file alignment
    Set32(image, optional + countOffset, 16);
    // After the 4-byte count each directory entry takes 8 bytes, so +16 reaches the entry at index
    // 2, the one PE gives to resources.
    Set32(image, optional + countOffset + 4 + 16, kSectionAddress);
    Set32(image, optional + countOffset + 4 + 20, uint32_t(section.size()));
    // The single section header comes straight after the optional header.
    const size_t header = optional + optionalSize;
    std::copy_n(".rsrc", 5, image.begin() + header);
    Set32(image, header + 8, uint32_t(section.size()));
    Set32(image, header + 12, kSectionAddress);
    Set32(image, header + 16, uint32_t(section.size()));
    Set32(image, header + 20, kSectionOffset);
    Set32(image, header + 36, 0x40000040);
    image.insert(image.end(), section.begin(), section.end());
    return image;
}

struct TPeStrings {
    QString CompanyName;
    QString ProductVersion;
    // The defaulted == lets one EXPECT_EQ compare both strings and print both on a mismatch.
    bool operator==(const TPeStrings&) const = default;
};

// CompanyName and ProductVersion as the Python pefile module reads them, or nothing when it is not installed.
std::optional<std::vector<TPeStrings>> ReadWithPefile(const QStringList& files)
{
    // Prints one line per file, in argument order, with each value hex-encoded, or '-' when
    // absent, so spaces inside a value cannot break the split below. setdefault keeps the first
    // value found for a key.
    static const char* script = R"(
import sys, pefile
for name in sys.argv[1:]:
    found = {}
    for info in getattr(pefile.PE(name), 'FileInfo', None) or []:
        for entry in info:
            for table in getattr(entry, 'StringTable', []):
                for key, value in table.entries.items():
                    found.setdefault(key, value)
    print(found.get(b'CompanyName', b'').hex() or '-', found.get(b'ProductVersion', b'').hex() or '-')
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script} + files);
    // A python3 that fails to start, takes over 30 seconds or exits with an error, such as when
    // pefile cannot be imported, gives nullopt, and the test turns that into a skip.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) return std::nullopt;
    std::vector<TPeStrings> result;
    const auto decode = [](const QByteArray& hex) {
        return hex == "-" ? QString() : QString::fromUtf8(QByteArray::fromHex(hex));
    };
    // The output ends with a newline, so the last piece is empty, and the two-field check drops
    // it.
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2) result.push_back({decode(fields[0]), decode(fields[1])});
    }
    return result;
}

TPeStrings ReadWithKestrel(const QString& path)
{
    const TVersionStrings strings =
        ParseVersionStrings(ReadVersionBlock(QFile::encodeName(path).toStdString()));
    return {QString::fromStdU16String(strings.CompanyName),
            QString::fromStdU16String(strings.ProductVersion)};
}

TEST(PeVersionBlock, MatchesPefileOnBuiltAndHandMadeModules)
{
#ifndef KESTREL_PE_MODULE
    GTEST_SKIP() << "mingw-w64 binutils were missing at configure time (scripts/deps.sh installs them)";
#else
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QStringList files = {QStringLiteral(KESTREL_PE_MODULE)};
    for (const bool pe32 : {true, false}) {
        const TBytes block =
            Block16({String16(u"CompanyName", kCompany, 38), String16(u"ProductVersion", u"4.0.1", 6)});
        const TBytes image = MakePeImage(pe32, block);
        const QString path = temp.filePath(pe32 ? "pe32.dll" : "pe32plus.dll");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
        files << path;
    }
    const auto expected = ReadWithPefile(files);
    if (!expected) GTEST_SKIP() << "python3-pefile is not installed (scripts/deps.sh installs it)";
    // Lines pair with files only by position, so the counts must match before indexing.
    ASSERT_EQ(expected->size(), size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        // Without this check both readers could agree by both finding nothing.
        EXPECT_FALSE((*expected)[i].ProductVersion.isEmpty());
        EXPECT_EQ(ReadWithKestrel(files[i]), (*expected)[i]);
    }
#endif
}

TEST(PeVersionBlock, EveryCutOfAModuleGivesTheWholeBlockOrNone)
{
    const TBytes block =
        Block16({String16(u"CompanyName", u"Acme", 5), String16(u"ProductVersion", u"1.2", 4)});
    for (const bool pe32 : {true, false}) {
        const TBytes image = MakePeImage(pe32, block);
        // The whole image must give back exactly the bytes that were put into it.
        EXPECT_EQ(ExtractVersionBlock(image), block);
        // Every strict prefix, from empty up to one byte short, must give no block. The last cut
        // drops only the final byte of the block's data.
        for (size_t size = 0; size < image.size(); ++size) {
            const TBytes cut(image.begin(), image.begin() + std::ptrdiff_t(size));
            ASSERT_TRUE(ExtractVersionBlock(cut).empty()) << "cut at " << size;
        }
    }
}

TEST(PeVersionBlock, OtherFilesHaveNone)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString text = temp.filePath("notes.dll");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MZ but nothing more\n");
    file.close();
    const QString empty = temp.filePath("empty.dll");
    // The temporary QFile creates the empty file and closes it at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // A file with only a start marker, an empty file, the test server module, a folder and a
    // missing path must each give an empty block.
    for (const QString& path : {text, empty, ServerModule("ok"), temp.path(), temp.filePath("missing.dll")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(ReadVersionBlock(QFile::encodeName(path).toStdString()).empty());
    }
}

}  // namespace
