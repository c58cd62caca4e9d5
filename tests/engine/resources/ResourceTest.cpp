// Resources: their paged byte stream, locking, the four storages and their XML, embedded data, and the
// purge that keeps only the most recently used resources in memory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ResourceTestSupport.h"
#include "StorageTestSupport.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/resources/dtpBitmapResource.h"
#include "engine/resources/dtpResource.h"
#include "engine/resources/kxStorage.h"

using namespace resource_test;
using storage_test::TempDir;

namespace {

// Returns the message of the Exception the action raises, or "" if it raises none, so an expected
// "" means the call succeeded; exceptions of other types are not caught here.
template <class F>
std::string ErrorOf(F&& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.Message();
    }
    return "";
}

// Reads the whole stream from position 0 while locked; the Unlock matches the Lock so the lock
// count returns to where it was.
Bytes ResourceBytes(TdtpResource& resource)
{
    resource.Lock();
    resource.Data().SetPosition(0);
    Bytes bytes = resource.Data().ReadRemaining();
    resource.Unlock();
    return bytes;
}

// Every test lists its resources in a list of its own, so the program's thread never purges them.
class ResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    // list is declared before scope, which is given it, so it outlives the scope; resources made
    // in a test are locals and go before document and dir.
    TdtpResourceThread list;
    TResourceListScope scope{list};
    TdtpDocument document;
    TempDir dir;
};

// ---- TMapStream ----

TEST(MapStreamTest, SeekPastTheEndGrowsTheStream)
{
    // Seeking 10000 bytes into an empty stream makes it 10000 bytes long, with as many pages as
    // that needs, rounded up.
    TMapStream stream;
    EXPECT_EQ(stream.Seek(10000, TSeekOrigin::soBeginning), 10000);
    EXPECT_EQ(stream.Size(), 10000);
    EXPECT_EQ(stream.PageCount(), (10000 + stream.PageSize() - 1) / stream.PageSize());
    stream.SetPosition(9990);
    // Bytes between the old end and the seek position read as zeros, here the last ten.
    EXPECT_EQ(stream.ReadRemaining(), Bytes(10, 0));
}

TEST(MapStreamTest, BytesCrossPagesAndShrinkingForgetsTheTail)
{
    // With 16-byte pages, writing 100 bytes at position 5 ends at 105, which needs ceil(105 / 16)
    // = 7 pages.
    TMapStream stream(16);
    Bytes pattern(100);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i + 1);
    stream.SetPosition(5);
    stream.WriteBuffer(pattern);
    EXPECT_EQ(stream.Size(), 105);
    EXPECT_EQ(stream.PageCount(), 7u);
    stream.SetPosition(5);
    EXPECT_EQ(stream.ReadRemaining(), pattern);

    // Shrinking to 20 bytes keeps ceil(20 / 16) = 2 pages and pulls the position back to the new
    // end.
    stream.SetSize(20);
    EXPECT_EQ(stream.PageCount(), 2u);
    EXPECT_EQ(stream.Position(), 20);
    // Growing again shows zeros where the old bytes were, also inside the kept page.
    stream.SetSize(40);
    stream.SetPosition(20);
    EXPECT_EQ(stream.ReadRemaining(), Bytes(20, 0));
    // A negative position raises EStreamError rather than being accepted.
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

// ---- Locking ----

TEST_F(ResourceTest, MoreUnlocksThanLocksRaise)
{
    TdtpResource resource;
    resource.Lock();
    resource.Lock();
    resource.Unlock();
    resource.Unlock();
    // The third Unlock after two Locks raises, and the count stays at 0 rather than going below
    // it.
    EXPECT_EQ(ErrorOf([&] { resource.Unlock(); }), "Access count mismatch");
    EXPECT_EQ(resource.LockCount(), 0);
}

