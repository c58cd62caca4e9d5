/*
 * A small S3 client over libcurl that only issues signed GET requests: object downloads, bucket
 * listings and the list of buckets. Every public call goes through Request. Request allows one
 * transfer at a time in the whole program and signs the resource with the HMAC-SHA1 "AWS" scheme.
 * It lets the THttpClient callbacks record the status line, apply a byte limit, and send the body
 * to a stream, a memory buffer or an error excerpt. A failed request leaves its error lines in
 * FErrors, takes back a partly written target and sets the stalled and refused-key flags. An
 * exception from the caller's stream or status handler is raised again once curl has returned.
 */
#include "content/S3Storage.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/Codecs.h"
#include "platform/TextValues.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Punctuation that EncodeKey percent-encodes, in addition to controls, space and bytes outside
// ASCII.
constexpr std::string_view kEncodedCharacters = "\"#%&+/:;<=>?@[\\]^_`{|}~";
// A listing page of 1000 keys is a few hundred kilobytes; anything far beyond that is no listing.
constexpr size_t kMaxListingBytes = 64u << 20;
// The part of an error answer kept for the error lines.
constexpr size_t kMaxErrorBytes = 64u << 10;

// One request at a time in the whole program: handlers that pump messages while a request waits must not
// start another one on the same or a replaced client.
bool gRequestRunning = false;

// libcurl wants its global setup done before the first easy handle; call_once runs it once per
// process even with concurrent callers.
void InitializeCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsUnreservedInQuery(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// The listing prefixes of the program are plain path text and go out unchanged; anything that could end the
// query value or the request line is percent-encoded.
std::string EncodePrefix(std::string_view prefix)
{
    std::string out;
    for (unsigned char c : prefix) {
        if (IsUnreservedInQuery(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
    return out;
}

// Only the last two decimal digits are written: 7 gives "07" and 123 gives "23".
void AppendTwoDigits(std::string& out, int value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// CR, LF and CRLF each end a line. Blank lines inside are kept, but a final break adds no empty
// line: "a\r\n" gives {"a"} and "a\n\nb" gives {"a", "", "b"}.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
    return lines;
}

// An S3 error answer whose code says the key id is unknown or the signature made with the secret does not
// match: the store refuses the access key, whatever the network does.
bool RefusesKey(std::string_view body)
{
    constexpr std::string_view kOpen = "<Code>", kClose = "</Code>";
    const size_t start = body.find(kOpen);
    if (start == std::string_view::npos) return false;
    const std::string_view rest = body.substr(start + kOpen.size());
    const std::string_view code = TrimBlanks(rest.substr(0, rest.find(kClose)));
    return code == "SignatureDoesNotMatch" || code == "InvalidAccessKeyId";
}

// Letters, digits, '-' and '.', plus ':' for a port and brackets for an IPv6 literal. '/', '@' and
// '?' are refused, so an endpoint cannot carry a path, user or query.
bool IsHostCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == ':' || c == '[' || c == ']';
}

}  // namespace

// Builds the Date header text in local time with a numeric offset, with the day of the month
// written without a leading zero. A tm_gmtoff of -5400 seconds gives -90 minutes and the suffix "
// -0130". The same text goes into the header and into the signature.
std::string HttpDate(std::time_t time)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&time, &local);
    std::string out = kDays[local.tm_wday];
    out += ", ";
    out += IntToText(local.tm_mday);
    out += ' ';
    out += kMonths[local.tm_mon];
    out += ' ';
    out += IntToText(local.tm_year + 1900);
    out += ' ';
    AppendTwoDigits(out, local.tm_hour);
    out += ':';
    AppendTwoDigits(out, local.tm_min);
    out += ':';
    AppendTwoDigits(out, local.tm_sec);
    const long offsetMinutes = local.tm_gmtoff / 60;
    out += offsetMinutes < 0 ? " -" : " +";
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    AppendTwoDigits(out, static_cast<int>(magnitude / 60));
    AppendTwoDigits(out, static_cast<int>(magnitude % 60));
    return out;
}

