#pragma once
// Outside peers of the content tests: the fake S3 server s3rver (npm) on loopback, Debian's s3cmd as a
// signature oracle, and a loopback server that accepts connections and never answers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peers {

// A key pair of the form the store issues: 20 upper-case letters and digits, 40 Base64 characters.
inline constexpr char kAccessKeyId[] = "SCLOOPBACKKEY0000001";
inline constexpr char kSecretKey[] = "L00pbackS3cretForSigilcraftTests/0123+ab";
inline constexpr char kBucket[] = "BVC_ContentDownloads";

// A folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// Runs a program with arguments (no shell) and returns its standard output; exitCode receives its exit
// status.
std::string Run(const std::vector<std::string>& argv, int& exitCode);
bool HaveProgram(const std::string& name);

// s3rver with the key pair above, the bucket and the given objects (key -> bytes). Start() returns a reason
// to skip when node or the npm packages are missing, and fails the test when the server does not come up.
class TS3rver {
public:
    ~TS3rver();
    std::string Start(const std::map<std::string, std::string>& objects = {});
    void Stop();
    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(FPort); }

private:
    TTempDir FDir;
    int FPid = -1;
    int FStdin = -1;
    int FPort = 0;
};

// Accepts connections on 127.0.0.1. With no answer it never sends a byte; otherwise it reads each request's
// head, keeps it, sends the answer as it stands and closes the connection.
class TSilentServer {
public:
    explicit TSilentServer(std::string answer = "");
    ~TSilentServer();
    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    // The head of the last request answered.
    std::string LastRequest();

private:
    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::vector<int> FAccepted;
    std::string FAnswer;
    std::mutex FLock;
    std::string FLastRequest;
    std::thread FThread;
};

// Accepts connections on 127.0.0.1, reads each request's head, sends head and then chunks of chunkSize bytes
// every interval until the client goes away or the server ends. With rootAnswer, a request for "/" (the
// store client's connection probe) gets that answer whole instead.
class TStreamingServer {
public:
    TStreamingServer(std::string head, size_t chunkSize, std::chrono::milliseconds interval,
                     std::string rootAnswer = "");
    ~TStreamingServer();
    std::string Endpoint() const { return "http://127.0.0.1:" + std::to_string(FPort); }

private:
    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Writes the test packs of tests/peers/make_content_packs.py into folder. Returns a reason to skip
// when python3 is missing, and fails the test when the script does.
std::string MakeContentPacks(const std::string& folder);
// The bytes of a file, as text.
std::string FileText(const std::string& fileName);

// A loopback port on which nothing listens.
int ClosedPort();

}  // namespace peers

#define SKIP_UNLESS_STARTED(server, ...)                            \
    do {                                                            \
        const std::string skipReason = (server).Start(__VA_ARGS__); \
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;        \
        ASSERT_FALSE(::testing::Test::HasFatalFailure());           \
    } while (false)