TEST_F(ResourceTest, TheBaseClassCannotDecodeOrEncode)
{
    // With storage rsNone and no encoder in the base class, handing it an object raises.
    auto resource = MakeResource<TdtpResource>();
    resource->SetStorage(rsNone);
    EXPECT_EQ(ErrorOf([&] { resource->SetObject(std::make_unique<TResourceObject>()); }),
              "No method for object storing defined");

    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    pugi::xml_node data = node.append_child("Data");
    xml::AddInteger(data, "Size", 3);
    xml::AddString(data, "Filter", "Base64");
    xml::AddString(data, "Buffer", "AQID");
    // Bytes do load from embedded XML, but asking the base class for a decoded object raises, and
    // the failed call leaves no lock behind.
    auto other = MakeResource<TdtpResource>();
    other->LoadFromXml(node);
    EXPECT_EQ(ErrorOf([&] { other->LockedObject(); }), "No method for object loading defined");
    EXPECT_EQ(other->LockCount(), 0);
}

// ---- The four storages and their XML ----

struct StorageCase {
    TdtpResourceStorage Storage;
    std::vector<std::string> Children;
};

class StorageXmlTest : public ResourceTest, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(StorageXmlTest, SavesItsXmlAndReadsItBack)
{
    const StorageCase& c = GetParam();
    const TBitmap32 picture = Picture(9, 7);
    auto resource = MakeResource<TdtpBitmapResource>(&document);
    // Only a program-chosen name may become an outside file.
    if (c.Storage == rsExternal) resource->SetFileName(dir / "picture.zpk");
    resource->SetBitmap(&picture);
    // The storage is set after the picture, so the encoded bytes go to wherever the chosen storage
    // keeps them.
    resource->SetStorage(c.Storage);
    const Bytes bytes = ResourceBytes(*resource);
    ASSERT_FALSE(bytes.empty());

    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    resource->SaveToXml(node);
    // Each storage writes its own children: Data for Embedded, ArchiveName for Archive and
    // External, neither for None.
    EXPECT_EQ(ChildNames(node), c.Children);
    EXPECT_EQ(xml::ReadString(node, "ClassName", ""), "TdtpBitmapResource");
    EXPECT_EQ(xml::ReadString(node, "Storage", ""), ResourceStorageName(c.Storage));

    switch (c.Storage) {
        case rsEmbedded:
            EXPECT_EQ(EmbeddedBytes(node), bytes);
            break;
        case rsArchive: {
            const std::string name = xml::ReadString(node, "ArchiveName", "");
            // "TMP", seven digits, the extension.
            EXPECT_EQ(name.size(), 14u);
            EXPECT_EQ(name.substr(0, 3), "TMP");
            // With "TMP" at indexes 0 to 2 and seven digits at 3 to 9, the first non-digit from
            // index 3 is the dot at 10, giving 3 + 7 + 4 = 14 characters.
            EXPECT_EQ(name.find_first_not_of("0123456789", 3), 10u) << name;
            EXPECT_EQ(name.substr(10), ".zpk");
            // The archive stream under that name must hold the resource's bytes exactly.
            TMemoryStream stream;
            document.Archive()->ReadStream(name, stream);
            EXPECT_EQ(Bytes(stream.Bytes().begin(), stream.Bytes().end()), bytes);
            break;
        }
        case rsExternal:
            // External storage writes the bytes to the program-chosen file.
            EXPECT_EQ(ReadFileBytes(dir / "picture.zpk"), bytes);
            break;
        case rsNone:
            break;
    }

    auto reread = MakeResource<TdtpBitmapResource>(&document);
    reread->LoadFromXml(node);
    EXPECT_EQ(reread->Storage(), c.Storage);
    if (c.Storage == rsNone) {
        // Bytes that live nowhere are gone with the memory they lived in.
        EXPECT_TRUE(reread->IsMissing());
        EXPECT_FALSE(reread->Bitmap());
        return;
    }
    // Every storage but None brings back the same bytes and pixels.
    EXPECT_FALSE(reread->IsMissing());
    EXPECT_EQ(ResourceBytes(*reread), bytes);
    const auto bitmap = reread->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, picture));
}

INSTANTIATE_TEST_SUITE_P(
    Storages, StorageXmlTest,
    ::testing::Values(StorageCase{rsNone, {"ClassName", "FileName", "Storage"}},
                      StorageCase{rsEmbedded, {"ClassName", "Data", "FileName", "Storage"}},
                      StorageCase{rsArchive, {"ClassName", "ArchiveName", "FileName", "Storage"}},
                      StorageCase{rsExternal, {"ClassName", "ArchiveName", "FileName", "Storage"}}),
    [](const auto& info) { return std::string(ResourceStorageName(info.param.Storage)); });

