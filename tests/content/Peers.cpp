/*
 * Provides the peers the home page tests run against: a temporary folder removed with everything
 * in it when its owner is destroyed, a runner that starts a program and returns its standard
 * output and exit code, an S3 emulator run under node and seeded from a JSON file of base64
 * bodies, and two loopback servers on background threads. One server either answers each request
 * with fixed text or holds connections open unanswered; the other streams an endless body. Both
 * servers bind a kernel-chosen loopback port and poll their socket every 50 ms, so setting their
 * stop flag ends the thread soon after, and the destructors join it before closing any socket.
 */
#include "Peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Codecs.h"

namespace peers {
namespace {

// Only quotes and backslashes are escaped; all other characters pass through unchanged, which is
// enough for base64 bodies.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The pointers point into argv's strings and stay valid only while argv lives; the trailing null
// ends the list for execvp.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

// The zeroed address has port 0, so the kernel picks a free port, and getsockname reads it back.
// On any failure the socket is closed and -1 is returned.
int LoopbackSocket(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

TTempDir::TTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sigilcraft-content-XXXXXX").string();
    // mkdtemp fills in the XXXXXX; on failure FPath stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data())) FPath = pattern;
}

TTempDir::~TTempDir()
{
    std::error_code ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
}

// exitCode stays -1 unless the child exits normally, and is 127 when exec fails. Only standard
// output is captured.
std::string Run(const std::vector<std::string>& argv, int& exitCode)
{
    exitCode = -1;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execvp(argv[0].c_str(), ArgvOf(argv).data());
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or read would never see end of file.
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    return text;
}

// The shell's command -v exits 0 only when the program is found.
bool HaveProgram(const std::string& name)
{
    int code = 0;
    Run({"sh", "-c", "command -v " + name}, code);
    return code == 0;
}

TS3rver::~TS3rver()
{
    Stop();
}

std::string TS3rver::Start(const std::map<std::string, std::string>& objects)
{
    const std::string script = std::string(SC_PEERS) + "/node/s3-server.js";
    // A missing node or emulator module gives a reason text; both success and failures reported
    // through ADD_FAILURE give an empty string.
    if (!HaveProgram("node")) return "node is not installed (scripts/deps.sh installs it)";
    if (!std::filesystem::exists(std::string(SC_PEERS) + "/node/node_modules/s3rver"))
        return "s3rver is not installed: run scripts/deps.sh";

    // The seed file is one JSON object that maps each key to its base64 body, with keys in the
    // map's sorted order.
    const std::string seedFile = FDir.Path() + "/seed.json";
    {
        std::ofstream seed(seedFile);
        seed << "{";
        const char* separator = "";
        for (const auto& [key, bytes] : objects) {
            seed << separator << JsonString(key) << ":"
                 << JsonString(Base64Encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
            separator = ",";
        }
        seed << "}";
    }
    std::filesystem::create_directories(FDir.Path() + "/store");

    // The child's standard input stays open as its lifeline (see Stop); its standard output
    // carries the line with the port.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes";
        return {};
    }
    const std::vector<std::string> argv = {"node",       script,     FDir.Path() + "/store",
                                           kAccessKeyId, kSecretKey, seedFile};
    FPid = fork();
    if (FPid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execvp("node", ArgvOf(argv).data());
        _exit(127);
    }
    // With the child's ends closed here, read sees end of file if the child dies before printing.
    close(in[0]);
    close(out[1]);
    FStdin = in[1];

    // Wait for "listening <port>" at most 20 seconds, and longer for many seed objects on a busy machine.
    std::string line;
    // The deadline grows by 30 ms per object: nine objects give 20.27 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20) +
                          std::chrono::milliseconds(30) * objects.size();
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        // The 200 ms poll lets the deadline be checked again while nothing arrives.
        if (poll(&ready, 1, 200) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, n);
    }
    close(out[0]);
    if (line.rfind("listening ", 0) != 0) {
        ADD_FAILURE() << "s3rver did not start: " << line;
        return {};
    }
    // "listening " is 10 characters, so the port starts at index 10; stoi stops at the newline.
    FPort = std::stoi(line.substr(10));
    return {};
}

void TS3rver::Stop()
{
    if (FStdin >= 0) close(FStdin);  // the launcher stops when its input closes
    FStdin = -1;
    if (FPid <= 0) return;
    int status = 0;
    // The child gets 50 checks 100 ms apart, 5 seconds, to leave on its own before SIGKILL. FStdin
    // and FPid are reset, so a second Stop does nothing.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        usleep(100000);
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, &status, 0);
    FPid = -1;
}

