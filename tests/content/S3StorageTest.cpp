#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>

#include "Peers.h"
#include "content/BucketListing.h"
#include "content/S3Storage.h"

namespace {

using namespace std::chrono_literals;

constexpr uint64_t kAnySize = uint64_t{1} << 30;

const std::string kPublishedSecret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

TS3Options Loopback(const std::string& endpoint)
{
    TS3Options options;
    options.Endpoint = endpoint;
    options.ConnectTimeout = 5000ms;
    options.StallTimeout = 5s;
    return options;
}

std::string SignatureOf(const std::string& header)
{
    const size_t colon = header.rfind(':');
    return colon == std::string::npos ? "" : header.substr(colon + 1);
}

std::string Text(const TMemoryStream& stream)
{
    return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Bytes().size())};
}

// Sets TZ for the life of the object, so that local time is read in that zone.
class TTimeZone {
public:
    explicit TTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) FOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TTimeZone()
    {
        if (FOld.empty())
            unsetenv("TZ");
        else
            setenv("TZ", FOld.c_str(), 1);
        tzset();
    }

private:
    std::string FOld;
};

TEST(S3Signature, PublishedExampleVector)
{
    TS3Storage storage("AKIAIOSFODNN7EXAMPLE", kPublishedSecret, Loopback("http://127.0.0.1:1"));
    EXPECT_EQ(storage.MakeAuthorizationHeader("GET", "", "", "Tue, 27 Mar 2007 19:36:42 +0000",
                                              "/johnsmith/photos/puppy.jpg"),
              "Authorization: AWS AKIAIOSFODNN7EXAMPLE:bWq2s1WEIj+Ydj0vQ697zp+IXMU=");
}

TEST(S3Signature, MatchesS3cmd)
{
    if (!peers::HaveProgram("s3cmd")) GTEST_SKIP() << "s3cmd is not installed (scripts/deps.sh installs it)";
    struct TCase {
        std::string Secret, Method, MD5, Type, Date, Resource;
    };
    const TCase cases[] = {
        {kPublishedSecret, "GET", "", "", "Tue, 27 Mar 2007 19:36:42 +0000", "/johnsmith/photos/puppy.jpg"},
        {peers::kSecretKey, "GET", "", "", "Sat, 3 Jul 2021 23:33:04 -0230", "/"},
        {peers::kSecretKey, "GET", "", "", "Sun, 4 Jul 2021 07:33:04 +0530", "/BVC_ContentDownloads"},
        {peers::kSecretKey, "GET", "", "", "Tue, 7 Mar 2006 14:05:09 +0100",
         "/BVC_ContentDownloads/MKWCanvas%2FObjects%2FShapes%2FObjectsIndividual%2Fa%20b%23c%2Bd%7E.png"},
        {peers::kSecretKey, "PUT", "c8fdb181845a4ca6b8fec737b3581d76", "text/html",
         "Thu, 17 Nov 2005 18:49:58 GMT", "/quotes/nelson"},
    };
    peers::TTempDir dir;
    for (const TCase& c : cases) {
        const std::string config = dir.Path() + "/s3cfg";
        std::ofstream(config) << "[default]\naccess_key = " << peers::kAccessKeyId
                              << "\nsecret_key = " << c.Secret << "\nsignature_v2 = True\n";
        int code = 0;
        const std::string toSign =
            c.Method + "\n" + c.MD5 + "\n" + c.Type + "\n" + c.Date + "\n" + c.Resource;
        std::string expected = peers::Run({"s3cmd", "-c", config, "sign", toSign}, code);
        ASSERT_EQ(code, 0) << expected;
        ASSERT_EQ(expected.rfind("Signature: ", 0), 0u) << expected;
        expected = expected.substr(11, expected.find('\n') - 11);

        TS3Storage storage(peers::kAccessKeyId, c.Secret, Loopback("http://127.0.0.1:1"));
        const std::string header =
            storage.MakeAuthorizationHeader(c.Method, c.MD5, c.Type, c.Date, c.Resource);
        EXPECT_EQ(header, "Authorization: AWS " + std::string(peers::kAccessKeyId) + ":" + expected)
            << c.Resource;
    }
}

TEST(S3Signature, EveryByteOfTheDateCounts)
{
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback("http://127.0.0.1:1"));
    const std::string date = "Tue, 7 Mar 2006 14:05:09 +0100";
    const std::string signature = SignatureOf(storage.MakeAuthorizationHeader("GET", "", "", date, "/"));
    EXPECT_EQ(SignatureOf(storage.MakeAuthorizationHeader("GET", "", "", date, "/")), signature);
    for (size_t i = 0; i < date.size(); ++i) {
        std::string changed = date;
        changed[i] ^= 1;
        EXPECT_NE(SignatureOf(storage.MakeAuthorizationHeader("GET", "", "", changed, "/")), signature) << i;
    }
}