TEST_F(ResourceTest, AnArchiveStreamThatIsMissingLoadsEmpty)
{
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    // The archive holds no stream of that name, so loading gives a missing resource at level 0
    // with its archive name cleared.
    xml::AddString(node, "ArchiveName", "TMP0000001.png");
    xml::AddString(node, "Storage", "Archive");
    auto resource = MakeResource<TdtpBitmapResource>(&document);
    resource->LoadFromXml(node);
    EXPECT_EQ(resource->GetLevel(), 0);
    EXPECT_TRUE(resource->IsMissing());
    EXPECT_EQ(resource->ArchiveName(), "");
}

TEST_F(ResourceTest, ACopyInTheSameArchiveGetsAStreamOfItsOwn)
{
    const TBitmap32 picture = Picture(5, 5);
    auto source = MakeResource<TdtpBitmapResource>(&document);
    source->SetBitmap(&picture);
    source->SetStorage(rsArchive);
    auto copy = MakeResource<TdtpBitmapResource>(&document);
    // Assign followed by Flush writes the copy into a stream of its own under a different archive
    // name.
    copy->Assign(*source);
    copy->Flush();

    ASSERT_NE(copy->ArchiveName(), "");
    EXPECT_NE(copy->ArchiveName(), source->ArchiveName());
    // The source's stream may go with its shape; the copy keeps its picture.
    document.Archive()->DeleteStream(source->ArchiveName());
    // Releasing the copy's memory drops it to level 0, so the picture below must be decoded from
    // the copy's own stream; a stream shared with the source would be gone.
    copy->ReleaseMemory();
    EXPECT_EQ(copy->GetLevel(), 0);
    const auto bitmap = copy->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, picture));
}

// ---- Embedded data ----

struct EmbeddedCase {
    const char* Name;
    // Encoding of Buffer, such as Base64 or BinHex.
    const char* Filter;
    const char* Buffer;
    // Number of bytes the buffer must decode to; a negative size or one of 2^40 bytes counts as
    // corrupted.
    int64_t Size;
    Bytes Expected;
    // Message LoadFromXml must raise, or "" when it must succeed; on every error row the
    // resource's bytes come out empty.
    const char* Error;
};

class EmbeddedDataTest : public ResourceTest, public ::testing::WithParamInterface<EmbeddedCase> {};

TEST_P(EmbeddedDataTest, DecodesExactlyTheStatedSize)
{
    const EmbeddedCase& c = GetParam();
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    pugi::xml_node data = node.append_child("Data");
    xml::AddInteger(data, "Size", c.Size);
    xml::AddString(data, "Filter", c.Filter);
    xml::AddString(data, "Buffer", c.Buffer);
    auto resource = MakeResource<TdtpResource>();
    EXPECT_EQ(ErrorOf([&] { resource->LoadFromXml(node); }), c.Error);
    EXPECT_EQ(ResourceBytes(*resource), c.Expected);
}

// The four bytes each successful row decodes to, written as "AAEC/w==" in Base64 and "000102FF" in
// BinHex.
const Bytes kFour{0x00, 0x01, 0x02, 0xFF};

