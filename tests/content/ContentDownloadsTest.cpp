/*
 * Tests the content downloader against canned HTTP answers and a seeded store: caption suffixes,
 * which listed folder keys make new categories, local thumbnail and item lookups, the paged key
 * listing and how it ends, and pack and item downloads. The tests without a fixture each start
 * their own server and root their downloader at a temporary or nonexistent folder. The
 * ContentDownloads fixture seeds one store for the suite, and each test gets a fresh root, a
 * downloader on that store and a TWaitWindowLog. Results are checked by return values, logged
 * lines and the files left below the root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLocale>
#include <chrono>
#include <filesystem>
#include <set>

#include "Peers.h"
#include "content/ContentDownloads.h"
#include "platform/Streams.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// File names directly inside folder. A missing folder gives an empty set, because the error code
// takes the failure instead of throwing.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

void WriteText(const std::string& fileName, const std::string& text)
{
    fs::create_directories(fs::path(fileName).parent_path());
    WriteFileAtomically(fileName, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Short connect and stall timeouts, so a test whose server stops answering ends within seconds.
// Every storage uses the same peers credentials.
std::shared_ptr<TS3Storage> Store(const std::string& endpoint)
{
    TS3Options options;
    options.Endpoint = endpoint;
    options.ConnectTimeout = 5000ms;
    options.StallTimeout = 5s;
    return std::make_shared<TS3Storage>(peers::kAccessKeyId, peers::kSecretKey, options);
}

// Keeps what a downloader told its wait window; failures start with "!".
struct TWaitWindowLog {
    // Replaces both callbacks with lambdas that hold this. The log must therefore be made after
    // the downloader and must live as long as the downloader can still call them.
    explicit TWaitWindowLog(TContentDownloader& downloader)
    {
        downloader.OnMessage = [this](const std::string& text) { Lines.push_back(text); };
        downloader.OnFailure = [this](const std::string& text) { Lines.push_back("!" + text); };
    }
    int Failures() const
    {
        // A line counts as a failure when its first character is '!'. An empty line yields the
        // terminating null at index 0, so it counts as no failure.
        return static_cast<int>(std::count_if(Lines.begin(), Lines.end(),
                                              [](const std::string& line) { return line[0] == '!'; }));
    }
    std::vector<std::string> Lines;
};

// Makes locale the default for its own life. FOld is built from the default locale before the
// constructor body runs, so it holds the locale in force before.
class TLocale {
public:
    explicit TLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TLocale() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

// Captions are trimmed. A " -(...)" tail is removed only when a space precedes it and text comes
// before it, and it is removed again while another such tail remains. A bracket without the dash,
// or a tail that would leave nothing, stays.
TEST(ContentCaptions, StripSizeSuffix)
{
    const struct {
        const char *Caption, *Name;
    } cases[] = {
        {"Animals -(12.34MB)", "Animals"},
        {"  Animals  ", "Animals"},
        {" Sea Life  -(1.00MB) ", "Sea Life"},
        {"Animals-(1MB)", "Animals-(1MB)"},
        {"A -(1) -(2)", "A"},
        {" -(3.00MB)", "-(3.00MB)"},
        {"", ""},
        {"Pets (old)", "Pets (old)"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripSizeSuffix(c.Caption), c.Name) << c.Caption;
}

TEST(ContentCaptions, SizeSuffixInTheUsersNumberFormat)
{
    // Only the category's pack key of the asked kind counts: TemplatesZipped.zip for templates,
    // ObjectsZipped.zip for objects. Other (thumbnails only) and Mixed (a templates pack under
    // Objects) therefore show 0.00MB, like a missing key. Megabytes are bytes over 1048576. For
    // example, 12939427 bytes is 12.33999..., shown as 12.34. 12945381655 bytes is 12345.678...,
    // cut to 12345.7 and printed as 12,345.70.
    const TSizeTable sizes = {
        {"MKWCanvas/Templates/Animals/TemplatesZipped.zip", 12939427},
        {"MKWCanvas/Templates/Huge/TemplatesZipped.zip", 1572864000},
        {"MKWCanvas/Templates/Vast/TemplatesZipped.zip", 12945381655},
        {"MKWCanvas/Templates/Other/Thumbnails.zip", 5000000},
        {"MKWCanvas/Objects/Shapes/ObjectsZipped.zip", 1048576},
        {"MKWCanvas/Objects/Mixed/TemplatesZipped.zip", 1048576},
    };
    const struct {
        const char* Category;
        TContentKind Kind;
        const char *English, *German;
    } cases[] = {
        {"Animals", TContentKind::ckTemplates, " -(12.34MB)", " -(12,34MB)"},
        {"Huge", TContentKind::ckTemplates, " -(1,500.00MB)", " -(1.500,00MB)"},
        // Six significant digits first, then two decimals.
        {"Vast", TContentKind::ckTemplates, " -(12,345.70MB)", " -(12.345,70MB)"},
        {"Other", TContentKind::ckTemplates, " -(0.00MB)", " -(0,00MB)"},
        {"Missing", TContentKind::ckTemplates, " -(0.00MB)", " -(0,00MB)"},
        {"Shapes", TContentKind::ckObjects, " -(1.00MB)", " -(1,00MB)"},
        {"Mixed", TContentKind::ckObjects, " -(0.00MB)", " -(0,00MB)"},
    };
    // The English locale is set and put back inside its own block before the German one is made.
    // Each pass therefore ends with the starting default back in place.
    for (const auto& c : cases) {
        {
            TLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
            EXPECT_EQ(categorySizeSuffix(sizes, c.Category, c.Kind), c.English) << c.Category;
        }
        TLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(categorySizeSuffix(sizes, c.Category, c.Kind), c.German) << c.Category;
    }
}

TEST(ContentCategories, OnlyFolderKeysWithSafeNamesMakeNewCategories)
{
    TSizeTable sizes;
    // A category comes only from a key that is the kind's prefix, one name and a slash. Deeper
    // folders, files, _$folder$ markers, empty names, and names like .., v1.2, Birds$ or ones
    // holding a backslash or tab are dropped. Keys under another prefix are dropped too.
    for (const char* key : {
             "MKWCanvas/Templates/",
             "MKWCanvas/Templates/Animals/",
             "MKWCanvas/Templates/Animals/Sub/",
             "MKWCanvas/Templates/Animals/Thumbnails.zip",
             "MKWCanvas/Templates/Animals/TemplatesZipped.zip",
             "MKWCanvas/Templates/Animals/ReadMe",
             "MKWCanvas/Templates/Birds_$folder$",
             "MKWCanvas/Templates/Birds$/",
             "MKWCanvas/Templates/v1.2/",
             "MKWCanvas/Templates/../",
             "MKWCanvas/Templates//",
             "MKWCanvas/Templates/Back\\slash/",
             "MKWCanvas/Templates/Tab\there/",
             "MKWCanvas/Templates/Known/",
             "MKWCanvas/Templates/known/",
             "MKWCanvas/Templates/Sea Life/",
             "MKWCanvas/TemplatesX/Odd/",
             "MKWCanvas/Objects/Shapes/",
             "Elsewhere/Templates/Stray/",
         })
        sizes[key] = 0;
    // A 255-byte name is still accepted; one of 256 bytes is not.
    sizes["MKWCanvas/Templates/" + std::string(255, 'L') + "/"] = 0;
    sizes["MKWCanvas/Templates/" + std::string(256, 'L') + "/"] = 0;

    // The grid compares its captions without their size suffix and with case.
    const std::vector<std::string> grid = {"Known -(1.00MB)", "  "};
    // Results come in key order, where capitals sort before small letters, so known follows Sea
    // Life. Known is left out because the grid shows it, while the comparison with case keeps
    // known.
    EXPECT_EQ(NewContentCategories(sizes, TContentKind::ckTemplates, grid),
              (std::vector<std::string>{"Animals", std::string(255, 'L'), "Sea Life", "known"}));
    EXPECT_EQ(NewContentCategories(sizes, TContentKind::ckObjects, grid), std::vector<std::string>{"Shapes"});
    // The grid's caption loses its size suffix before the comparison, so Shapes already counts as
    // shown.
    EXPECT_EQ(
        NewContentCategories(sizes, TContentKind::ckObjects, std::vector<std::string>{"Shapes -(0.00MB)"}),
        std::vector<std::string>{});
}

TEST(ContentThumbnails, ListsSortedWithoutRegardToCase)
{
    peers::TTempDir root;
    for (const char* name : {"b.png", "A.png", "a.png", "TB_a.png", "c.jpg", "D.PNG"})
        WriteText(root.Path() + "/Thumbnails/Templates/Animals/" + name, "t");
    for (const char* name : {"TB_b.png", "TB_A.png", "x.png", "TB_c.gif"})
        WriteText(root.Path() + "/Thumbnails/Objects/Shapes/" + name, "o");
    fs::create_directories(root.Path() + "/Thumbnails/Templates/Animals/folder.png");
    // Pipes of thumbnail names: opening one would wait for a writer that never comes.
    ASSERT_EQ(mkfifo((root.Path() + "/Thumbnails/Templates/Animals/pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((root.Path() + "/Thumbnails/Objects/Shapes/TB_pipe.png").c_str(), 0600), 0);

    // No storage is given, since these calls only look at local files.
    const TContentDownloader downloader(nullptr, root.Path());
    // Templates take every .png name in any case except TB_ ones; objects take only TB_ names
    // ending in .png. Folders and pipes with such names are left out. The order ignores case, and
    // A.png, equal to a.png without case, comes first.
    EXPECT_EQ(downloader.ListThumbnailFiles(TContentKind::ckTemplates, "Animals"),
              (std::vector<std::string>{"A.png", "a.png", "b.png", "D.PNG"}));
    EXPECT_EQ(downloader.ListThumbnailFiles(TContentKind::ckObjects, "Shapes"),
              (std::vector<std::string>{"TB_A.png", "TB_b.png"}));
    EXPECT_TRUE(downloader.ListThumbnailFiles(TContentKind::ckObjects, "Missing").empty());
    // A category of .. gives nothing rather than listing a folder above the thumbnails.
    EXPECT_TRUE(downloader.ListThumbnailFiles(TContentKind::ckTemplates, "..").empty());
}

TEST(ContentThumbnails, ItemsAreFoundWithoutRegardToCase)
{
    peers::TTempDir root;
    WriteText(root.Path() + "/Objects/Shapes/Star.PNG", "o");
    WriteText(root.Path() + "/Templates/Cards/Birthday.mkt", "t");
    // The root is given with a trailing slash here, and the lookups still find the items.
    const TContentDownloader downloader(nullptr, root.Path() + "/");
    // Objects are looked for as .png and templates as .mkt, each under its own kind's folder. Name
    // and extension match without regard to case.
    EXPECT_TRUE(downloader.ContentItemExists(TContentKind::ckObjects, "Shapes", "star"));
    EXPECT_TRUE(downloader.ContentItemExists(TContentKind::ckTemplates, "Cards", "Birthday"));
    EXPECT_FALSE(downloader.ContentItemExists(TContentKind::ckTemplates, "Shapes", "Star"));
    EXPECT_FALSE(downloader.ContentItemExists(TContentKind::ckObjects, "Shapes", "Moon"));
    EXPECT_FALSE(downloader.ContentItemExists(TContentKind::ckObjects, "../Objects/Shapes", "Star"));
}

// Listing pages that a real store does not send: the loop must still end.
TEST(ContentListing, PagesThatDoNotMoveOnEndTheListing)
{
    // A whole HTTP response with the body's length, closing the connection after it.
    const auto answer = [](const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    };
    const std::string head =
        R"(<?xml version="1.0"?><ListBucketResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/">)";
    const struct {
        std::string Body;
        bool Listed;
        const char* LastMarker;  // in the last request
        // Distinct keys end up in sizes. In the first case the page comes twice, but its one key
        // is stored once.
        size_t Keys;
    } cases[] = {
        // The same NextMarker again: the second page is the last.
        {head + "<IsTruncated>true</IsTruncated><NextMarker>MKWCanvas/Objects/M</NextMarker>"
                "<Contents><Key>MKWCanvas/Objects/A/</Key><Size>0</Size></Contents></ListBucketResult>",
         true, "marker=MKWCanvas%2FObjects%2FM", 1},
        // No NextMarker: the last key, even when other elements follow it.
        {head + "<IsTruncated>true</IsTruncated><Contents><Key>MKWCanvas/Objects/B/</Key><Size>7</Size>"
                "</Contents><CommonPrefixes><Prefix>MKWCanvas/Objects/C/</Prefix></CommonPrefixes>"
                "</ListBucketResult>",
         true, "marker=MKWCanvas%2FObjects%2FB%2F", 1},
        // Truncated, but nothing to go on.
        {head + "<IsTruncated>true</IsTruncated></ListBucketResult>", true, "marker= ", 0},
        {"this is no listing", false, "marker= ", 0},
        {head + "<IsTruncated>maybe</IsTruncated></ListBucketResult>", false, "marker= ", 0},
    };
    // In the first case the request sent with marker M gets the same page back. The listing stops
    // there, because the marker did not move. LastRequest shows the marker that was sent last.
    for (const auto& c : cases) {
        peers::TSilentServer server(answer(c.Body));
        TContentDownloader downloader(Store(server.Endpoint()), "/nonexistent");
        TWaitWindowLog log(downloader);
        TSizeTable sizes;
        EXPECT_EQ(downloader.ListContentKeys(TContentKind::ckObjects, sizes), c.Listed) << c.Body;
        EXPECT_NE(server.LastRequest().find(c.LastMarker), std::string::npos) << server.LastRequest();
        // A listing that fails reports exactly one failure to the wait window, and one that
        // succeeds reports none.
        EXPECT_EQ(log.Failures(), c.Listed ? 0 : 1) << c.Body;
        if (c.Listed) {
            EXPECT_EQ(sizes.size(), c.Keys) << c.Body;
        }
    }
}

TEST(ContentListing, AFailedPageFailsTheListing)
{
    peers::TSilentServer server(
        "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    TContentDownloader downloader(Store(server.Endpoint()), "/nonexistent");
    TWaitWindowLog log(downloader);
    TSizeTable sizes;
    EXPECT_FALSE(downloader.ListContentKeys(TContentKind::ckTemplates, sizes));
    // The failure is the only line: the listing sends no wait message before it.
    EXPECT_EQ(log.Lines, std::vector<std::string>{"!" + std::string(kDownloadFailedMessage)});
}

// The connection ends before the body promised: neither a pack nor an item leaves a file behind, and the
// item that was there stays.
TEST(ContentListing, ADownloadCutShortLeavesNoFile)
{
    peers::TSilentServer server(
        "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\nPK\x03\x04cut");
    peers::TTempDir root;
    WriteText(root.Path() + "/Objects/Shapes/Star.png", "kept");
    TContentDownloader downloader(Store(server.Endpoint()), root.Path());
    TWaitWindowLog log(downloader);
    EXPECT_FALSE(downloader.DownloadThumbnailPack(TContentKind::ckObjects, "Shapes"));
    // Returns true although the download failed, because a copy of the item is already there; the
    // failure is still reported.
    EXPECT_TRUE(downloader.DownloadContentItem(TContentKind::ckObjects, "Shapes", "Star"));
    EXPECT_EQ(log.Failures(), 2);
    // The thumbnail folder holds nothing, neither a partial pack nor a temporary file, or it was
    // never made.
    EXPECT_TRUE(Names(root.Path() + "/Thumbnails/Objects/Shapes").empty());
    EXPECT_EQ(Names(root.Path() + "/Objects/Shapes"), std::set<std::string>{"Star.png"});
    EXPECT_EQ(peers::FileText(root.Path() + "/Objects/Shapes/Star.png"), "kept");
}

// The store seeded with categories, packs and items.
class ContentDownloads : public ::testing::Test {
protected:
    // Runs once for the suite: it builds the packs into a temporary folder, then starts the store
    // with them. A non-empty FSkip from either step makes every test of the suite skip, with FSkip
    // as the reason.
    static void SetUpTestSuite()
    {
        // Kept on the heap so they live across all tests; TearDownTestSuite deletes them.
        FPacks = new peers::TTempDir;
        FServer = new peers::TS3rver;
        FSkip = peers::MakeContentPacks(FPacks->Path());
        if (!FSkip.empty()) return;
        // Reads the bytes of a built pack, by its file name, to seed as a key's content.
        const auto pack = [](const char* name) { return peers::FileText(FPacks->Path() + "/" + name); };
        const std::string t = "MKWCanvas/Templates/";
        // Missing.mkt.bak sits beside Star.mkt so that SingleItems can check it is not taken for
        // the item Missing. Shapes has an item but no packs.
        FSkip = FServer->Start({
            {t + "Animals/", ""},
            {t + "Animals/Sub/", ""},
            {t + "Animals/Thumbnails.zip", pack("flat.zip")},
            {t + "Animals/TemplatesZipped.zip", pack("flat2.zip")},
            {t + "Animals/TemplatesIndividual/Star.mkt", "template star"},
            {t + "Animals/TemplatesIndividual/Missing.mkt.bak", "not the item"},
            {t + "Broken/", ""},
            {t + "Broken/Thumbnails.zip", pack("truncated.zip")},
            {t + "Broken/TemplatesZipped.zip", pack("flat2.zip")},
            {t + "Hostile/", ""},
            {t + "Hostile/Thumbnails.zip", pack("hostile.zip")},
            {t + "Hostile/TemplatesZipped.zip", pack("corrupt.zip")},
            {t + "Shady_$folder$", ""},
            {"MKWCanvas/Objects/Shapes/", ""},
            {"MKWCanvas/Objects/Shapes/ObjectsIndividual/Star.png", "object star"},
        });
    }
    static void TearDownTestSuite()
    {
        delete FServer;
        delete FPacks;
    }
    void SetUp() override
    {
        if (!FSkip.empty()) GTEST_SKIP() << FSkip;
        ASSERT_FALSE(HasFatalFailure());
    }

    // Everything below the content root, as relative paths; hidden leftovers included.
    std::set<std::string> Tree() const
    {
        std::set<std::string> paths;
        // Throws if the root cannot be read; FRoot exists for the test's whole life.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FRoot.Path()))
            paths.insert(fs::relative(entry.path(), FRoot.Path()).string());
        return paths;
    }

    static peers::TTempDir* FPacks;
    static peers::TS3rver* FServer;
    static std::string FSkip;
    // These three must stay in this order, because members are made from top to bottom.
    // FDownloader reads FRoot's path, and FLog hooks into FDownloader. Destruction runs in the
    // reverse order.
    peers::TTempDir FRoot;
    TContentDownloader FDownloader{Store(FServer->Endpoint()), FRoot.Path()};
    TWaitWindowLog FLog{FDownloader};
};

peers::TTempDir* ContentDownloads::FPacks = nullptr;
peers::TS3rver* ContentDownloads::FServer = nullptr;
std::string ContentDownloads::FSkip;

TEST_F(ContentDownloads, CategoriesComeFromTheListedFolderKeys)
{
    TSizeTable sizes;
    // The listing covers the templates prefix only, as the Shapes check below shows.
    ASSERT_TRUE(FDownloader.ListContentKeys(TContentKind::ckTemplates, sizes));
    EXPECT_EQ(sizes.at("MKWCanvas/Templates/Animals/TemplatesZipped.zip"),
              peers::FileText(FPacks->Path() + "/flat2.zip").size());
    EXPECT_FALSE(sizes.contains("MKWCanvas/Objects/Shapes/"));
    // Broken is already on the grid, Sub lies one level too deep and Shady_$folder$ is no folder
    // key. That leaves Animals and Hostile.
    EXPECT_EQ(
        NewContentCategories(sizes, TContentKind::ckTemplates, std::vector<std::string>{"Broken -(0.00MB)"}),
        (std::vector<std::string>{"Animals", "Hostile"}));
    EXPECT_EQ(FLog.Failures(), 0);
}

TEST_F(ContentDownloads, CategoryPacksUnpackFlatAndReplace)
{
    const std::string items = FRoot.Path() + "/Templates/Animals";
    WriteText(items + "/Star.png", "older copy");
    ASSERT_TRUE(FDownloader.DownloadCategoryPack(TContentKind::ckTemplates, "Animals"));
    // Only the wait message appears, with no failure.
    EXPECT_EQ(FLog.Lines,
              std::vector<std::string>{"Please wait while we download all the content in Animals"});
    // The thumbnail pack is unpacked into the category's thumbnail folder and not kept there. The
    // Thumbnails.zip in that folder is one of the pack's entries, as its text shows.
    EXPECT_EQ(Names(FRoot.Path() + "/Thumbnails/Templates/Animals"),
              (std::set<std::string>{"Star.png", "Moon.png", "Sun.png", "Thumbnails.zip"}));
    EXPECT_EQ(peers::FileText(FRoot.Path() + "/Thumbnails/Templates/Animals/Thumbnails.zip"),
              "an entry, not the pack");
    EXPECT_EQ(Names(items), (std::set<std::string>{"Star.png", "Moon.png"}));
    // The pack's Star.png replaces the older copy written above.
    EXPECT_EQ(peers::FileText(items + "/Star.png"), "star 2");
}

TEST_F(ContentDownloads, ABrokenThumbnailPackStopsNeitherTheCategoryPackNorLeavesAFile)
{
    EXPECT_FALSE(FDownloader.DownloadCategoryPack(TContentKind::ckTemplates, "Broken"));
    EXPECT_EQ(FLog.Lines, (std::vector<std::string>{"Please wait while we download all the content in Broken",
                                                    "!" + std::string(kDownloadFailedMessage)}));
    EXPECT_TRUE(Names(FRoot.Path() + "/Thumbnails/Templates/Broken").empty());
    // The template pack, the same flat2.zip as for Animals, was still unpacked.
    EXPECT_EQ(Names(FRoot.Path() + "/Templates/Broken"), (std::set<std::string>{"Star.png", "Moon.png"}));
}

TEST_F(ContentDownloads, HostilePacksWriteOnlyInsideTheirFolder)
{
    EXPECT_FALSE(FDownloader.DownloadCategoryPack(TContentKind::ckTemplates, "Hostile"));
    EXPECT_EQ(FLog.Failures(), 1);  // the damaged category pack
    // The hostile pack's entries all stay inside the category's thumbnail folder. The damaged
    // template pack leaves only First.png. Nothing else, hidden or not, appears below the root.
    EXPECT_EQ(Tree(), (std::set<std::string>{
                          "Thumbnails", "Thumbnails/Templates", "Thumbnails/Templates/Hostile",
                          "Thumbnails/Templates/Hostile/x", "Thumbnails/Templates/Hostile/abs",
                          "Thumbnails/Templates/Hostile/b", "Thumbnails/Templates/Hostile/good.png",
                          "Templates", "Templates/Hostile", "Templates/Hostile/First.png"}));
}

// The store has no thumbnail pack for Shapes.
TEST_F(ContentDownloads, AMissingPackFailsAndLeavesNothing)
{
    EXPECT_FALSE(FDownloader.DownloadThumbnailPack(TContentKind::ckObjects, "Shapes"));
    EXPECT_EQ(FLog.Lines, (std::vector<std::string>{"Please wait while we download all the content in Shapes",
                                                    "!" + std::string(kDownloadFailedMessage)}));
    EXPECT_TRUE(Names(FRoot.Path() + "/Thumbnails/Objects/Shapes").empty());
}

TEST_F(ContentDownloads, SingleItems)
{
    EXPECT_TRUE(FDownloader.DownloadContentItem(TContentKind::ckTemplates, "Animals", "Star"));
    EXPECT_EQ(peers::FileText(FRoot.Path() + "/Templates/Animals/Star.mkt"), "template star");
    EXPECT_TRUE(FDownloader.DownloadContentItem(TContentKind::ckObjects, "Shapes", "Star"));
    EXPECT_EQ(peers::FileText(FRoot.Path() + "/Objects/Shapes/Star.png"), "object star");
    // Each item download sends kFileDownloadingMessage twice, so two items give four lines.
    EXPECT_EQ(FLog.Lines, std::vector<std::string>(4, kFileDownloadingMessage));
    FLog.Lines.clear();

    // A missing item leaves no file, and a copy that was there survives a failed download.
    EXPECT_FALSE(FDownloader.DownloadContentItem(TContentKind::ckTemplates, "Animals", "Moon"));
    WriteText(FRoot.Path() + "/Templates/Animals/Missing.mkt", "kept");
    // The store holds only Missing.mkt.bak, so this download fails too. The local copy makes the
    // call return true.
    EXPECT_TRUE(FDownloader.DownloadContentItem(TContentKind::ckTemplates, "Animals", "Missing"));
    EXPECT_EQ(FLog.Failures(), 2);
    // The failed download of Moon left no Moon.mkt behind.
    EXPECT_EQ(Names(FRoot.Path() + "/Templates/Animals"), (std::set<std::string>{"Star.mkt", "Missing.mkt"}));
    EXPECT_EQ(peers::FileText(FRoot.Path() + "/Templates/Animals/Missing.mkt"), "kept");
}

TEST_F(ContentDownloads, NamesThatAreNoSingleComponentAreRefused)
{
    for (const char* category : {"..", "Animals/../..", "", "Ani\\mals", "/tmp"}) {
        EXPECT_FALSE(FDownloader.DownloadCategoryPack(TContentKind::ckTemplates, category)) << category;
        EXPECT_FALSE(FDownloader.DownloadThumbnailPack(TContentKind::ckObjects, category)) << category;
        EXPECT_FALSE(FDownloader.DownloadContentItem(TContentKind::ckObjects, category, "Star")) << category;
    }
    for (const char* name : {"../Star", "Shapes/Star", "a\\b", "", ".."})
        EXPECT_FALSE(FDownloader.DownloadContentItem(TContentKind::ckTemplates, "Animals", name)) << name;
    // Five categories times three calls, plus five item names, make 20. Each refusal is reported
    // once.
    EXPECT_EQ(FLog.Failures(), 20);
    // Nothing was created under the root, not even empty folders.
    EXPECT_TRUE(Tree().empty());
    EXPECT_THROW(FDownloader.ItemFolder(TContentKind::ckObjects, "../x"), Exception);
}

// A store pages its listing at 1000 keys and names no NextMarker: the walk goes on from the last key.
TEST(ContentListing, PagesOfTheStore)
{
    std::map<std::string, std::string> objects = {{"MKWCanvas/Objects/Many/", ""},
                                                  {"MKWCanvas/Objects/Zeta/", ""}};
    // With the two folder keys that makes 1003 keys. The first page of 1000 ends at Many/10998, so
    // Zeta/ comes only on the second page, which starts from that last key.
    for (int i = 0; i < 1001; ++i) objects["MKWCanvas/Objects/Many/" + std::to_string(10000 + i)] = "";
    peers::TS3rver server;
    SKIP_UNLESS_STARTED(server, objects);
    TContentDownloader downloader(Store(server.Endpoint()), "/nonexistent");
    TSizeTable sizes;
    ASSERT_TRUE(downloader.ListContentKeys(TContentKind::ckObjects, sizes));
    // Every listed key lands in sizes, folder keys included.
    EXPECT_EQ(sizes.size(), objects.size());
    EXPECT_EQ(NewContentCategories(sizes, TContentKind::ckObjects, {}),
              (std::vector<std::string>{"Many", "Zeta"}));
}

}  // namespace
