#pragma once
// TS3Storage: the program's only network client. It reads from an object store that speaks the S3 REST
// protocol: it lists all buckets (a connection probe), lists the keys of one bucket page by page and fetches
// one object. It never writes to the store. Every request is signed with the store's version-2 scheme: Base64
// of an HMAC-SHA1 over a fixed string-to-sign, in an "Authorization" header.
//
// Requests are synchronous on the calling thread and open a connection of their own. OnStatus is called while
// a request waits, so that a caller can keep its windows painted; a request started from such a handler (or
// from anything else while another request runs) is refused, because the running request still owns its
// client.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

// A store endpoint or credentials that cannot be used.
class ES3Error : public Exception {
    using Exception::Exception;
};

enum class TS3StatusReason { srConnecting, srReceiving };

struct TS3Options {
    // "https://host[:port]"; a bare "host[:port]" means HTTPS. Plain HTTP only when written out as
    // "http://host[:port]". No path, query, user name or password.
    std::string Endpoint;
    std::chrono::milliseconds ConnectTimeout{15000};
    // A request that makes no progress for this long fails: it receives less than MinimumProgressRate bytes
    // per second all that time, so that a server sending a byte now and then counts as stalled too.
    std::chrono::seconds StallTimeout{30};
    uint64_t MinimumProgressRate = 64;
    // Each request must end within ConnectTimeout + StallTimeout + the bytes it expects at this many bytes
    // per second, so that a server trickling its answer cannot hold it (and every later one) for ever.
    uint64_t MinimumRate = 16384;
    // No request runs longer than this, whatever it expects to receive.
    std::chrono::milliseconds MaxRequestTime{15 * 60 * 1000};
};

// What a request expects when nothing better is known: listings are small, objects are capped.
inline constexpr uint64_t kExpectedListingBytes = uint64_t{1} << 20;

class TS3Storage {
public:
    using TStatusEvent =
        std::function<void(TS3Storage& sender, TS3StatusReason reason, const std::string& value)>;

    // Raises ES3Error for an endpoint it cannot use or an empty key id or secret. Makes no request.
    TS3Storage(std::string accessKeyId, std::string secretKey, TS3Options options);
    ~TS3Storage();
    TS3Storage(const TS3Storage&) = delete;
    TS3Storage& operator=(const TS3Storage&) = delete;

    // The key with blanks and control characters trimmed at both ends, then every byte 0x00-0x20 and
    // 0x7F-0xFF and each of " # % & + / : ; < = > ? @ [ \ ] ^ _ ` { | } ~ as "%" and two upper-case hex
    // digits. The slash is encoded too, so that a whole key is one path segment.
    static std::string EncodeKey(std::string_view key);

    // GET "/" Bucket "/" Key; Key is used as given (callers encode it with EncodeKey). On success the body is
    // written into stream at its position; on failure nothing is left there. A body longer than maxBytes
    // (announced in Content-Length or as it arrives) fails with "The answer of the content store is too
    // large."; the request's deadline is counted from maxBytes.
    bool GetObject(const std::string& bucket, const std::string& key, TStream& stream, uint64_t maxBytes);
    // GET "/" Bucket "?prefix=" Prefix "&marker=" EncodeKey(Marker). maxKeys is not sent: the store's page
    // size of 1000 keys applies. On success stream holds the listing XML from position 0.
    bool ListBucket(const std::string& bucket, TMemoryStream& stream, const std::string& prefix,
                    const std::string& marker, const std::string& maxKeys);
    // GET "/". On success stream holds the body from position 0.
    bool ListBuckets(TMemoryStream& stream);

    // "Authorization: AWS " key id ":" Base64(HMAC-SHA1(secret, Method LF MD5 LF Type LF Date LF Resource)).
    std::string MakeAuthorizationHeader(std::string_view method, std::string_view contentMD5,
                                        std::string_view contentType, std::string_view date,
                                        std::string_view resource) const;

    // Empty after a successful request. After a failed one, line 0 is "Http Result: " and the reason phrase
    // (or the status code, or what went wrong on the way), then the lines of the server's answer.
    const std::vector<std::string>& Errors() const { return FErrors; }
    // True only while a request of this client runs.
    bool HasHttpClient() const { return FHttp != nullptr; }
    // Ends the running request (from a handler that runs while it waits, such as a wait window's Cancel) and
    // every later one of this client: they fail with "Cancelled.". A content operation works through one
    // client from its connection on, so a cancel stops the whole operation; the next one connects afresh.
    void Cancel();
    bool Cancelled() const { return FCancelled; }
    // The last request failed because the store refused the access key or the signature made with it.
    bool RefusedKey() const { return FRefusedKey; }
    // The last request failed because it made no progress within StallTimeout, or ran out of its time.
    bool Stalled() const { return FStalled; }
    // True while any client's request runs.
    static bool RequestRunning();
    const std::string& AccessKeyId() const { return FAccessKeyId; }
    const TS3Options& Options() const { return FOptions; }

    TStatusEvent OnStatus;

private:
    struct THttpClient;
    bool Request(const std::string& resource, const std::string& query, TStream* target,
                 TMemoryStream* replaced, uint64_t maxBytes);
    void Fail(std::string firstLine, std::string_view body);
    long RequestDeadlineMs(uint64_t expectedBytes) const;

    std::vector<std::string> FErrors;
    std::string FAccessKeyId;
    std::string FSecretKey;
    TS3Options FOptions;
    std::string FProtocol;  // "https://" or "http://"
    std::string FHost;      // host[:port]
    std::unique_ptr<THttpClient> FHttp;
    std::atomic<bool> FCancelled{false};
    bool FRefusedKey = false;
    bool FStalled = false;
};

// The time in RFC 822 form with the local offset and English names whatever the locale:
// "Tue, 7 Mar 2006 14:05:09 +0100".
std::string HttpDate(std::time_t time);