TEST(S3Storage, EncodeKey)
{
    const std::pair<std::string, std::string> cases[] = {
        {"MKWCanvas/Templates/Animals/", "MKWCanvas%2FTemplates%2FAnimals%2F"},
        {"  My Logo_1.mkt  ", "My%20Logo%5F1.mkt"},
        {"a#b+c~d", "a%23b%2Bc%7Ed"},
        {"\"%&:;<=>?@[\\]^`{|}", "%22%25%26%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {"$,!'()*-.", "$,!'()*-."},
        {"L\xC3\xB6we\x7F", "L%C3%B6we%7F"},
        {"\t\x01x\x1Fy\r\n", "x%1Fy"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [key, encoded] : cases) EXPECT_EQ(TS3Storage::EncodeKey(key), encoded) << key;
}

TEST(S3Storage, HttpDateUsesTheLocalOffsetAndEnglishNames)
{
    struct TCase {
        const char* Zone;
        std::time_t Time;
        const char* Expected;
    };
    const TCase cases[] = {
        {"UTC", 1141736709, "Tue, 7 Mar 2006 13:05:09 +0000"},
        {"Europe/Berlin", 1141736709, "Tue, 7 Mar 2006 14:05:09 +0100"},
        {"Asia/Kolkata", 1141736709, "Tue, 7 Mar 2006 18:35:09 +0530"},
        {"America/St_Johns", 1141736709, "Tue, 7 Mar 2006 09:35:09 -0330"},
        {"America/St_Johns", 1625364184, "Sat, 3 Jul 2021 23:33:04 -0230"},
    };
    // Names must stay English whatever the locale; scripts/deps.sh --tests makes this one.
    ASSERT_NE(setlocale(LC_TIME, "de_DE.UTF-8"), nullptr) << "no de_DE.UTF-8 locale on this machine";
    for (const TCase& c : cases) {
        TTimeZone zone(c.Zone);
        EXPECT_EQ(HttpDate(c.Time), c.Expected) << c.Zone;
    }
    setlocale(LC_TIME, "C");
}

TEST(S3Storage, RefusesEndpointsItCannotUse)
{
    for (const char* endpoint : {"", "ftp://host", "https://host/path", "https://user:pw@host", "host?x=1"})
        EXPECT_THROW(TS3Storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(endpoint)), ES3Error)
            << endpoint;
    EXPECT_THROW(TS3Storage("", peers::kSecretKey, Loopback("https://host")), ES3Error);
    EXPECT_THROW(TS3Storage(peers::kAccessKeyId, "", Loopback("https://host")), ES3Error);
}

// Everything below talks to s3rver on loopback.
class S3StorageServer : public ::testing::Test {
protected:
    const std::map<std::string, std::string> kObjects = {
        {"MKWCanvas/Templates/Animals/", ""},
        {"MKWCanvas/Templates/Animals/Thumbnails.zip", "PK thumbnails"},
        {"MKWCanvas/Templates/Birds/", ""},
        {"MKWCanvas/Templates/Birds/TemplatesZipped.zip", "PK birds"},
        {"MKWCanvas/Objects/Shapes/", ""},
        {"MKWCanvas/Objects/Shapes/ObjectsIndividual/Blue Star #2+1~x.png", "star bytes"},
        {"MKWCanvas/Objects/Shapes/ObjectsIndividual/My_Logo 1.png", std::string("\0\x89PNG\r\n", 7)},
    };
    peers::TS3rver FServer;
};

TEST_F(S3StorageServer, ListBucketsProbesTheStore)
{
    SKIP_UNLESS_STARTED(FServer, kObjects);
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(FServer.Endpoint()));
    TMemoryStream stream;
    stream.WriteBuffer("old", 3);
    ASSERT_TRUE(storage.ListBuckets(stream)) << storage.Errors()[0];
    EXPECT_TRUE(storage.Errors().empty());
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_NE(Text(stream).find("<Name>BVC_ContentDownloads</Name>"), std::string::npos);
    EXPECT_FALSE(storage.HasHttpClient());
    // A second request makes and frees its own client.
    ASSERT_TRUE(storage.ListBuckets(stream));
    EXPECT_FALSE(storage.HasHttpClient());
}