// From the rows: line breaks inside Base64 are skipped, BinHex takes either letter case, size 0
// reads nothing even under the unsupported Hex filter, and a size one byte off either way is
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EmbeddedDataTest,
    ::testing::Values(
        EmbeddedCase{"Base64", "Base64", "AAEC/w==", 4, kFour, ""},
        EmbeddedCase{"Base64WithLineBreaks", "Base64", "AAEC\r\n/w==", 4, kFour, ""},
        EmbeddedCase{"BinHex", "BinHex", "000102FF", 4, kFour, ""},
        EmbeddedCase{"BinHexLowerCase", "BinHex", "000102ff", 4, kFour, ""},
        EmbeddedCase{"SizeZeroReadsNothing", "Hex", "00", 0, {}, ""},
        EmbeddedCase{"Hex", "Hex", "000102FF", 4, {}, "Unsupported binary encoding"},
        EmbeddedCase{"SizeTooLarge", "Base64", "AAEC/w==", 5, {}, "Embedded data does not match its size"},
        EmbeddedCase{"SizeTooSmall", "BinHex", "000102FF", 3, {}, "Embedded data does not match its size"},
        EmbeddedCase{"NegativeSize", "Base64", "AAEC/w==", -4, {}, "Embedded data is corrupted"},
        EmbeddedCase{"HugeSize", "Base64", "AAEC/w==", int64_t{1} << 40, {}, "Embedded data is corrupted"},
        EmbeddedCase{"NotHex", "BinHex", "0G", 1, {}, "Embedded data is corrupted"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Outside files ----

TEST_F(ResourceTest, APathReadFromADocumentIsNeverWritten)
{
    // The document names, for External storage, a file that does not exist.
    const std::string target = dir / "planted.zpk";
    pugi::xml_document xml;
    pugi::xml_node node = xml.append_child("Image");
    xml::AddString(node, "FileName", target);
    xml::AddString(node, "Storage", "External");
    auto resource = MakeResource<TdtpBitmapResource>(&document);
    resource->LoadFromXml(node);
    // A path from a document that cannot be read gives a missing resource.
    EXPECT_TRUE(resource->IsMissing());

    const TBitmap32 picture = Picture(4, 4);
    // Setting a picture, saving and releasing must not create the named file, because that name
    // came from the document rather than from the program.
    resource->SetBitmap(&picture);
    pugi::xml_document saved;
    resource->SaveToXml(saved.append_child("Image"));
    resource->ReleaseMemory();
    EXPECT_FALSE(std::filesystem::exists(target));
    // The picture stays in memory instead.
    const auto bitmap = resource->Bitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, picture));
}

TEST_F(ResourceTest, OnlyRegularFilesAreRead)
{
    // A named pipe and a folder, both named like ZPK files, plus a path that does not exist: none
    // of them is read through XML.
    const std::string fifo = dir / "pipe.zpk";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.zpk");
    for (const std::string& name : {fifo, dir / "folder.zpk", dir / "absent.zpk"}) {
        pugi::xml_document xml;
        pugi::xml_node node = xml.append_child("Image");
        xml::AddString(node, "FileName", name);
        xml::AddString(node, "Storage", "External");
        auto resource = MakeResource<TdtpBitmapResource>(&document);
        resource->LoadFromXml(node);
        EXPECT_TRUE(resource->IsMissing()) << name;
        EXPECT_FALSE(resource->Bitmap()) << name;
    }
    // Loading any of them directly raises instead, naming the reason and the path.
    TdtpBitmapResource resource;
    EXPECT_EQ(ErrorOf([&] { resource.LoadFromFile(dir / "absent.zpk"); }),
              "File does not exist: " + (dir / "absent.zpk"));
    EXPECT_EQ(ErrorOf([&] { resource.LoadFromFile(fifo); }), "Not a regular file: " + fifo);
}

// ---- Purging ----

// Memory is counted in units of one 32 x 32 picture (4096 bytes); the byte budget is 100 units.
constexpr int64_t kUnit = 4096;

// Units gives each picture's height in 32-pixel rows, which is its decoded size in 4096-byte
// units; Locked lists resources held locked during the purge; Released lists those expected to
// lose their picture.
struct PurgeCase {
    const char* Name;
    std::vector<int> Units;  // per resource, most recently used first
    std::vector<int> Locked;
    std::vector<int> Released;
};

class PurgeTest : public ResourceTest, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeTest, KeepsTheMostRecentlyUsedWithinTheBudget)
{
    const PurgeCase& c = GetParam();
    TPurgeRules rules;
    // A budget of 100 × 4096 = 409600 bytes.
    rules.MaxKeptBytes = 100 * kUnit;
    list.SetRules(rules);

