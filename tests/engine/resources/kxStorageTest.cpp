#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <latch>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "StorageTestSupport.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "engine/resources/kxStorage.h"
#include "tests/TestHome.h"

using namespace storage_test;

namespace {

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

void WriteFile(const std::string& fileName, const Bytes& bytes)
{
    TFileStream file(fileName, fmCreate);
    file.WriteBuffer(bytes);
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A small archive the layout and error tests start from: "Index.xml" then "Page0001.xml".
Bytes SmallArchive()
{
    TkxStorage storage;
    Put(storage, "Index.xml", TextBytes("<Document/>"));
    Put(storage, "Page0001.xml", TextBytes("<Page><Index>1</Index></Page>"));
    TMemoryStream saved;
    storage.SaveToStream(saved);
    return Bytes(saved.Bytes().begin(), saved.Bytes().end());
}

void StoreI32(Bytes& bytes, size_t at, int32_t v)
{
    StoreLE32(bytes.data() + at, static_cast<uint32_t>(v));
}
void StoreI64(Bytes& bytes, size_t at, int64_t v)
{
    StoreLE32(bytes.data() + at, static_cast<uint32_t>(v));
    StoreLE32(bytes.data() + at + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

}  // namespace

TEST(kxStorage, SavedArchiveReadsInAnIndependentReader)
{
    if (!HavePython()) GTEST_SKIP() << "python3 is missing; scripts/deps.sh installs it";
    TempDir dir;
    // Names of several lengths, an 8-bit name, an empty stream and one larger than the copy buffer.
    const std::vector<std::pair<std::string, Bytes>> streams = {
        {"Index.xml", TextBytes("<?xml version=\"1.0\"?><Document/>")},
        {"Fonts.dat", RandomBytes(70000, 1)},
        {"Page0001.xml", RandomBytes(200000, 2)},
        {"Empty", {}},
        {"Thumb0001.bmp", RandomBytes(61440, 3)},
        {"Caf\xe9", TextBytes("8-bit name")},
    };
    TkxStorage storage;
    storage.SetMemoryCache(100000);  // part of the data in a spilled working file
    for (const auto& [name, bytes] : streams) Put(storage, name, bytes);
    const std::string first = dir / "first.stor";
    storage.SaveToFile(first);

    fs::create_directory(dir / "out");
    int status = -1;
    const std::string listing =
        RunCommand("python3 '" + PeerReader() + "' --saved '" + first + "' '" + (dir / "out") + "'", status);
    ASSERT_EQ(status, 0) << listing;
    std::ostringstream expected;
    int64_t offset = 73;
    for (const auto& [name, bytes] : streams) offset += 20 + static_cast<int64_t>(name.size());
    expected << "index 69 " << streams.size() << "\n";
    for (const auto& [name, bytes] : streams) {
        expected << offset << " " << bytes.size() << " " << name << "\n";
        offset += static_cast<int64_t>(bytes.size());
    }
    EXPECT_EQ(listing, expected.str());
    for (size_t i = 0; i < streams.size(); ++i)
        EXPECT_EQ(ReadFileBytes(dir / ("out/" + std::to_string(i) + ".bin")), streams[i].second) << i;

    // Unchanged archives save to identical bytes: again, into a stream, and after a reload.
    const Bytes firstBytes = ReadFileBytes(first);
    storage.SaveToFile(dir / "second.stor");
    EXPECT_EQ(ReadFileBytes(dir / "second.stor"), firstBytes);
    TMemoryStream intoStream;
    intoStream.WriteBuffer("stale bytes at the start", 24);
    storage.SaveToStream(intoStream);
    EXPECT_EQ(Bytes(intoStream.Bytes().begin(), intoStream.Bytes().end()), firstBytes);
    TkxStorage reloaded;
    reloaded.LoadFromFile(first);
    reloaded.SaveToFile(dir / "third.stor");
    EXPECT_EQ(ReadFileBytes(dir / "third.stor"), firstBytes);
}

TEST(kxStorage, IndexOrderFollowsTheArchiveHistory)
{
    TempDir dir;
    TkxStorage storage;
    for (const char* name : {"Index.xml", "Page0001.xml", "Page0002.xml", "Page0003.xml"})
        Put(storage, name, TextBytes(name));
    storage.SaveToFile(dir / "a.stor");
    storage.LoadFromFile(dir / "a.stor");
    storage.DeleteStream("page0002.XML");                                // later entries move up
    storage.RenameStream("Page0003.xml", "Page0002.xml");                // keeps its place
    Put(storage, "INDEX.XML", TextBytes("a longer index than before"));  // keeps its place, takes the case
    Put(storage, "Fonts.dat", TextBytes("FNT"));                         // appended
    storage.SaveToFile(dir / "b.stor");

    std::vector<std::string> names;
    for (const auto& entry : ListFile(dir / "b.stor").Entries) names.push_back(entry.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"INDEX.XML", "Page0001.xml", "Page0002.xml", "Fonts.dat"}));
    TkxStorage check;
    check.LoadFromFile(dir / "b.stor");
    EXPECT_EQ(Get(check, "Page0002.xml"), TextBytes("Page0003.xml"));
    EXPECT_EQ(Get(check, "index.xml"), TextBytes("a longer index than before"));
}

TEST(kxStorage, DamagedHeadersAndIndexesRaiseAndLeaveTheArchiveEmpty)
{
    const Bytes good = SmallArchive();
    // Layout of the small archive: count at 69; first entry at 73 (offset, size, name length at 89, name).
    struct TCase {
        const char* What;
        std::function<void(Bytes&)> Damage;
        const char* Message;  // empty: reads
    };
    const std::vector<TCase> cases = {
        {"any second byte and text field",
         [](Bytes& b) { b[5] = 7, std::fill(b.begin() + 14, b.begin() + 69, 'x'); }, ""},
        {"version 0", [](Bytes& b) { b[4] = 0; }, ""},
        {"version 2", [](Bytes& b) { b[4] = 2; }, "File is wrong (future) version"},
        {"version 255", [](Bytes& b) { b[4] = 255; }, "File is wrong (future) version"},
        {"signature STOP", [](Bytes& b) { b[3] = 'P'; }, "File is not a storage file"},
        {"empty file", [](Bytes& b) { b.clear(); }, "File is not a storage file"},
        {"cut inside the head", [](Bytes& b) { b.resize(10); }, "File is not a storage file"},
        {"cut inside the index", [](Bytes& b) { b.resize(80); }, "File is not a storage file"},
        {"data cut short", [](Bytes& b) { b.pop_back(); }, "File is not a storage file"},
        {"index past the end", [](Bytes& b) { StoreI64(b, 6, 1 << 20); }, "File is not a storage file"},
        {"negative index offset", [](Bytes& b) { StoreI64(b, 6, -8); }, "File is not a storage file"},
        {"index inside the head", [](Bytes& b) { StoreI64(b, 6, 2); }, "File is not a storage file"},
        {"huge count", [](Bytes& b) { StoreI32(b, 69, 0x7fffffff); }, "File is not a storage file"},
        {"negative count", [](Bytes& b) { StoreI32(b, 69, -1); }, "File is not a storage file"},
        {"negative name length", [](Bytes& b) { StoreI32(b, 89, -5); }, "File is not a storage file"},
        {"huge name length", [](Bytes& b) { StoreI32(b, 89, 0x7ffffff0); }, "File is not a storage file"},
        {"negative size", [](Bytes& b) { StoreI64(b, 81, -1); }, "File is not a storage file"},
        {"huge size", [](Bytes& b) { StoreI64(b, 81, INT64_MAX); }, "File is not a storage file"},
        {"negative offset", [](Bytes& b) { StoreI64(b, 73, -100); }, "File is not a storage file"},
        {"offset past the end", [](Bytes& b) { StoreI64(b, 73, 1 << 20); }, "File is not a storage file"},
        {"offset near the top", [](Bytes& b) { StoreI64(b, 73, INT64_MAX - 2); },
         "File is not a storage file"},
        {"data inside the head", [](Bytes& b) { StoreI64(b, 73, 0); }, "File is not a storage file"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Bytes bytes = good;
        c.Damage(bytes);
        WriteFile(dir / "damaged.stor", bytes);
        TkxStorage storage;
        Put(storage, "before", TextBytes("dropped by the load"));
        TMemoryStream stream(bytes);
        EXPECT_EQ(ErrorOf([&] { storage.LoadFromStream(stream); }), c.Message);
        if (*c.Message) {
            EXPECT_EQ(storage.StreamCount(), 0);
        }
        EXPECT_EQ(ErrorOf([&] { storage.LoadFromFile(dir / "damaged.stor"); }), c.Message);
        if (*c.Message) {
            EXPECT_EQ(storage.StreamCount(), 0);
            EXPECT_EQ(storage.FileName(), "");
        } else {
            EXPECT_EQ(Get(storage, "Page0001.xml"), TextBytes("<Page><Index>1</Index></Page>"));
        }
    }
}

TEST(kxStorage, OverlappingBlocksOfAWorkingFileAreRefused)
{
    // Blocks of a working file are overwritten in place, so two entries sharing bytes would corrupt each
    // other; read-only sources may share bytes freely.
    Bytes bytes = SmallArchive();
    const int64_t firstData = 73 + 20 + 9 + 20 + 12;
    StoreI64(bytes, 73 + 20 + 9, firstData + 1);  // "Page0001.xml" starts inside "Index.xml"
    StoreI64(bytes, 73 + 20 + 9 + 8, 5);
    TempDir dir;
    WriteFile(dir / "shared.stor", bytes);
    TkxStorage storage;
    storage.LoadFromFile(dir / "shared.stor");
    EXPECT_EQ(Get(storage, "Page0001.xml"), TextBytes("Docum"));
    TMemoryStream stream(bytes);
    EXPECT_EQ(ErrorOf([&] { storage.LoadFromStream(stream); }), "File is not a storage file");
    EXPECT_EQ(ErrorOf([&] { storage.OpenWorkingFile(dir / "shared.stor"); }), "File is not a storage file");
}

TEST(kxStorage, MissingFileGivesAnEmptyArchive)
{
    TempDir dir;
    TkxStorage storage;
    Put(storage, "old", TextBytes("x"));
    EXPECT_NO_THROW(storage.LoadFromFile(dir / "missing.stor"));
    EXPECT_EQ(storage.StreamCount(), 0);
    EXPECT_EQ(storage.FileName(), "");
}

TEST(kxStorage, NamesAndLookups)
{
    TkxStorage storage;
    Put(storage, "Page0001.xml", TextBytes("one"));
    Put(storage, "Page0002.xml", TextBytes("two"));
    EXPECT_TRUE(storage.StreamExists("PAGE0001.XML"));
    EXPECT_FALSE(storage.StreamExists("Page0003.xml"));
    EXPECT_EQ(ErrorOf([&] { Get(storage, "Page0003.xml"); }),
              "Stream \"Page0003.xml\" not found in the storage");
    EXPECT_EQ(storage.GetStreamName(1), "Page0002.xml");
    EXPECT_EQ(storage.GetStreamName(2), "");
    EXPECT_EQ(storage.GetStreamName(-1), "");

    storage.RenameStream("Page0002.xml", "page0001.xml");  // no check: two entries of one name
    EXPECT_EQ(storage.StreamCount(), 2);
    EXPECT_EQ(Get(storage, "Page0001.xml"), TextBytes("one"));  // the first wins
    storage.DeleteStream("Page0001.xml");
    EXPECT_EQ(Get(storage, "Page0001.xml"), TextBytes("two"));
    storage.DeleteStream("nothing");
    storage.RenameStream("nothing", "else");
    EXPECT_EQ(storage.StreamCount(), 1);

    for (const auto& [name, temp] : std::vector<std::pair<std::string, bool>>{
             {"TMP1234567.zpk", true}, {"TMP", true}, {"tmp1234567.zpk", false}, {"TM", false}, {"", false}})
        EXPECT_EQ(TkxStorage::IsTempName(name), temp) << name;
    for (int i = 0; i < 50; ++i) {
        const std::string name = storage.NewTempName(".zpk");
        ASSERT_EQ(name.size(), 14u);
        EXPECT_TRUE(TkxStorage::IsTempName(name));
        EXPECT_EQ(name.find_first_not_of("0123456789", 3), 10u);
        EXPECT_EQ(name.substr(10), ".zpk");
        EXPECT_FALSE(storage.StreamExists(name));
        Put(storage, name, {});
    }
}

TEST(kxStorage, WorkingFileReusesSpaceAndKeepsTheIndexRegionFree)
{
    // The same edits in a working store spilled to a temporary file, which may be written over in place, and
    // in the archive's own file (direct mode), where a rewrite never lands on bytes the file still names.
    struct TStep {
        const char* Name;
        size_t Size;  // 0: delete
        int64_t Spilled, Direct;
    };
    const std::vector<TStep> steps = {
        {"A", 1000, 12 + 512, 12 + 512},  // behind the empty index and its reserve
        {"B", 1000, 1524, 1524},
        {"C", 1000, 2524, 2524},
        {"B", 1000, 1524, 3524},  // same size: in place, or behind the blocks the file names
        {"B", 0, 0, 0},           // a 1000-byte gap after A
        {"A", 1500, 3524, 3524},  // its own block still counts: to the end
        {"C", 800, 2524, 566},    // smaller: in place, or into the freed space in front of the lowest block
        {"D", 900, 5024, 1366},   // the spilled store's gap is too small
        {"E", 200, 3324, 2266},   // fills the spilled store's gap after C exactly
    };
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "spilled");
        TempDir dir;
        const std::optional<std::string> oldTmp =
            ::getenv("TMPDIR") ? std::optional(::getenv("TMPDIR")) : std::nullopt;
        fs::create_directory(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        std::string file = dir / "work.stor";
        TkxStorage storage;
        if (direct) {
            storage.OpenWorkingFile(file);
            EXPECT_EQ(storage.FileName(), file);
        } else {
            storage.SetMemoryCache(0);
        }

        // Offsets as the working file's own index states them.
        auto at = [&](const std::string& name) {
            if (!direct && fs::exists(dir / "tmp")) {
                const auto spilled = FilesIn(dir / "tmp");
                if (!spilled.empty()) file = dir / ("tmp/" + spilled.front());
            }
            return OffsetOf(ListFile(file), name);
        };
        for (const TStep& step : steps) {
            SCOPED_TRACE(std::string(step.Name) + " " + std::to_string(step.Size));
            if (step.Size == 0) {
                storage.DeleteStream(step.Name);
                continue;
            }
            Put(storage, step.Name, Bytes(step.Size, static_cast<uint8_t>(step.Name[0] + step.Size % 7)));
            EXPECT_EQ(at(step.Name), direct ? step.Direct : step.Spilled);
        }
        EXPECT_EQ(ListFile(file).IndexOffset, 14);

        // Long names grow the index into the first blocks, which move away each time.
        for (int i = 0; i < 40; ++i) {
            Put(storage, std::string(60, 'n') + std::to_string(i),
                Bytes(static_cast<size_t>(i * 37 % 500), 'x'));
            Put(storage, "empty" + std::to_string(i), {});
            ExpectWorkingLayout(file);
        }
        TkxStorage reader;
        reader.LoadFromFile(file);
        EXPECT_EQ(reader.StreamCount(), storage.StreamCount());
        EXPECT_EQ(Get(reader, "C"), Bytes(800, 'C' + 800 % 7));
        EXPECT_EQ(Get(reader, "A"), Bytes(1500, 'A' + 1500 % 7));
        EXPECT_EQ(Get(reader, std::string(60, 'n') + "39"), Bytes(39 * 37 % 500, 'x'));
        reader.Clear();
        storage.Clear();
        if (oldTmp)
            ::setenv("TMPDIR", oldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
}

TEST(kxStorage, DirectModeRewritesReuseTheSpaceTheyFree)
{
    // Every rewrite in the archive's own file goes to free space; the space it leaves is taken again, so
    // rewriting streams over and over does not let the file grow without end.
    TempDir dir;
    const std::string file = dir / "direct.mkw";
    TkxStorage storage;
    storage.OpenWorkingFile(file);
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        for (const char* name : {"Index.xml", "Page0001.xml", "Page0002.xml"}) {
            const size_t size = 1000 + random() % 30000;
            Put(storage, name, RandomBytes(size, static_cast<unsigned>(round)));
        }
        ExpectWorkingLayout(file);
    }
    // 60 rounds of about 50 KB each: without reuse the file would pass 2 MB.
    EXPECT_LT(static_cast<int64_t>(fs::file_size(file)), 4 * 3 * 31000);
    TkxStorage reader;
    reader.LoadFromFile(file);
    EXPECT_EQ(reader.StreamCount(), 3);
}

TEST(kxStorage, DirectModeOpensAFileLeftBetweenIndexSwitches)
{
    // A crash after the index pointer switched to the copy behind the data, before the index at 14 was
    // rewritten: the pointer names the copy and the bytes at 14 are anything. The file reads as it is, and
    // the next change writes around the copy and brings the index back to 14.
    TempDir dir;
    const std::string file = dir / "left.mkw";
    {
        TkxStorage storage;
        storage.OpenWorkingFile(file);
        Put(storage, "Index.xml", TextBytes("<Document/>"));
        Put(storage, "Page0001.xml", RandomBytes(70000, 4));
    }
    Bytes bytes = ReadFileBytes(file);
    const TListing listing = ListFile(file);
    int64_t indexLength = 4;
    for (const auto& entry : listing.Entries) indexLength += 20 + static_cast<int64_t>(entry.Name.size());
    const int64_t copy = static_cast<int64_t>(bytes.size());
    bytes.insert(bytes.end(), bytes.begin() + 14, bytes.begin() + 14 + indexLength);
    StoreI64(bytes, 6, copy);
    std::fill(bytes.begin() + 14, bytes.begin() + 14 + indexLength, 0xEE);
    WriteFile(file, bytes);

    TkxStorage storage;
    storage.OpenWorkingFile(file);
    EXPECT_EQ(Get(storage, "Page0001.xml"), RandomBytes(70000, 4));
    Put(storage, "Page0002.xml", RandomBytes(5000, 5));
    const int64_t page2 = OffsetOf(ListFile(file), "Page0002.xml");
    EXPECT_TRUE(page2 + 5000 <= copy || page2 >= copy + indexLength)
        << "written over the index the file named";
    ExpectWorkingLayout(file);
    Put(storage, "Index.xml", TextBytes("<Document Pages=\"2\"/>"));
    ExpectWorkingLayout(file);
    TkxStorage reader;
    reader.LoadFromFile(file);
    EXPECT_EQ(Get(reader, "Page0001.xml"), RandomBytes(70000, 4));
    EXPECT_EQ(Get(reader, "Page0002.xml"), RandomBytes(5000, 5));
    EXPECT_EQ(Get(reader, "Index.xml"), TextBytes("<Document Pages=\"2\"/>"));
}

TEST(kxStorage, AnUpdateCommitsItsIndexOnceAtTheEnd)
{
    // Many streams in one update, with long names, so that the index outgrows the space in front of the
    // first blocks; until EndUpdate the archive's own file still names what it held before.
    TempDir dir;
    const std::string file = dir / "update.mkw";
    TkxStorage storage;
    storage.OpenWorkingFile(file);
    Put(storage, "Index.xml", Bytes(300, 'i'));
    storage.BeginUpdate();
    storage.BeginUpdate();
    for (int i = 0; i < 300; ++i)
        Put(storage, std::string(40, 'p') + std::to_string(i), Bytes(static_cast<size_t>(i * 53 % 700), 'a'));
    Put(storage, "Index.xml", Bytes(900, 'j'));
    storage.DeleteStream(std::string(40, 'p') + "7");
    EXPECT_EQ(Get(storage, std::string(40, 'p') + "299"), Bytes(299 * 53 % 700, 'a'));
    storage.EndUpdate();
    {
        TkxStorage reader;
        reader.LoadFromFile(file);
        EXPECT_EQ(reader.StreamCount(), 1);
        EXPECT_EQ(Get(reader, "Index.xml"), Bytes(300, 'i'));
    }
    storage.EndUpdate();
    storage.EndUpdate();  // one too many is ignored
    ExpectWorkingLayout(file);
    TkxStorage reader;
    reader.LoadFromFile(file);
    EXPECT_EQ(reader.StreamCount(), 300);
    EXPECT_EQ(Get(reader, "Index.xml"), Bytes(900, 'j'));
    EXPECT_FALSE(reader.StreamExists(std::string(40, 'p') + "7"));
    for (const int i : {0, 1, 150, 299})
        EXPECT_EQ(Get(reader, std::string(40, 'p') + std::to_string(i)),
                  Bytes(static_cast<size_t>(i * 53 % 700), 'a'));
    // The same document saved as a compact archive reads the same.
    TMemoryStream saved;
    storage.SaveToStream(saved);
    TkxStorage copy;
    copy.LoadFromStream(saved);
    EXPECT_EQ(copy.StreamCount(), 300);
    EXPECT_EQ(Get(copy, std::string(40, 'p') + "150"), Bytes(150 * 53 % 700, 'a'));
}

TEST(kxStorage, AnIndexLongerThanAllTheDataStillLeavesEveryStreamWhole)
{
    // Thousands of one-byte streams in one update of the store in memory: the index that covers them at the
    // end is far longer than their data, so every block goes behind the index region, none into it.
    TkxStorage storage;
    storage.BeginUpdate();
    for (int i = 0; i < 3000; ++i)
        Put(storage, std::string(40, 'n') + std::to_string(i), Bytes(1, static_cast<uint8_t>(i)));
    storage.EndUpdate();
    TMemoryStream saved;
    storage.SaveToStream(saved);
    TkxStorage copy;
    copy.LoadFromStream(saved);
    ASSERT_EQ(copy.StreamCount(), 3000);
    for (int i = 0; i < 3000; ++i) {
        const std::string name = std::string(40, 'n') + std::to_string(i);
        ASSERT_EQ(Get(storage, name), Bytes(1, static_cast<uint8_t>(i))) << name;
        ASSERT_EQ(Get(copy, name), Bytes(1, static_cast<uint8_t>(i))) << name;
    }
}

TEST(kxStorage, AFullDocumentSavesAndReopensWhole)
{
    // Every page adds streams to the archive: a save whose cost per stream grew with the streams already
    // there would take minutes here instead of seconds.
    InitializeUnits();
    TdtpDocument original;
    // Drawing 9999 thumbnails would only measure the page painter.
    original.SetStoreThumbnails(false);
    original.SetPageCount(kMaxPageCount);
    original.SetCurrentPageIndex(kMaxPageCount - 1);
    auto shape = std::make_unique<TdtpShape>();
    shape->SetName("last");
    original.AddShape(std::move(shape));
    TMemoryStream saved;
    original.SaveToStream(saved);
    saved.SetPosition(0);
    TdtpDocument reloaded;
    reloaded.LoadFromStream(saved);
    ASSERT_EQ(reloaded.PageCount(), kMaxPageCount);
    reloaded.SetCurrentPageIndex(kMaxPageCount - 1);
    ASSERT_EQ(reloaded.ShapeCount(), 1);
    EXPECT_EQ(reloaded.GetShape(0)->Name(), "last");
    EXPECT_TRUE(reloaded.Archive()->StreamExists(PageStreamName(kMaxPageCount)));
}

TEST(kxStorage, AutoSaveEditsTheFileInPlace)
{
    TempDir dir;
    const std::string file = dir / "project.mkw";
    {
        TkxStorage plain;
        Put(plain, "Index.xml", TextBytes("saved"));
        plain.SaveToFile(file);
    }
    TkxStorage storage;
    storage.SetFileName(file);
    EXPECT_EQ(storage.FileName(), file);
    Put(storage, "dropped", TextBytes("not saved"));
    storage.SetAutoSave(true);  // reopens the file; unsaved changes go
    EXPECT_TRUE(storage.AutoSave());
    EXPECT_FALSE(storage.StreamExists("dropped"));
    EXPECT_EQ(storage.FileName(), file);

    Put(storage, "Page0001.xml", TextBytes("written at once"));
    TkxStorage other;
    other.LoadFromFile(file);
    EXPECT_EQ(Get(other, "Page0001.xml"), TextBytes("written at once"));
    EXPECT_EQ(Get(other, "Index.xml"), TextBytes("saved"));
    other.Clear();

    const Bytes before = ReadFileBytes(file);
    storage.SaveToFile(file);  // always current: nothing to do
    EXPECT_EQ(ReadFileBytes(file), before);
    storage.SaveToFile(dir / "copy.mkw");
    EXPECT_EQ(ListFile(dir / "copy.mkw").IndexOffset, 69);

    storage.SetAutoSave(false);
    EXPECT_EQ(storage.FileName(), file);
    EXPECT_EQ(Get(storage, "Page0001.xml"), TextBytes("written at once"));

    // A new name in AutoSave mode creates a working file.
    storage.SetAutoSave(true);
    storage.SetFileName(dir / "new.mkw");
    Put(storage, "x", TextBytes("y"));
    other.LoadFromFile(dir / "new.mkw");
    EXPECT_EQ(Get(other, "x"), TextBytes("y"));

    storage.SetFileName("");  // closes the file, in either mode
    EXPECT_EQ(storage.FileName(), "");
    EXPECT_EQ(storage.StreamCount(), 0);
}

TEST(kxStorage, SavingOntoItsSourceFile)
{
    // Names that lead to the source on disk, and one that differs only in letter case and is another file.
    struct TCase {
        const char* What;
        std::string Target;
        bool SameFile;
    };
    TempDir dir;
    const std::string source = dir / "logo.mkw";
    const std::vector<TCase> cases = {
        {"same name", source, true},
        {"dotted path", dir.Path() + "/./logo.mkw", true},
        {"hard link", dir / "hard.mkw", true},
        {"symbolic link", dir / "link.mkw", true},
        {"other letter case", dir / "LOGO.mkw", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const char* name : {"logo.mkw", "hard.mkw", "link.mkw", "LOGO.mkw"}) fs::remove(dir / name);
        {
            TkxStorage first;
            Put(first, "Index.xml", TextBytes("first"));
            Put(first, "Page0001.xml", RandomBytes(100000, 5));
            first.SaveToFile(source);
        }
        if (c.Target == dir / "hard.mkw") fs::create_hard_link(source, c.Target);
        if (c.Target == dir / "link.mkw") fs::create_symlink(source, c.Target);
        const Bytes original = ReadFileBytes(source);

        TkxStorage storage;
        storage.LoadFromFile(source);
        Put(storage, "Index.xml", TextBytes("second, longer than the first"));
        storage.SaveToFile(c.Target);
        EXPECT_EQ(storage.FileName(), c.SameFile ? "" : source);
        EXPECT_EQ(Get(storage, "Page0001.xml"), RandomBytes(100000, 5));  // still readable after the save

        TkxStorage check;
        check.LoadFromFile(c.Target);
        EXPECT_EQ(Get(check, "Index.xml"), TextBytes("second, longer than the first"));
        EXPECT_EQ(Get(check, "Page0001.xml"), RandomBytes(100000, 5));
        if (c.Target == dir / "link.mkw") {
            EXPECT_TRUE(fs::is_symlink(c.Target));
        }
        if (!c.SameFile) {
            EXPECT_EQ(ReadFileBytes(source), original);
        }
    }
}

TEST(kxStorage, FailedSaveLeavesThePreviousFile)
{
    TempDir dir;
    const std::string file = dir / "logo.mkw";
    TkxStorage storage;
    Put(storage, "Index.xml", TextBytes("previous"));
    storage.SaveToFile(file);
    const Bytes previous = ReadFileBytes(file);
    Put(storage, "Page0001.xml", RandomBytes(300000, 9));

    // A write error part-way: files may not grow past 64 KiB for the length of one save.
    {
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &old);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 65536;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::string error = ErrorOf([&] { storage.SaveToFile(file); });
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &old, nullptr);
        // The system's reason, and the file being saved.
        EXPECT_EQ(error, "Cannot write file \"" + file + "\". File too large");
    }
    EXPECT_EQ(ReadFileBytes(file), previous);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"logo.mkw"});  // no temporary file left

    // A stream that refuses to take more than a few bytes.
    class TShortStream : public TMemoryStream {
    public:
        size_t Write(const void* buffer, size_t count) override
        {
            return TMemoryStream::Write(buffer, std::min<size_t>(count, Size() < 100 ? count : 0));
        }
    } shortStream;
    EXPECT_EQ(ErrorOf([&] { storage.SaveToStream(shortStream); }), "Stream write error");

    // The archive is unharmed and saves once the fault is gone.
    storage.SaveToFile(file);
    TkxStorage check;
    check.LoadFromFile(file);
    EXPECT_EQ(Get(check, "Page0001.xml"), RandomBytes(300000, 9));
}