TEST_F(S3StorageServer, ListBucketContinuesAfterAMarkerHoldingSlashes)
{
    SKIP_UNLESS_STARTED(FServer, kObjects);
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(FServer.Endpoint()));
    TMemoryStream stream;
    ASSERT_TRUE(storage.ListBucket(peers::kBucket, stream, "MKWCanvas/Templates/", "", "1000"));
    TBucketListing listing = ParseBucketListing(stream.Bytes());
    std::vector<std::string> keys;
    for (const auto& entry : listing.Entries) keys.push_back(entry.Key);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "MKWCanvas/Templates/Animals/", "MKWCanvas/Templates/Animals/Thumbnails.zip",
                        "MKWCanvas/Templates/Birds/", "MKWCanvas/Templates/Birds/TemplatesZipped.zip"}));
    EXPECT_EQ(listing.Entries[1].Size, "13");
    EXPECT_FALSE(listing.IsTruncated);

    ASSERT_TRUE(storage.ListBucket(peers::kBucket, stream, "MKWCanvas/Templates/",
                                   "MKWCanvas/Templates/Animals/Thumbnails.zip", "1000"));
    listing = ParseBucketListing(stream.Bytes());
    EXPECT_EQ(listing.Marker, "MKWCanvas/Templates/Animals/Thumbnails.zip");
    ASSERT_EQ(listing.Entries.size(), 2u);
    EXPECT_EQ(listing.Entries[0].Key, "MKWCanvas/Templates/Birds/");
}

TEST_F(S3StorageServer, GetObjectAppendsTheBodyAtTheStreamPosition)
{
    SKIP_UNLESS_STARTED(FServer, kObjects);
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(FServer.Endpoint()));
    int statusCalls = 0;
    storage.OnStatus = [&](TS3Storage& sender, TS3StatusReason, const std::string&) {
        EXPECT_EQ(&sender, &storage);
        ++statusCalls;
    };
    for (const auto& [key, bytes] : kObjects) {
        if (key.ends_with('/')) continue;
        TMemoryStream stream;
        stream.WriteBuffer("head", 4);
        ASSERT_TRUE(storage.GetObject(peers::kBucket, TS3Storage::EncodeKey(key), stream, kAnySize)) << key;
        EXPECT_EQ(Text(stream), "head" + bytes) << key;
    }
    EXPECT_GT(statusCalls, 0);
}

TEST_F(S3StorageServer, FailuresGiveFalseWithTheServersAnswer)
{
    SKIP_UNLESS_STARTED(FServer, kObjects);
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(FServer.Endpoint()));
    TMemoryStream stream;
    stream.WriteBuffer("keep", 4);
    EXPECT_FALSE(
        storage.GetObject(peers::kBucket, TS3Storage::EncodeKey("MKWCanvas/missing.png"), stream, kAnySize));
    ASSERT_FALSE(storage.Errors().empty());
    EXPECT_EQ(storage.Errors()[0], "Http Result: Not Found");
    EXPECT_EQ(Text(stream), "keep");
    EXPECT_FALSE(storage.HasHttpClient());

    TS3Storage stranger("SCUNKNOWNKEY00000001", peers::kSecretKey, Loopback(FServer.Endpoint()));
    EXPECT_FALSE(stranger.ListBuckets(stream));
    ASSERT_GE(stranger.Errors().size(), 2u);
    EXPECT_EQ(stranger.Errors()[0], "Http Result: Forbidden");
    bool named = false;
    for (const std::string& line : stranger.Errors())
        named |= line.find("InvalidAccessKeyId") != std::string::npos;
    EXPECT_TRUE(named);

    // A success afterwards clears the errors.
    ASSERT_TRUE(storage.ListBuckets(stream));
    EXPECT_TRUE(storage.Errors().empty());
}

TEST_F(S3StorageServer, DateHeadersWithHalfHourOffsetsAreAccepted)
{
    SKIP_UNLESS_STARTED(FServer, kObjects);
    for (const char* zone : {"Asia/Kolkata", "America/St_Johns"}) {
        TTimeZone local(zone);
        TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(FServer.Endpoint()));
        TMemoryStream stream;
        EXPECT_TRUE(storage.ListBuckets(stream)) << zone << ": " << storage.Errors()[0];
    }
}

TEST_F(S3StorageServer, ARequestStartedWhileOneRunsIsRefused)
{
    SKIP_UNLESS_STARTED(FServer, kObjects);
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(FServer.Endpoint()));
    TS3Storage other(peers::kAccessKeyId, peers::kSecretKey, Loopback(FServer.Endpoint()));
    bool refused = false;
    storage.OnStatus = [&](TS3Storage&, TS3StatusReason, const std::string&) {
        EXPECT_TRUE(storage.HasHttpClient());
        TMemoryStream nested;
        if (!other.ListBuckets(nested))
            refused = other.Errors()[0].find("still running") != std::string::npos;
    };
    TMemoryStream stream;
    EXPECT_TRUE(storage.ListBuckets(stream));
    EXPECT_TRUE(refused);
    other.OnStatus = nullptr;
    EXPECT_TRUE(other.ListBuckets(stream));
}