// The transfer of one request: the easy handle, the status line as it arrived and where the body goes.
struct TS3Storage::THttpClient {
    // curl_easy_init may give null; Request checks Handle before using it.
    THttpClient() : Handle(curl_easy_init()) {}
    ~THttpClient()
    {
        if (Handle) curl_easy_cleanup(Handle);
        if (Headers) curl_slist_free_all(Headers);
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t);

    TS3Storage* Owner = nullptr;
    CURL* Handle;
    curl_slist* Headers = nullptr;
    long StatusCode = 0;
    std::string ReasonPhrase;
    // Written counts only the bytes handed to Target, so the rollback in Request knows whether the
    // stream was touched at all.
    TStream* Target = nullptr;       // the body of a 200 answer goes here when set
    std::vector<uint8_t> Collected;  // ... or here
    bool TooLarge = false;
    // The largest body accepted for a 200 answer, whether it goes to Target or to Collected.
    uint64_t MaxBytes = 0;
    size_t Written = 0;
    std::string ErrorBody;
    std::exception_ptr Raised;  // from the caller's stream or status handler, raised again afterwards
    char ErrorText[CURL_ERROR_SIZE] = {};
};

// Returning anything other than size * count makes curl abort the transfer with a write error.
// "HTTP/1.1 404 Not Found" gives 404 and "Not Found", while "HTTP/2 200" gives 200 with no phrase.
size_t TS3Storage::THttpClient::OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& http = *static_cast<THttpClient*>(user);
    std::string_view line(data, size * count);
    // Every status line (a "100 Continue" comes before the real one) replaces the one before.
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        const size_t codeStart = line.find(' ');
        http.StatusCode = 0;
        http.ReasonPhrase.clear();
        if (codeStart != std::string_view::npos) {
            std::string_view rest = line.substr(codeStart + 1);
            const size_t phraseStart = rest.find(' ');
            http.StatusCode = TextToInt(rest.substr(0, phraseStart), 0);
            if (phraseStart != std::string_view::npos)
                http.ReasonPhrase = TrimBlanks(rest.substr(phraseStart + 1));
        }
    } else if (http.StatusCode == 200 && line.size() > 15 &&
               SameText(line.substr(0, 15), "Content-Length:")) {
        // An answer that announces more than it may bring is refused before its first byte.
        const std::string_view value = TrimBlanks(line.substr(15));
        // Digits are read up to the first non-digit. The value stops growing at UINT64_MAX, so an
        // overlong number still counts as too large instead of wrapping.
        uint64_t length = 0;
        for (const char c : value) {
            if (c < '0' || c > '9') break;
            length = length > UINT64_MAX / 10 ? UINT64_MAX : length * 10 + static_cast<uint64_t>(c - '0');
        }
        if (length > http.MaxBytes) {
            http.TooLarge = true;
            return 0;
        }
    }
    return size * count;
}

// Answers other than 200 are accepted whole but only their first kMaxErrorBytes are kept: of a 70
// KiB error page, 64 KiB remain. Returning 0 aborts the transfer.
size_t TS3Storage::THttpClient::OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& http = *static_cast<THttpClient*>(user);
    const size_t length = size * count;
    try {
        if (http.StatusCode != 200) {
            const size_t room = kMaxErrorBytes - std::min(kMaxErrorBytes, http.ErrorBody.size());
            http.ErrorBody.append(data, std::min(length, room));
        } else if (http.Target) {
            // With MaxBytes 100 and 90 bytes written, a 20-byte piece is refused before any of it
            // reaches the stream.
            if (http.Written + length > http.MaxBytes) {
                http.TooLarge = true;
                return 0;
            }
            http.Written += length;  // counted first: a write that raises may still have moved some bytes
            http.Target->WriteBuffer(data, length);
        } else {
            if (http.Collected.size() + length > http.MaxBytes) {
                http.TooLarge = true;
                return 0;
            }
            http.Collected.insert(http.Collected.end(), data, data + length);
        }
    } catch (...) {
        http.Raised = std::current_exception();
        return 0;
    }
    return length;
}