TEST(kxStorage, ReadOnlyFolderFailsTheSave)
{
    TempDir dir;
    const std::string file = dir / "logo.mkw";
    {
        TkxStorage storage;
        Put(storage, "Index.xml", TextBytes("previous"));
        storage.SaveToFile(file);
    }
    const Bytes previous = ReadFileBytes(file);
    ::chmod(dir.Path().c_str(), 0555);
    ::chmod(file.c_str(), 0644);
    auto saveRefused = [&] {
        TkxStorage storage;
        storage.LoadFromFile(file);
        Put(storage, "Index.xml", TextBytes("next"));
        return !ErrorOf([&] { storage.SaveToFile(file); }).empty();
    };
    EXPECT_EQ(RunUnprivileged([&] { return saveRefused() ? 0 : 1; }), 0) << "the save was not refused";
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadFileBytes(file), previous);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"logo.mkw"});
}

class kxStorageTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = ::getenv("TMPDIR")) FOldTmp = old;
        ::setenv("TMPDIR", FDir.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (FOldTmp)
            ::setenv("TMPDIR", FOldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::vector<std::string> TempFiles() const { return FilesIn(FDir.Path()); }

    TempDir FDir;
    std::optional<std::string> FOldTmp;
};

TEST_F(kxStorageTempFolder, WorkingStoreSpillsToATemporaryFileThatResetDeletes)
{
    {
        TkxStorage storage;
        storage.SetMemoryCache(65536);
        Put(storage, "small", Bytes(30000, 's'));
        EXPECT_TRUE(TempFiles().empty());
        Put(storage, "large", RandomBytes(100000, 4));
        const auto files = TempFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].rfind("~TMPsigilcraft." + std::to_string(::getpid()) + ".", 0), 0u);
        EXPECT_EQ(files[0].substr(files[0].size() - 4), ".tmp");
        EXPECT_EQ(storage.FileName(), "");  // a temporary working file is not the archive's file
        storage.DeleteStream("large");      // stays a file while it shrinks
        EXPECT_EQ(TempFiles().size(), 1u);
        EXPECT_EQ(Get(storage, "small"), Bytes(30000, 's'));
        storage.Clear();
        EXPECT_TRUE(TempFiles().empty());
        Put(storage, "again", Bytes(70000, 'g'));
        EXPECT_EQ(TempFiles().size(), 1u);
    }
    EXPECT_TRUE(TempFiles().empty());  // destruction deletes it too

    // Loading a stream larger than the cache goes straight to a file.
    TkxStorage big;
    Put(big, "x", RandomBytes(200000, 6));
    TMemoryStream saved;
    big.SaveToStream(saved);
    TkxStorage storage;
    storage.SetMemoryCache(65536);
    storage.LoadFromStream(saved);
    EXPECT_EQ(TempFiles().size(), 1u);
    EXPECT_EQ(Get(storage, "x"), RandomBytes(200000, 6));
}