TEST(S3StorageTransport, AClosedPortGivesFalseWithAMessage)
{
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey,
                       Loopback("http://127.0.0.1:" + std::to_string(peers::ClosedPort())));
    TMemoryStream stream;
    EXPECT_FALSE(storage.ListBuckets(stream));
    ASSERT_EQ(storage.Errors().size(), 1u);
    EXPECT_EQ(storage.Errors()[0].rfind("Http Result: ", 0), 0u);
    EXPECT_NE(storage.Errors()[0].find("onnect"), std::string::npos) << storage.Errors()[0];
    EXPECT_FALSE(storage.HasHttpClient());
}

TEST(S3StorageTransport, AServerThatNeverAnswersTimesOut)
{
    peers::TSilentServer server;
    TS3Options options = Loopback(server.Endpoint());
    options.StallTimeout = 1s;
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, options);
    TMemoryStream stream;
    stream.WriteBuffer("keep", 4);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(storage.GetObject(peers::kBucket, "x", stream, kAnySize));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    ASSERT_FALSE(storage.Errors().empty());
    EXPECT_EQ(storage.Errors()[0].rfind("Http Result: ", 0), 0u);
    EXPECT_NE(storage.Errors()[0].find("slow"), std::string::npos) << storage.Errors()[0];
    EXPECT_EQ(Text(stream), "keep");
}

TEST(S3StorageTransport, ATrickledAnswerEndsAtItsDeadline)
{
    // A hundred bytes every 200 ms: fast enough not to count as stalled, far too slow to be done.
    peers::TStreamingServer server("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 100, 200ms);
    TS3Options options = Loopback(server.Endpoint());
    options.ConnectTimeout = 1000ms;
    options.StallTimeout = 1s;
    options.MinimumRate = 10000;  // 20,000 bytes expected: two seconds more
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, options);
    TMemoryStream stream;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(storage.GetObject(peers::kBucket, "x", stream, 20000));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 3500ms);
    EXPECT_LT(took, 15s);
    ASSERT_FALSE(storage.Errors().empty());
    EXPECT_NE(storage.Errors()[0].find("imed out"), std::string::npos) << storage.Errors()[0];
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_FALSE(TS3Storage::RequestRunning());
}

TEST(S3StorageTransport, TheWaitingSideCanCancel)
{
    peers::TStreamingServer server("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 1, 100ms);
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(server.Endpoint()));
    int statuses = 0;
    storage.OnStatus = [&](TS3Storage& sender, TS3StatusReason, const std::string&) {
        if (++statuses == 5) sender.Cancel();
    };
    TMemoryStream stream;
    EXPECT_FALSE(storage.GetObject(peers::kBucket, "x", stream, kAnySize));
    ASSERT_FALSE(storage.Errors().empty());
    EXPECT_EQ(storage.Errors()[0], "Http Result: Cancelled.");
    EXPECT_EQ(stream.Size(), 0);
    // The next request starts afresh.
    storage.OnStatus = nullptr;
    peers::TSilentServer sound("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    TS3Storage other(peers::kAccessKeyId, peers::kSecretKey, Loopback(sound.Endpoint()));
    EXPECT_TRUE(other.GetObject(peers::kBucket, "y", stream, kAnySize));
}

TEST(S3StorageTransport, AnAnswerBeyondItsSizeIsRefused)
{
    const struct {
        const char* Head;
        const char* Why;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\nConnection: close\r\n\r\n", "announced"},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "endless"},
    };
    for (const auto& c : cases) {
        peers::TStreamingServer server(c.Head, 65536, 0ms);
        TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(server.Endpoint()));
        TMemoryStream stream;
        EXPECT_FALSE(storage.GetObject(peers::kBucket, "x", stream, 1 << 20)) << c.Why;
        ASSERT_FALSE(storage.Errors().empty()) << c.Why;
        EXPECT_EQ(storage.Errors()[0], "Http Result: The answer of the content store is too large.") << c.Why;
        EXPECT_EQ(stream.Size(), 0) << c.Why;
    }
}