// A nonzero return aborts the transfer. FCancelled is checked again after OnStatus, since a
// handler that pumps messages may call Cancel.
int TS3Storage::THttpClient::OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t,
                                        curl_off_t)
{
    auto& http = *static_cast<THttpClient*>(user);
    TS3Storage& owner = *http.Owner;
    if (owner.FCancelled) return 1;
    if (!owner.OnStatus) return 0;
    try {
        owner.OnStatus(owner, TS3StatusReason::srReceiving, IntToText(dlNow) + "/" + IntToText(dlTotal));
    } catch (...) {
        http.Raised = std::current_exception();
        return 1;
    }
    return owner.FCancelled ? 1 : 0;
}

TS3Storage::TS3Storage(std::string accessKeyId, std::string secretKey, TS3Options options)
    : FAccessKeyId(std::move(accessKeyId)), FSecretKey(std::move(secretKey)), FOptions(std::move(options))
{
    if (FAccessKeyId.empty() || FSecretKey.empty())
        throw ES3Error("The content store credentials are missing.");
    if (FAccessKeyId.find_first_of(":\r\n") != std::string::npos)
        throw ES3Error("The content store access key id is not valid.");
    std::string_view endpoint = FOptions.Endpoint;
    FProtocol = "https://";
    if (const size_t scheme = endpoint.find("://"); scheme != std::string_view::npos) {
        const std::string_view name = endpoint.substr(0, scheme);
        if (SameText(name, "http"))
            FProtocol = "http://";
        else if (!SameText(name, "https"))
            throw ES3Error("The content store endpoint must start with https:// or http://.");
        endpoint.remove_prefix(scheme + 3);
    }
    if (endpoint.ends_with('/')) endpoint.remove_suffix(1);
    if (endpoint.empty() ||
        !std::all_of(endpoint.begin(), endpoint.end(), [](char c) { return IsHostCharacter(c); }))
        throw ES3Error("The content store endpoint must be a host name with an optional port.");
    FHost = endpoint;
    InitializeCurl();
}

TS3Storage::~TS3Storage()
{
    if (!FSecretKey.empty()) OPENSSL_cleanse(FSecretKey.data(), FSecretKey.size());
}