TEST_F(kxStorageTempFolder, MissingTemporaryFolderIsReported)
{
    ::setenv("TMPDIR", (FDir / "missing").c_str(), 1);
    TkxStorage storage;
    storage.SetMemoryCache(1000);
    Put(storage, "fits", Bytes(100, 'f'));
    EXPECT_EQ(ErrorOf([&] { Put(storage, "spills", Bytes(2000, 's')); }), "Unable to create temporary file");
    EXPECT_EQ(Get(storage, "fits"), Bytes(100, 'f'));
    EXPECT_FALSE(storage.StreamExists("spills"));
}

TEST(kxStorage, TruncatedSourceFailsTheReadInsteadOfGivingZeros)
{
    TempDir dir;
    const std::string file = dir / "logo.mkw";
    TkxStorage writer;
    Put(writer, "Page0001.xml", RandomBytes(100000, 8));
    writer.SaveToFile(file);
    TkxStorage storage;
    storage.LoadFromFile(file);
    fs::resize_file(file, 50000);  // no mandatory share modes here: someone else cut the file
    TMemoryStream dest;
    EXPECT_THROW(storage.ReadStream("Page0001.xml", dest), EReadError);
}

namespace {

// A destination whose writes run a callback, standing in for an event handler that reaches back into the
// archive while it is busy.
class TCallbackStream : public TMemoryStream {
public:
    explicit TCallbackStream(std::function<void()> onWrite) : FOnWrite(std::move(onWrite)) {}
    size_t Write(const void* buffer, size_t count) override
    {
        if (FOnWrite) FOnWrite();
        return TMemoryStream::Write(buffer, count);
    }

private:
    std::function<void()> FOnWrite;
};

}  // namespace