TEST(S3StorageTransport, AnExceptionOfTheStatusHandlerReachesTheCallerAfterCleanUp)
{
    peers::TSilentServer server;
    TS3Options options = Loopback(server.Endpoint());
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, options);
    storage.OnStatus = [](TS3Storage&, TS3StatusReason reason, const std::string&) {
        if (reason == TS3StatusReason::srReceiving) throw std::runtime_error("handler failed");
    };
    TMemoryStream stream;
    EXPECT_THROW(storage.ListBuckets(stream), std::runtime_error);
    EXPECT_FALSE(storage.HasHttpClient());
    EXPECT_FALSE(TS3Storage::RequestRunning());
}

}  // namespace

namespace {

std::string HeaderValue(const std::string& head, const std::string& name)
{
    const size_t start = head.find("\r\n" + name + ": ");
    if (start == std::string::npos) return {};
    const size_t value = start + name.size() + 4;
    return head.substr(value, head.find("\r\n", value) - value);
}

TEST(S3StorageWire, RequestsGoOutExactlyAsSigned)
{
    peers::TSilentServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(server.Endpoint()));
    TMemoryStream stream;
    struct TCase {
        std::function<bool()> Send;
        std::string RequestLine;
        std::string Resource;
    };
    const TCase cases[] = {
        {[&] { return storage.ListBuckets(stream); }, "GET / HTTP/1.1", "/"},
        {[&] {
             return storage.ListBucket(peers::kBucket, stream, "MKWCanvas/Templates/",
                                       " MKWCanvas/Templates/My Animals_1/", "1000");
         },
         "GET "
         "/BVC_ContentDownloads?prefix=MKWCanvas/Templates/"
         "&marker=MKWCanvas%2FTemplates%2FMy%20Animals%5F1%2F "
         "HTTP/1.1",
         "/BVC_ContentDownloads"},
        {[&] { return storage.ListBucket(peers::kBucket, stream, "a b&c=d#", "", "1000"); },
         "GET /BVC_ContentDownloads?prefix=a%20b%26c%3Dd%23&marker= HTTP/1.1", "/BVC_ContentDownloads"},
        {[&] {
             return storage.GetObject(peers::kBucket, TS3Storage::EncodeKey("a/../b c.png"), stream,
                                      kAnySize);
         },
         "GET /BVC_ContentDownloads/a%2F..%2Fb%20c.png HTTP/1.1", "/BVC_ContentDownloads/a%2F..%2Fb%20c.png"},
        {[&] { return storage.GetObject(peers::kBucket, "..", stream, kAnySize); },
         "GET /BVC_ContentDownloads/.. HTTP/1.1", "/BVC_ContentDownloads/.."},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(c.Send()) << c.RequestLine;
        const std::string head = server.LastRequest();
        EXPECT_EQ(head.substr(0, head.find("\r\n")), c.RequestLine);
        const std::string date = HeaderValue(head, "Date");
        EXPECT_FALSE(date.empty());
        EXPECT_EQ("Authorization: " + HeaderValue(head, "Authorization"),
                  storage.MakeAuthorizationHeader("GET", "", "", date, c.Resource))
            << c.RequestLine;
    }
}

TEST(S3StorageWire, TheStatusCodeDecides)
{
    struct TCase {
        std::string Answer;
        bool Succeeds;
        std::vector<std::string> Errors;
    };
    const TCase cases[] = {
        {"HTTP/1.1 200 \r\nContent-Length: 2\r\n\r\nhi", true, {}},
        {"HTTP/1.1 200 Fine\r\nContent-Length: 2\r\n\r\nhi", true, {}},
        {"HTTP/1.1 404 OK\r\nContent-Length: 14\r\n\r\nno such\r\nthing",
         false,
         {"Http Result: OK", "no such", "thing"}},
        {"HTTP/1.1 500\r\nContent-Length: 0\r\n\r\n", false, {"Http Result: 500"}},
        {"HTTP/1.1 206 Partial Content\r\nContent-Length: 2\r\n\r\nhi",
         false,
         {"Http Result: Partial Content", "hi"}},
    };
    for (const TCase& c : cases) {
        peers::TSilentServer server(c.Answer);
        TS3Storage storage(peers::kAccessKeyId, peers::kSecretKey, Loopback(server.Endpoint()));
        TMemoryStream stream;
        stream.WriteBuffer("head", 4);
        EXPECT_EQ(storage.GetObject(peers::kBucket, "k", stream, kAnySize), c.Succeeds) << c.Answer;
        EXPECT_EQ(storage.Errors(), c.Errors) << c.Answer;
        EXPECT_EQ(Text(stream), c.Succeeds ? "headhi" : "head") << c.Answer;
    }
}

}  // namespace
