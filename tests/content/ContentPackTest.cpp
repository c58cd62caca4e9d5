/*
 * Tests how content packs (zip archives) are unpacked into one flat folder. Entry names are cut to
 * their last component, and bad names are skipped and reported. A link in the way is replaced, not
 * followed, and packs over their limits are refused before any file is written. The fixture builds
 * the sample packs once per suite in a shared temporary folder, and each test unpacks into a fresh
 * "Animals" folder under its own temporary root. If the packs could not be built, the returned
 * reason becomes the skip message of every fixture test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Peers.h"
#include "content/ContentPack.h"
#include "platform/Streams.h"

namespace {

namespace fs = std::filesystem;

// Lists only the names directly inside the folder, without recursing, as a set so the directory
// iterator's order cannot affect a comparison.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ContentPack : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so all tests share the same packs; a non-empty
    // string from MakeContentPacks is kept as the skip reason.
    static void SetUpTestSuite()
    {
        FPacks = new peers::TTempDir;
        FSkip = peers::MakeContentPacks(FPacks->Path());
    }
    // Nulls the pointer after deleting, so Pack can no longer reach the removed folder.
    static void TearDownTestSuite()
    {
        delete FPacks;
        FPacks = nullptr;
    }
    void SetUp() override
    {
        // Skips before the target is made, so a skipped test creates nothing; the target must
        // exist beforehand because some tests place files in it before unpacking.
        if (!FSkip.empty()) GTEST_SKIP() << FSkip;
        fs::create_directory(FTarget);
    }
    static std::string Pack(const std::string& name) { return FPacks->Path() + "/" + name; }

    static peers::TTempDir* FPacks;
    static std::string FSkip;
    // Each test gets its own root, so files never carry over between tests; FTarget is built from
    // FRoot and relies on FRoot being declared first, since members initialise in declaration
    // order.
    peers::TTempDir FRoot;
    const std::string FTarget = FRoot.Path() + "/Animals";
};

peers::TTempDir* ContentPack::FPacks = nullptr;
std::string ContentPack::FSkip;

// A name is split on both '/' and '\\' and only the last component is kept, so "../x" becomes "x"
// and "C:\\Windows\\win.ini" becomes "win.ini"; an empty, "." or ".." component, a control byte
// (tab, NUL, DEL, "\xC2\x85"), or more than kMaxPackNameBytes bytes gives "", while other
// non-ASCII bytes pass.
TEST(ContentPackNames, OnlyTheLastComponentOfAPlainName)
{
    const struct {
        std::string Stored, Expected;
    } cases[] = {
        {"Star.png", "Star.png"},
        {"a/b/Star.PNG", "Star.PNG"},
        {"a\\b\\Star.png", "Star.png"},
        {"../x", "x"},
        {"/abs", "abs"},
        {"a\\..\\b", "b"},
        {"C:\\Windows\\win.ini", "win.ini"},
        {"\xE6\x98\x9F.png", "\xE6\x98\x9F.png"},
        {"folder/", ""},
        {"folder\\", ""},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {"a\\.", ""},
        {"tab\tname.png", ""},
        {std::string("nul\0.png", 8), ""},
        {"del\x7F.png", ""},
        {"next\xC2\x85line.png", ""},
        {std::string(kMaxPackNameBytes, 'n'), std::string(kMaxPackNameBytes, 'n')},
        {std::string(kMaxPackNameBytes + 1, 'n'), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PackEntryFileName(c.Stored), c.Expected) << c.Stored;
}

TEST_F(ContentPack, UnpacksEveryFileFlatIntoTheFolder)
{
    // Four entries are written, a nested zip among them as an ordinary file; the folder entry
    // "shapes/" is reported in Skipped and creates no subfolder.
    const TPackResult result = UnpackContentPack(Pack("flat.zip"), FTarget, TPackLimits{});
    EXPECT_EQ(Names(FTarget), (std::set<std::string>{"Star.png", "Moon.png", "Sun.png", "Thumbnails.zip"}));
    EXPECT_EQ(peers::FileText(FTarget + "/Star.png"), "star 1");
    EXPECT_EQ(peers::FileText(FTarget + "/Moon.png"), "moon 1");
    EXPECT_EQ(peers::FileText(FTarget + "/Sun.png"), "sun 1");
    EXPECT_EQ(result.Written.size(), 4u);
    EXPECT_EQ(result.Skipped, std::vector<std::string>{"shapes/"});

    // The same pack from memory gives the same files.
    peers::TTempDir other;
    UnpackContentPack(ReadFileBytes(Pack("flat.zip")), other.Path(), TPackLimits{});
    EXPECT_EQ(Names(other.Path()), Names(FTarget));
}

TEST_F(ContentPack, ASecondPackReplacesFilesOfTheSameName)
{
    // The second pack overwrites Star and Moon, while Sun keeps its first content, so files the
    // second pack does not replace survive.
    UnpackContentPack(Pack("flat.zip"), FTarget, TPackLimits{});
    UnpackContentPack(Pack("flat2.zip"), FTarget, TPackLimits{});
    EXPECT_EQ(peers::FileText(FTarget + "/Star.png"), "star 2");
    EXPECT_EQ(peers::FileText(FTarget + "/Moon.png"), "moon 2");
    EXPECT_EQ(peers::FileText(FTarget + "/Sun.png"), "sun 1");
}

TEST_F(ContentPack, HostileNamesStayInsideTheFolder)
{
    // The root must hold only Animals, so nothing escaped upward. Names reduced to a valid last
    // component land in the target, and every other entry is reported in Skipped under its stored
    // name.
    const TPackResult result = UnpackContentPack(Pack("hostile.zip"), FTarget, TPackLimits{});
    EXPECT_EQ(Names(FRoot.Path()), std::set<std::string>{"Animals"});
    EXPECT_EQ(Names(FTarget), (std::set<std::string>{"x", "abs", "b", "good.png"}));
    EXPECT_EQ(peers::FileText(FTarget + "/b"), "backslashes");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FRoot.Path()))
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
    // The control byte is reported as code page 437 shows it.
    EXPECT_EQ(std::set<std::string>(result.Skipped.begin(), result.Skipped.end()),
              (std::set<std::string>{"..", "dir/.", "ctl\u263A.png", "link.png", "escape", "../up/"}));
}

TEST_F(ContentPack, ALinkInPlaceOfAFileIsReplacedNotFollowed)
{
    const std::string victim = FRoot.Path() + "/victim";
    // A file outside the target that writing through the link would overwrite.
    WriteFileAtomically(victim, std::vector<uint8_t>{'k', 'e', 'e', 'p'});
    fs::create_symlink(victim, FTarget + "/Star.png");
    // The link itself must be replaced: the victim still reads "keep", and Star.png becomes a
    // regular file with the pack's content.
    UnpackContentPack(Pack("flat.zip"), FTarget, TPackLimits{});
    EXPECT_EQ(peers::FileText(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(FTarget + "/Star.png"));
    EXPECT_EQ(peers::FileText(FTarget + "/Star.png"), "star 1");
}

// Each case lowers one limit. big.zip fails with 1 << 20 as the first value and fits with 3 << 20,
// but 100 as the third value still refuses it. many.zip fails with 10 as the second value and fits
// with 50. A refused pack must leave the folder empty.
TEST_F(ContentPack, PacksBeyondTheLimitsWriteNothing)
{
    const struct {
        const char* Pack;
        TPackLimits Limits;
        bool Fits;
    } cases[] = {
        {"big.zip", {1 << 20, 100, 2000}, false},
        {"big.zip", {3 << 20, 100, 2000}, true},
        // 3 MiB of zeros packed into a few KiB: a bomb by its ratio alone.
        {"big.zip", {3 << 20, 100, 100}, false},
        {"many.zip", {1 << 20, 10}, false},
        {"many.zip", {1 << 20, 50}, true},
    };
    for (const auto& c : cases) {
        // A new folder per case, so files left by one case cannot hide a failure in the next.
        peers::TTempDir folder;
        if (c.Fits) {
            EXPECT_NO_THROW(UnpackContentPack(Pack(c.Pack), folder.Path(), c.Limits)) << c.Pack;
            EXPECT_FALSE(Names(folder.Path()).empty());
        } else {
            EXPECT_THROW(UnpackContentPack(Pack(c.Pack), folder.Path(), c.Limits), EContentPackError)
                << c.Pack;
            EXPECT_TRUE(Names(folder.Path()).empty()) << c.Pack;
        }
    }
}

// Only MaxExpansion is raised, to 1u << 20, so the expansion check does not refuse the pack first
// and the error must come from the per-entry check against the declared size; Before.png, written
// earlier, stays.
TEST_F(ContentPack, AnEntryStopsAtTheSizeItDeclares)
{
    // Its headers say 1,000 bytes; its data inflates to 64 MiB.
    TPackLimits roomy;
    roomy.MaxExpansion = 1u << 20;
    try {
        UnpackContentPack(Pack("liar.zip"), FTarget, roomy);
        ADD_FAILURE() << "an entry larger than declared was accepted";
    } catch (const EContentPackError& error) {
        EXPECT_EQ(error.Message(), "Bad content pack: \"Liar.png\" unpacks to more than it declares");
    }
    EXPECT_EQ(Names(FTarget), std::set<std::string>{"Before.png"});
}

TEST_F(ContentPack, BrokenPacksLeaveNoPartialFile)
{
    // A truncated archive is refused before any file is written.
    EXPECT_THROW(UnpackContentPack(Pack("truncated.zip"), FTarget, TPackLimits{}), EContentPackError);
    EXPECT_TRUE(Names(FTarget).empty());

    // Entries before the damaged one are whole files; the damaged one leaves nothing, not even its
    // temporary file.
    EXPECT_THROW(UnpackContentPack(Pack("corrupt.zip"), FTarget, TPackLimits{}), EContentPackError);
    EXPECT_EQ(Names(FTarget), std::set<std::string>{"First.png"});
    EXPECT_EQ(peers::FileText(FTarget + "/First.png"), "first entry is sound");

    // Begins like a zip entry header but is not an archive; empty bytes and a missing file must
    // also throw rather than unpack nothing.
    const std::vector<uint8_t> noZip = {'P', 'K', 3, 4, 'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
    EXPECT_THROW(UnpackContentPack(noZip, FTarget, TPackLimits{}), EContentPackError);
    EXPECT_THROW(UnpackContentPack(std::vector<uint8_t>{}, FTarget, TPackLimits{}), EContentPackError);
    EXPECT_THROW(UnpackContentPack(FRoot.Path() + "/missing.zip", FTarget, TPackLimits{}), EContentPackError);
}

}  // namespace