// With an empty answer each accepted socket is kept, unread, until destruction, so the client
// waits with no reply. Otherwise the headers are read up to the blank line, each read waiting at
// most 2 s, the request is stored under FLock, the answer is written and the socket is closed.
TSilentServer::TSilentServer(std::string answer) : FAnswer(std::move(answer))
{
    FSocket = LoopbackSocket(FPort);
    if (FSocket < 0 || listen(FSocket, 8) != 0) {
        ADD_FAILURE() << "cannot listen on loopback";
        return;
    }
    FThread = std::thread([this] {
        while (!FStop) {
            pollfd ready{FSocket, POLLIN, 0};
            if (poll(&ready, 1, 50) > 0) {
                const int client = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) continue;
                if (FAnswer.empty()) {
                    FAccepted.push_back(client);
                    continue;
                }
                std::string request;
                char buffer[4096];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    pollfd readable{client, POLLIN, 0};
                    if (poll(&readable, 1, 2000) <= 0) break;
                    const ssize_t n = read(client, buffer, sizeof buffer);
                    if (n <= 0) break;
                    request.append(buffer, n);
                }
                {
                    std::lock_guard lock(FLock);
                    FLastRequest = request;
                }
                if (write(client, FAnswer.data(), FAnswer.size()) < 0) ADD_FAILURE() << "answer not sent";
                close(client);
            }
        }
    });
}

// The thread is joined before any socket closes, because it still uses them until it sees FStop.
TSilentServer::~TSilentServer()
{
    FStop = true;
    if (FThread.joinable()) FThread.join();
    for (int fd : FAccepted) close(fd);
    if (FSocket >= 0) close(FSocket);
}

std::string TSilentServer::LastRequest()
{
    std::lock_guard lock(FLock);
    return FLastRequest;
}

// A GET / request is answered with rootAnswer when one is given. Every other request gets the
// head, then chunkSize 'x' bytes every interval until sending fails or FStop is set. MSG_NOSIGNAL
// makes a closed client an error return instead of a SIGPIPE that would end the test process.
TStreamingServer::TStreamingServer(std::string head, size_t chunkSize, std::chrono::milliseconds interval,
                                   std::string rootAnswer)
{
    FSocket = LoopbackSocket(FPort);
    if (FSocket < 0 || listen(FSocket, 8) != 0) {
        ADD_FAILURE() << "cannot listen on loopback";
        return;
    }
    FThread = std::thread([this, head = std::move(head), chunkSize, interval, root = std::move(rootAnswer)] {
        const std::string chunk(chunkSize, 'x');
        while (!FStop) {
            pollfd ready{FSocket, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0) continue;
            const int client = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd readable{client, POLLIN, 0};
                if (poll(&readable, 1, 2000) <= 0) break;
                const ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, n);
            }
            if (!root.empty() && request.starts_with("GET / ")) {
                send(client, root.data(), root.size(), MSG_NOSIGNAL);
                close(client);
                continue;
            }
            bool open = send(client, head.data(), head.size(), MSG_NOSIGNAL) >= 0;
            while (open && !FStop) {
                open = send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) >= 0;
                if (interval.count() > 0) std::this_thread::sleep_for(interval);
            }
            close(client);
        }
    });
}

// FStop ends both the streaming loop and the accept loop before the join.
TStreamingServer::~TStreamingServer()
{
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FSocket >= 0) close(FSocket);
}

std::string MakeContentPacks(const std::string& folder)
{
    // Only a missing python3 gives a reason; a failing script is reported through ADD_FAILURE and
    // still returns an empty string.
    if (!HaveProgram("python3")) return "python3 is not installed (scripts/deps.sh installs it)";
    int code = 0;
    Run({"python3", std::string(SC_PEERS) + "/make_content_packs.py", folder}, code);
    if (code != 0) ADD_FAILURE() << "make_content_packs.py failed with " << code;
    return {};
}

// A missing file reads as an empty string.
std::string FileText(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int ClosedPort()
{
    // Gives port 0 when no socket could be made.
    int port = 0;
    const int fd = LoopbackSocket(port);
    if (fd >= 0) close(fd);  // bound but never listened on, then released: nothing answers there
    return port;
}

}  // namespace peers