TEST(kxStorage, NestedCallOnTheSameThreadIsRefused)
{
    TkxStorage storage;
    Put(storage, "Index.xml", TextBytes("data"));
    std::string nested;
    TCallbackStream dest([&] { nested = ErrorOf([&] { storage.StreamCount(); }); });
    storage.ReadStream("Index.xml", dest);
    EXPECT_EQ(nested, "Warning: recursive call to kxStorage from event");
    EXPECT_EQ(Bytes(dest.Bytes().begin(), dest.Bytes().end()), TextBytes("data"));
    // The lock was released: the archive works again.
    EXPECT_EQ(storage.StreamCount(), 1);

    TCallbackStream failing([&] { throw EWriteError("Stream write error"); });
    EXPECT_THROW(storage.ReadStream("Index.xml", failing), EWriteError);
    EXPECT_EQ(storage.StreamCount(), 1);
}

TEST(kxStorage, AnotherThreadWaitsForTheArchive)
{
    TkxStorage storage;
    Put(storage, "Index.xml", TextBytes("data"));
    std::latch inside(1), release(1);
    std::atomic<bool> otherDone = false;
    std::string otherError;
    TCallbackStream dest([&] {
        inside.count_down();
        release.wait();
    });
    std::thread reader([&] { storage.ReadStream("Index.xml", dest); });
    inside.wait();
    std::thread other([&] {
        otherError = ErrorOf([&] { storage.StreamExists("Index.xml"); });
        otherDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherDone);  // still waiting for the section
    release.count_down();
    reader.join();
    other.join();
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(otherError, "");
}

TEST(QuickMemStream, StreamOperations)
{
    TQuickMemStream stream;
    EXPECT_EQ(stream.Write("a", 1), 1u);
    EXPECT_EQ(stream.Capacity(), 8192);
    Bytes block(8192, 'b');
    stream.WriteBuffer(block.data(), block.size());
    EXPECT_EQ(stream.Size(), 8193);
    EXPECT_EQ(stream.Capacity(), 32768);

    // Seek does not clamp; nothing moves at a negative position.
    EXPECT_EQ(stream.Seek(-10, TSeekOrigin::soBeginning), -10);
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.Write("x", 1), 0u);
    EXPECT_EQ(stream.Seek(5, TSeekOrigin::soEnd), 8198);
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.Write("z", 1), 1u);  // the five bytes between are zero
    EXPECT_EQ(stream.Size(), 8199);
    EXPECT_EQ(stream.Bytes()[8193], 0);
    EXPECT_EQ(stream.Bytes()[8198], 'z');

    stream.Seek(0, TSeekOrigin::soBeginning);
    char two[2] = {};
    EXPECT_EQ(stream.Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(stream.Seek(-1, TSeekOrigin::soCurrent), 1);

    stream.Seek(0, TSeekOrigin::soEnd);
    stream.SetSize(0);  // below the position: the position follows
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Capacity(), 8192);
    stream.SetSize(3);  // growing shows zeros, not old bytes
    EXPECT_EQ(Bytes(stream.Bytes().begin(), stream.Bytes().end()), Bytes(3, 0));
    EXPECT_THROW(stream.SetSize(-1), EStreamError);
    EXPECT_THROW(stream.Seek(INT64_MAX, TSeekOrigin::soEnd), EStreamError);
    stream.Seek(INT64_MAX - 1, TSeekOrigin::soBeginning);
    EXPECT_EQ(stream.Write("x", 1), 0u);  // no overflow of position + count
}

TEST(QuickMemStream, CarriesArchiveStreams)
{
    TkxStorage storage;
    TQuickMemStream source;
    const Bytes xml = RandomBytes(50000, 12);
    source.WriteBuffer(xml.data(), xml.size());
    storage.WriteStream("Page0001.xml", source);
    TQuickMemStream dest;
    dest.WriteBuffer("old content that is longer than nothing", 39);
    storage.ReadStream("Page0001.xml", dest);
    EXPECT_EQ(dest.Position(), 0);
    EXPECT_EQ(Bytes(dest.Bytes().begin(), dest.Bytes().end()), xml);
}