// Blanks and controls at either end are dropped first. "a b+c/d" becomes "a%20b%2Bc%2Fd", since
// the space, '+' and '/' are all encoded.
std::string TS3Storage::EncodeKey(std::string_view key)
{
    while (!key.empty() && static_cast<unsigned char>(key.front()) <= ' ') key.remove_prefix(1);
    while (!key.empty() && static_cast<unsigned char>(key.back()) <= ' ') key.remove_suffix(1);
    std::string out;
    out.reserve(key.size() * 3);
    for (unsigned char c : key) {
        if (c <= 0x20 || c >= 0x7F ||
            kEncodedCharacters.find(static_cast<char>(c)) != std::string_view::npos) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The string to sign is the method, MD5, content type, date and resource, joined by newlines, with
// no extra amz headers. It is signed with HMAC-SHA1 under the secret and the digest is
// base64-encoded. The resource must be the path exactly as sent, and the query is not part of it.
std::string TS3Storage::MakeAuthorizationHeader(std::string_view method, std::string_view contentMD5,
                                                std::string_view contentType, std::string_view date,
                                                std::string_view resource) const
{
    std::string toSign;
    toSign.reserve(method.size() + contentMD5.size() + contentType.size() + date.size() + resource.size() +
                   4);
    toSign.append(method).append("\n").append(contentMD5).append("\n").append(contentType).append("\n");
    toSign.append(date).append("\n").append(resource);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    HMAC(EVP_sha1(), FSecretKey.data(), static_cast<int>(FSecretKey.size()),
         reinterpret_cast<const unsigned char*>(toSign.data()), toSign.size(), digest, &digestLength);
    return "Authorization: AWS " + FAccessKeyId + ":" + Base64Encode({digest, digestLength});
}

bool TS3Storage::GetObject(const std::string& bucket, const std::string& key, TStream& stream,
                           uint64_t maxBytes)
{
    // The key goes into the path and the signature unencoded, as given.
    return Request("/" + bucket + "/" + key, "", &stream, nullptr, maxBytes);
}

void TS3Storage::Cancel()
{
    // Request refuses to start once the flag is set, and the progress callback aborts a running
    // transfer when it sees it.
    FCancelled = true;
}

bool TS3Storage::ListBucket(const std::string& bucket, TMemoryStream& stream, const std::string& prefix,
                            const std::string& marker, const std::string& maxKeys)
{
    // Only the path is signed; the prefix and marker travel in the unsigned query. maxKeys is not
    // sent.
    return Request("/" + bucket, "?prefix=" + EncodePrefix(prefix) + "&marker=" + EncodeKey(marker), nullptr,
                   &stream, kMaxListingBytes);
}

bool TS3Storage::RequestRunning()
{
    return gRequestRunning;
}

bool TS3Storage::ListBuckets(TMemoryStream& stream)
{
    // A GET on "/" lists the buckets of the key; ConnectContentStore uses it as the probe of a new
    // client.
    return Request("/", "", nullptr, &stream, kMaxListingBytes);
}

// The transfer time is split into quotient and remainder so that expectedBytes * 1000 cannot
// overflow. With a rate of 10000 B/s and 25000 bytes, that is 2 * 1000 + 5000 * 1000 / 10000 =
// 2500 ms. To this come the connect time in milliseconds and the stall time in seconds times 1000.
// The sum is capped at MaxRequestTime (at least 1) and at LONG_MAX.
long TS3Storage::RequestDeadlineMs(uint64_t expectedBytes) const
{
    const uint64_t rate = std::max<uint64_t>(FOptions.MinimumRate, 1);
    const uint64_t transfer = expectedBytes / rate * 1000 + expectedBytes % rate * 1000 / rate;
    const uint64_t fixed = static_cast<uint64_t>(FOptions.ConnectTimeout.count()) +
                           static_cast<uint64_t>(FOptions.StallTimeout.count()) * 1000;
    const uint64_t cap = static_cast<uint64_t>(std::max<int64_t>(FOptions.MaxRequestTime.count(), 1));
    return static_cast<long>(std::min<uint64_t>({fixed + transfer, cap, LONG_MAX}));
}

// The first line becomes "Http Result: ..." and the answer's body lines follow it.
void TS3Storage::Fail(std::string firstLine, std::string_view body)
{
    FErrors = SplitLines(body);
    FErrors.insert(FErrors.begin(), "Http Result: " + firstLine);
}

// Performs one signed GET. The body goes to target when one is given, otherwise it is collected
// into replaced; at most maxBytes are accepted either way.
bool TS3Storage::Request(const std::string& resource, const std::string& query, TStream* target,
                         TMemoryStream* replaced, uint64_t maxBytes)
{
    FRefusedKey = false;
    FStalled = false;
    if (FCancelled) {
        Fail("Cancelled.", "");
        return false;
    }
    if (gRequestRunning) {
        Fail("Another content download is still running.", "");
        return false;
    }
    gRequestRunning = true;
    // Runs on every way out, including the rethrow below, so the global flag and the client never
    // outlive the call.
    struct TRunning {
        TS3Storage& Owner;
        ~TRunning()
        {
            Owner.FHttp.reset();
            gRequestRunning = false;
        }
    } running{*this};

    FHttp = std::make_unique<THttpClient>();
    THttpClient& http = *FHttp;
    if (!http.Handle) {
        Fail("The HTTP client could not be created.", "");
        return false;
    }
    http.Owner = this;
    http.Target = target;
    http.MaxBytes = maxBytes;
    const int64_t startPosition = target ? target->Position() : 0;
    // For a target at position 100 of a 100-byte stream, a failure cuts the stream back to 100
    // bytes. For a target at position 40 of 100, the position only goes back to 40, because the
    // bytes after it were there before.
    const bool appendingAtEnd = target && target->Size() == startPosition;

    const std::string date = HttpDate(std::time(nullptr));
    const std::string dateLine = "Date: " + date;
    const std::string authorization = MakeAuthorizationHeader("GET", "", "", date, resource);
    http.Headers = curl_slist_append(http.Headers, dateLine.c_str());
    http.Headers = curl_slist_append(http.Headers, authorization.c_str());
    const std::string url = FProtocol + FHost + resource + query;

    CURL* h = http.Handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, http.Headers);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // The path must reach the store byte for byte as it was signed.
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    // HTTP/2 has no reason phrase, and the error lines report it.
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx answer is not followed; it stays the answer and fails as a non-200 status.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Local addresses bypass any proxy named in the environment.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FOptions.ConnectTimeout.count()));
    // A transfer that stays below MinimumProgressRate bytes per second for StallTimeout seconds
    // ends with CURLE_OPERATION_TIMEDOUT, which sets FStalled below.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::clamp<uint64_t>(FOptions.MinimumProgressRate, 1, LONG_MAX)));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max<int64_t>(1, FOptions.StallTimeout.count())));
    // Downloads are budgeted by their byte limit, listings and the probe by kExpectedListingBytes.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, RequestDeadlineMs(target ? maxBytes : kExpectedListingBytes));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, http.ErrorText);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &THttpClient::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &http);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &THttpClient::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &http);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &THttpClient::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &http);
    // The progress callback, and with it cancellation and status reports, runs only while this is
    // off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    if (OnStatus) OnStatus(*this, TS3StatusReason::srConnecting, FHost);
    const CURLcode result = curl_easy_perform(h);

    // curl reports success for any complete HTTP answer, so a 404 still needs the status check.
    const bool succeeded = result == CURLE_OK && http.StatusCode == 200 && !http.Raised;
    if (!succeeded && target && http.Written > 0) {
        // Take back the part of a body that did not arrive whole.
        if (appendingAtEnd) target->SetSize(startPosition);
        target->SetPosition(startPosition);
    }
    if (http.Raised) std::rethrow_exception(http.Raised);
    if (succeeded) {
        FErrors.clear();
        if (replaced) {
            // replaced receives the body only on success; after a failure it keeps its old
            // contents.
            replaced->Data() = std::move(http.Collected);
            replaced->SetPosition(0);
        }
        return true;
    }
    // Too large is tested first because the callbacks' refusal also makes curl return an error.
    // Cancellation is tested before curl's own error text for the same reason.
    if (http.TooLarge)
        Fail("The answer of the content store is too large.", "");
    else if (FCancelled)
        Fail("Cancelled.", "");
    else if (result != CURLE_OK)
        Fail(http.ErrorText[0] ? http.ErrorText : curl_easy_strerror(result), "");
    else
        Fail(http.ReasonPhrase.empty() ? IntToText(http.StatusCode) : http.ReasonPhrase, http.ErrorBody);
    FStalled = !FCancelled && result == CURLE_OPERATION_TIMEDOUT;
    // Set only for a 401 or 403 whose error code names the key or the signature, so a refused key
    // can be told apart from a network failure.
    FRefusedKey = (http.StatusCode == 401 || http.StatusCode == 403) && RefusesKey(http.ErrorBody);
    return false;
}
