/*
 * Unpacks a ZIP content pack, given as a file or as bytes in memory, into one folder through
 * libzip. Both entry points open the archive with consistency checks and hand it to Unpack. Unpack
 * first runs PlanEntries, which checks the whole pack against the limits and turns each stored
 * name into a base name or a skip. It then runs WriteEntry for each planned entry, pumping
 * messages before each one. A damaged or oversized pack is raised as EContentPackError, and files
 * written for earlier entries stay where they are.
 */
#include "content/ContentPack.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/Streams.h"

namespace {

constexpr char kBadPack[] = "Bad content pack";

// Deleter of the owning archive pointer. zip_discard closes a read-only archive without writing
// anything back.
struct TZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipArchive = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// True for an ASCII control byte (below 0x20, or 0x7F) or for the UTF-8 form of a C1 control: a
// 0xC2 lead followed by 0x80..0x9F. "a\x01b" and "\xC2\x85" are refused, while "\xC2\xA0" and
// other bytes pass.
bool IsControl(std::string_view name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls U+0080..U+009F in UTF-8
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(name[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

// Links, devices and folders made by a Unix packer say so in the upper half of the external attributes.
bool IsPlainFileEntry(zip_t* archive, zip_uint64_t index)
{
    // An entry whose attributes cannot be read counts as not plain. Entries made on other systems
    // count as plain. For Unix entries the type bits of the mode decide: no type bits at all, or
    // 0100000 (a regular file), pass; 0120000 (a link) or 0040000 (a folder) fail.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    if (system != ZIP_OPSYS_UNIX) return true;
    const mode_t mode = attributes >> 16;
    return (mode & S_IFMT) == 0 || S_ISREG(mode);
}

// One entry cleared for writing: its index in the archive, the base name it lands under, and its
// declared size, which later serves as the write budget.
struct TEntry {
    zip_uint64_t Index;
    std::string FileName;
    uint64_t Size;  // as declared
};

// Checks the whole pack against the limits before a single file is written.
std::vector<TEntry> PlanEntries(zip_t* archive, const TPackLimits& limits, TPackResult& result)
{
    // libzip gives a negative count only when the archive cannot be read.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) throw EContentPackError(kBadPack);
    if (static_cast<uint64_t>(count) > limits.MaxEntries)
        throw EContentPackError(std::string(kBadPack) + ": more than " + std::to_string(limits.MaxEntries) +
                                " entries");
    std::vector<TEntry> entries;
    uint64_t total = 0;
    uint64_t packed = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        // Names without the UTF-8 flag are read as code page 437, which turns control bytes into symbols;
        // the stored bytes are checked as well.
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        const char* stored = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        if (!raw || !stored) throw EContentPackError(kBadPack);
        std::string fileName = PackEntryFileName(stored);
        // A directory entry such as "img/" has an empty base name and lands here. Skipped entries
        // are reported under their guessed name and add nothing to the totals.
        if (fileName.empty() || PackEntryFileName(raw).empty() || !IsPlainFileEntry(archive, index)) {
            result.Skipped.emplace_back(stored);
            continue;
        }
        zip_stat_t info;
        zip_stat_init(&info);
        // Without a known size neither the total limit nor the per-entry budget can be applied, so
        // the pack is refused.
        if (zip_stat_index(archive, index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
            throw EContentPackError(kBadPack);
        total += info.size;
        // Testing info.size on its own also catches a huge declared size whose addition made total
        // wrap around.
        if (info.size > limits.MaxTotalBytes || total > limits.MaxTotalBytes)
            throw EContentPackError(std::string(kBadPack) + ": it unpacks to more than " +
                                    std::to_string(limits.MaxTotalBytes) + " bytes");
        // An entry without a known compressed size adds nothing here, which only makes the ratio
        // test below stricter. With total 150 MB, packed 1 MB and MaxExpansion 100, the test
        // throws; max(packed, 1) keeps a packed size of zero from passing everything.
        if (info.valid & ZIP_STAT_COMP_SIZE) packed += info.comp_size;
        entries.push_back({index, std::move(fileName), info.size});
    }
    // Sizes are below MaxTotalBytes here, so the product cannot overflow for any sane limit.
    if (total > std::max<uint64_t>(packed, 1) * limits.MaxExpansion)
        throw EContentPackError(std::string(kBadPack) + ": it unpacks to more than " +
                                std::to_string(limits.MaxExpansion) + " times its size");
    return entries;
}

// Commit is reached only when the entry was read to its end within its budget. Every throw before
// that leaves the writer uncommitted.
void WriteEntry(zip_t* archive, const TEntry& entry, const std::string& folder)
{
    std::unique_ptr<zip_file_t, TZipFileCloser> source(zip_fopen_index(archive, entry.Index, 0));
    if (!source) throw EContentPackError(std::string(kBadPack) + ": " + zip_strerror(archive));
    TSafeFileWriter writer(folder + "/" + entry.FileName);
    // With a declared size of 10, a first read of 12 bytes throws before anything is written to
    // the stream.
    uint64_t budget = entry.Size;
    std::array<char, 65536> buffer;
    for (;;) {
        const zip_int64_t read = zip_fread(source.get(), buffer.data(), buffer.size());
        if (read < 0) throw EContentPackError(std::string(kBadPack) + ": " + zip_file_strerror(source.get()));
        if (read == 0) break;
        // The declared sizes were checked already; this holds against an entry that lies about its own.
        if (static_cast<uint64_t>(read) > budget)
            throw EContentPackError(std::string(kBadPack) + ": \"" + entry.FileName +
                                    "\" unpacks to more than it declares");
        budget -= static_cast<uint64_t>(read);
        writer.Stream().WriteBuffer(buffer.data(), static_cast<size_t>(read));
    }
    writer.Commit();
}

// Planning finishes before the first write, so a pack that breaks a limit writes no file at all.
// onPump also runs before the first entry.
TPackResult Unpack(zip_t* archive, const std::string& folder, const TPackLimits& limits,
                   const std::function<void()>& onPump)
{
    TPackResult result;
    const std::vector<TEntry> entries = PlanEntries(archive, limits, result);
    for (const TEntry& entry : entries) {
        if (onPump) onPump();
        WriteEntry(archive, entry, folder);
        result.Written.push_back(entry.FileName);
    }
    // Skips are reported only after every write succeeded; a throw during writing drops this
    // report.
    for (const std::string& name : result.Skipped)
        std::cerr << "content pack: skipped entry \"" << name << "\"\n";
    return result;
}

// Turns the error code from zip_open into a message and releases the error structure again.
std::string OpenError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = std::string(kBadPack) + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

// Only the last component survives: "a/b\\c.png" gives "c.png" and "../x" gives "x", while "dir/",
// "..", a control byte or more than kMaxPackNameBytes bytes give "".
std::string PackEntryFileName(std::string_view storedName)
{
    const size_t separator = storedName.find_last_of("/\\");
    const std::string_view name =
        separator == std::string_view::npos ? storedName : storedName.substr(separator + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxPackNameBytes || IsControl(name))
        return {};
    return std::string(name);
}

TPackResult UnpackContentPack(const std::string& zipFile, const std::string& folder,
                              const TPackLimits& limits, const std::function<void()>& onPump)
{
    // libzip takes an empty file for an empty archive; an empty download is no pack.
    std::error_code sizeError;
    // When the size cannot be read (a missing file, say), sizeError is set and zip_open reports
    // the problem instead.
    if (std::filesystem::file_size(zipFile, sizeError) == 0 && !sizeError)
        throw EContentPackError(std::string(kBadPack) + ": the file is empty");
    int code = 0;
    const TZipArchive archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) throw EContentPackError(OpenError(code));
    return Unpack(archive.get(), folder, limits, onPump);
}

TPackResult UnpackContentPack(std::span<const uint8_t> zipBytes, const std::string& folder,
                              const TPackLimits& limits, const std::function<void()>& onPump)
{
    if (zipBytes.empty()) throw EContentPackError(std::string(kBadPack) + ": the file is empty");
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip does not take over the bytes; they stay the caller's and outlive the
    // archive, which is discarded before this returns.
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw EContentPackError(kBadPack);
    }
    const TZipArchive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // A failed open leaves the source with the caller, so it is freed here. After a successful
        // open the archive owns it and discards it with itself.
        zip_source_free(source);
        const std::string text = std::string(kBadPack) + ": " + zip_error_strerror(&error);
        zip_error_fini(&error);
        throw EContentPackError(text);
    }
    zip_error_fini(&error);
    return Unpack(archive.get(), folder, limits, onPump);
}
