// An archive edited in direct mode (its own file is the working store) must survive its process dying at any
// moment: a child process edits the file without pause and is killed with SIGKILL at random moments; the file
// it leaves must then read, in the independent Python reader, as the state after the last edit the child
// reported or after the one it had under way: every stream whole, old or new, never a mix.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "StorageTestSupport.h"
#include "engine/resources/kxStorage.h"

using namespace storage_test;

namespace {

using TState = std::map<std::string, Bytes>;

constexpr int kStreams = 5;

// The bytes step n writes into stream i: from a few bytes to several copy chunks, larger and smaller in turn,
// with the step number in front so that a torn stream cannot pass for a whole one by chance.
Bytes StepBytes(int stream, int step)
{
    std::mt19937 random(static_cast<unsigned>(stream * 7919 + step));
    const size_t size = 8 + random() % 160000;
    Bytes bytes(size);
    StoreLE32(bytes.data(), static_cast<uint32_t>(step));
    StoreLE32(bytes.data() + 4, static_cast<uint32_t>(stream));
    for (size_t i = 8; i < size; i += 4) {
        const uint32_t word = static_cast<uint32_t>(random());
        for (size_t k = 0; k < 4 && i + k < size; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    return bytes;
}

std::string StreamName(int stream)
{
    return "Page" + std::to_string(1000 + stream) + ".xml";
}

// Step n of the child's edits, applied to the archive and to the model alike: mostly rewrites, with a stream
// that comes, is renamed and goes again, so that the index changes size too.
void ApplyStep(int step, TkxStorage* storage, TState& state)
{
    if (step % 6 == 5) {
        if (state.count("Extra")) {
            if (storage) storage->RenameStream("Extra", "Renamed with a longer name");
            state["Renamed with a longer name"] = state["Extra"];
            state.erase("Extra");
        } else if (state.count("Renamed with a longer name")) {
            if (storage) storage->DeleteStream("Renamed with a longer name");
            state.erase("Renamed with a longer name");
        } else {
            const Bytes bytes = StepBytes(kStreams, step);
            if (storage) Put(*storage, "Extra", bytes);
            state["Extra"] = bytes;
        }
        return;
    }
    const int stream = step % kStreams;
    const Bytes bytes = StepBytes(stream, step);
    if (storage) Put(*storage, StreamName(stream), bytes);
    state[StreamName(stream)] = bytes;
}

TState InitialState()
{
    TState state;
    for (int i = 0; i < kStreams; ++i) state[StreamName(i)] = StepBytes(i, -1 - i);
    return state;
}

// What the Python reader finds in the file: every stream by name.
TState ReadWithPeer(const TempDir& dir, const std::string& file, std::string& error)
{
    TState state;
    const std::string out = dir / "out";
    fs::remove_all(out);
    fs::create_directory(out);
    int status = -1;
    const std::string listing =
        RunCommand("python3 '" + PeerReader() + "' '" + file + "' '" + out + "' 2>&1", status);
    if (status != 0) {
        error = "the reader refused the file: " + listing;
        return state;
    }
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);  // "index <offset> <count>"
    for (int i = 0; std::getline(lines, line); ++i) {
        std::istringstream fields(line);
        int64_t offset = 0, size = 0;
        fields >> offset >> size;
        std::string name;
        std::getline(fields >> std::ws, name);
        state[name] = ReadFileBytes(out + "/" + std::to_string(i) + ".bin");
    }
    return state;
}

std::string Describe(const TState& state)
{
    std::ostringstream text;
    for (const auto& [name, bytes] : state) {
        text << name << ": " << bytes.size() << " bytes";
        if (bytes.size() >= 8) text << ", step " << static_cast<int32_t>(LoadLE32(bytes.data()));
        text << "\n";
    }
    return text.str();
}

}  // namespace

TEST(kxStorageCrash, KilledDirectModeEditsLeaveEveryStreamOldOrNew)
{
    if (!HavePython()) GTEST_SKIP() << "python3 is missing; scripts/deps.sh installs it";
    TempDir dir;
    const std::string file = dir / "direct.mkw";
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    constexpr int kKills = 6;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        fs::remove(file);
        {
            TkxStorage storage;
            storage.OpenWorkingFile(file);
            for (const auto& [name, bytes] : InitialState()) Put(storage, name, bytes);
        }

        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child: edit for ever, reporting each finished step; only the kill ends it (or, should the
            // parent be gone, the bound on the steps).
            ::close(reports[0]);
            try {
                TkxStorage storage;
                storage.OpenWorkingFile(file);
                TState state = InitialState();
                for (int32_t step = 0; step < 100000; ++step) {
                    ApplyStep(step, &storage, state);
                    if (::write(reports[1], &step, sizeof step) != sizeof step) ::_exit(3);
                }
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(reports[1]);

        // Wait for a first finished step, then a random moment, then kill.
        int32_t last = -1;
        ASSERT_EQ(::read(reports[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        int32_t step = 0;
        while (::read(reports[0], &step, sizeof step) == static_cast<ssize_t>(sizeof step)) last = step;
        ::close(reports[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;

        // The file holds the state after the last reported step, or after the one under way.
        std::string error;
        const TState found = ReadWithPeer(dir, file, error);
        ASSERT_EQ(error, "");
        TState before = InitialState();
        for (int n = 0; n <= last; ++n) ApplyStep(n, nullptr, before);
        TState after = before;
        ApplyStep(last + 1, nullptr, after);
        EXPECT_TRUE(found == before || found == after) << "after step " << last << " the file holds\n"
                                                       << Describe(found) << "expected\n"
                                                       << Describe(before) << "or\n"
                                                       << Describe(after);

        // The archive itself opens what the crash left and goes on editing it.
        TkxStorage storage;
        storage.OpenWorkingFile(file);
        Put(storage, "After the crash", TextBytes("written"));
        for (const auto& [name, bytes] : found) EXPECT_EQ(Get(storage, name), bytes) << name;
        storage.Clear();
        ExpectWorkingLayout(file);
    }
}