    std::vector<TResourcePtr<TdtpBitmapResource>> resources;
    std::vector<TBitmap32> pictures;
    for (size_t i = 0; i < c.Units.size(); ++i) {
        // One colour each, so that the encoded bytes are small beside the decoded picture.
        pictures.emplace_back(32, 32 * c.Units[i]);
        pictures.back().Clear(Color32(static_cast<uint8_t>(20 * i), 100, 7));
        resources.push_back(MakeResource<TdtpBitmapResource>(&document));
        resources.back()->SetBitmap(&pictures.back());
    }
    // Used last to first, so the first is the most recent.
    for (size_t i = resources.size(); i-- > 0;) resources[i]->Bitmap();
    // Touching from last to first leaves the first resource at the front of the list.
    ASSERT_EQ(list.List().front(), resources.front().get());

    // Locking does not count as a use: the order stays.
    for (int i : c.Locked) resources[i]->Lock();
    list.Purge();
    for (int i : c.Locked) resources[i]->Unlock();

    std::vector<int> released;
    // A level below 2 counts as released: the decoded picture is no longer held.
    for (size_t i = 0; i < resources.size(); ++i)
        if (resources[i]->GetLevel() < 2) released.push_back(static_cast<int>(i));
    EXPECT_EQ(released, c.Released);
    // A released picture decodes again from its bytes.
    for (size_t i = 0; i < resources.size(); ++i) {
        const auto bitmap = resources[i]->Bitmap();
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(SamePixels(*bitmap, pictures[i])) << i;
    }
}

