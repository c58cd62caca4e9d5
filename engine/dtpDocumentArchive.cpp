// The document's use of its archive: page stream numbering and the resource streams shapes carry.

#include <cstdio>
#include <mutex>

#include "engine/dtpDocument.h"
#include "engine/resources/dtpResource.h"
#include "engine/resources/kxStorage.h"
#include "platform/Streams.h"

namespace {

std::string NumberedName(const char* format, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// Renumbering must not interleave with the resource thread writing archive streams. The resource thread's
// lock is taken here; it always comes before the archive's own lock.
TResourcesLock& ResourceLock()
{
    static TResourcesLock lock;
    return lock;
}

}  // namespace

std::string PageStreamName(int number)
{
    return NumberedName("Page%.4d.xml", number);
}
std::string ThumbStreamName(int number)
{
    return NumberedName("Thumb%.4d.bmp", number);
}

void TdtpDocument::CreateArchive()
{
    FArchive = new TkxStorage();
}

void TdtpDocument::FreeArchive()
{
    delete FArchive;
    FArchive = nullptr;
}

void TdtpDocument::ClearArchive()
{
    FArchive->Clear();
}

bool TdtpDocument::ReadArchiveStream(const std::string& name, std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (!FArchive || !FArchive->StreamExists(name)) return false;
    TMemoryStream stream;
    FArchive->ReadStream(name, stream);
    bytes.assign(stream.Bytes().begin(), stream.Bytes().end());
    return true;
}

void TdtpDocument::WriteArchiveStream(const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (!FArchive) return;
    TMemoryStream stream(bytes);
    FArchive->WriteStream(name, stream);
}

void TdtpDocument::DeleteArchiveStream(const std::string& name)
{
    if (FArchive) FArchive->DeleteStream(name);
}

namespace {

void RenameIfPresent(TkxStorage& archive, const std::string& from, const std::string& to)
{
    if (!archive.StreamExists(from)) return;
    // A stale stream under the target name would otherwise stay first in the index and win every lookup.
    if (archive.StreamExists(to)) archive.DeleteStream(to);
    archive.RenameStream(from, to);
}

void RenumberPage(TkxStorage& archive, int from, int to)
{
    RenameIfPresent(archive, PageStreamName(from), PageStreamName(to));
    RenameIfPresent(archive, ThumbStreamName(from), ThumbStreamName(to));
}

}  // namespace

void TdtpDocument::ShiftPageStreamsUp(int firstIndex)
{
    if (!FArchive) return;
    std::lock_guard lock(ResourceLock());
    for (int index = PageCount() - 1; index >= firstIndex; --index)
        RenumberPage(*FArchive, index + 1, index + 2);
}

void TdtpDocument::RemovePageStreams(int index)
{
    if (!FArchive) return;
    std::lock_guard lock(ResourceLock());
    FArchive->DeleteStream(PageStreamName(index + 1));
    FArchive->DeleteStream(ThumbStreamName(index + 1));
    for (int later = index + 1; later < PageCount(); ++later) RenumberPage(*FArchive, later + 1, later);
}