// From the rows: ten or fewer resources lose nothing even at 600 units; otherwise resources are
// kept from the most recent on until the budget is crossed, so 60 + 60 = 120 units keeps two, and
// ten of eleven 1-unit resources stay. With twelve, the locked resource 11 is kept and 10 is
// released.
INSTANTIATE_TEST_SUITE_P(
    Table, PurgeTest,
    ::testing::Values(PurgeCase{"ElevenSmallReleaseTheLeastRecent", std::vector<int>(11, 1), {}, {10}},
                      PurgeCase{"TheResourceThatCrossesTheBudgetIsTheLastKept",
                                {60, 60, 60, 1, 1, 1, 1, 1, 1, 1, 1},
                                {},
                                {2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      PurgeCase{"LockedResourcesAreSkipped", std::vector<int>(12, 1), {11}, {10}},
                      PurgeCase{"TenOrFewerKeepEverything", std::vector<int>(10, 60), {}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ElapsedMs is how far the clock moves before Tick, Accesses the number of touches, Purges whether
// that Tick must purge.
struct TickCase {
    const char* Name;
    int ElapsedMs;
    int Accesses;
    bool Purges;
};

class TickTest : public ResourceTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, PurgesOnlyAfterTheIntervalAndEnoughAccesses)
{
    const TickCase& c = GetParam();
    auto now = std::chrono::steady_clock::time_point{};
    // The list reads time from this lambda, so the test moves the clock by hand instead of
    // sleeping.
    list.SetClock([&] { return now; });
    auto resource = MakeResource<TdtpResource>();
    for (int i = 0; i < c.Accesses; ++i) ResourceListTouch(resource.get());
    now += std::chrono::milliseconds(c.ElapsedMs);
    // A purge resets the access count to 0; without one the count is kept.
    EXPECT_EQ(list.Tick(), c.Purges);
    EXPECT_EQ(list.Accesses(), c.Purges ? 0 : c.Accesses);
    // The interval counts from the last purge.
    for (int i = 0; i < 30; ++i) ResourceListTouch(resource.get());
    now += std::chrono::milliseconds(1);
    // After 30 more touches and 1 ms, a list that just purged has waited only 1 ms and does not
    // purge; otherwise 2001 or 2002 ms and at least 50 accesses have built up, so it does.
    EXPECT_EQ(list.Tick(), !c.Purges);
}

// A purge needs more than 2000 ms and more than 20 accesses; exactly 2000 ms or exactly 20
// accesses is not enough.
INSTANTIATE_TEST_SUITE_P(Table, TickTest,
                         ::testing::Values(TickCase{"Both", 2001, 21, true},
                                           TickCase{"IntervalNotPassed", 2000, 21, false},
                                           TickCase{"TooFewAccesses", 2001, 20, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Two decoded pictures, the older used first, and rules under which the thread keeps only the newer one as
// soon as a purge is due.
class ThreadPurgeTest : public ResourceTest {
protected:
    void SetUp() override
    {
        // At most one kept, no interval to wait out, and a 1 ms wake setting, so a due purge
        // follows almost at once.
        Rules.MaxKept = 1;
        Rules.Interval = std::chrono::milliseconds(0);
        Rules.Wake = std::chrono::milliseconds(1);
        older->SetBitmap(&picture);
        newer->SetBitmap(&picture);
        // older is used before newer, so newer is the most recent and older the one a purge lets
        // go.
        older->Bitmap();
        newer->Bitmap();
    }
    // Waits, up to ten seconds, for the thread to let the older picture go.
    void WaitForThePurge()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The loop ends as soon as older drops below level 2 or ten seconds pass; in the latter
        // case the checks after it fail.
        while (older->GetLevel() == 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    TPurgeRules Rules;
    const TBitmap32 picture = Picture(8, 8);
    TResourcePtr<TdtpBitmapResource> older = MakeResource<TdtpBitmapResource>();
    TResourcePtr<TdtpBitmapResource> newer = MakeResource<TdtpBitmapResource>();
};

TEST_F(ThreadPurgeTest, TheThreadPurgesOnItsOwnAndStops)
{
    // With MinAccesses 0 a purge is due without any further use.
    Rules.MinAccesses = 0;
    list.SetRules(Rules);
    list.Start();
    WaitForThePurge();
    // After Stop the thread no longer runs; older was released to level 1 while newer kept level
    // 2.
    list.Stop();
    EXPECT_FALSE(list.Running());
    EXPECT_EQ(older->GetLevel(), 1);
    EXPECT_EQ(newer->GetLevel(), 2);
}

// The ids of this process's threads named "sc-resources", as the system lists them.
std::set<std::string> ResourceThreadIds()
{
    std::set<std::string> ids;
    // Each thread of the process has a folder under /proc/self/task whose comm file holds its
    // name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == "sc-resources") ids.insert(task.path().filename().string());
    }
    return ids;
}

// How many times the system has run the thread so far (the third number of its schedstat).
long long TimesRun(const std::string& id)
{
    // runs stays -1 if the schedstat file cannot be read.
    long long onCpu = 0, waited = 0, runs = -1;
    std::ifstream("/proc/self/task/" + id + "/schedstat") >> onCpu >> waited >> runs;
    return runs;
}

TEST_F(ThreadPurgeTest, TheThreadSleepsWhileNothingIsUsedAndWakesToPurgeWhenEnoughIs)
{
    // One access more than the pictures have had makes a purge due.
    Rules.MinAccesses = list.Accesses();
    list.SetRules(Rules);
    // Threads already carrying the name are noted first, so the new thread is the id that appears
    // only after Start.
    const std::set<std::string> before = ResourceThreadIds();
    list.Start();
    // The thread names itself once it runs.
    std::string id;
    // Polls up to 1000 times, a millisecond apart, since the name appears only once the thread has
    // run.
    for (int wait = 0; wait < 1000 && id.empty(); ++wait) {
        for (const std::string& each : ResourceThreadIds())
            if (!before.count(each)) id = each;
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(id.empty()) << "the thread is not listed under its name";

    // Too few accesses for a purge: a thread waking every millisecond to look would run hundreds of times
    // here.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The first 50 ms let it settle; over the next 300 ms it may run at most three more times.
    const long long resting = TimesRun(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(TimesRun(id) - resting, 3);
    EXPECT_EQ(older->GetLevel(), 2);

    // Enough accesses wake it, and it purges on its own.
    newer->Bitmap();
    WaitForThePurge();
    // The one extra access made the purge due, so older drops to level 1 while the newer, just
    // used, stays at 2.
    EXPECT_EQ(older->GetLevel(), 1);
    EXPECT_EQ(newer->GetLevel(), 2);

    // Once it has purged, it rests again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long purged = TimesRun(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(TimesRun(id) - purged, 3);
    list.Stop();
}

}  // namespace
