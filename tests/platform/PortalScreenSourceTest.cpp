// The desktop portal's colour picker, spoken to on a private bus where a stand-in portal
// (tests/peers/fake_color_portal.py) answers: a colour, a cancel, an interface too old to pick, or nobody.
// Needs dbus-daemon and python3-dbus; skips, saying which is missing, only where one is truly absent.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "../TestHome.h"
#include "PeerScript.h"
#include "platform/ScreenSource.h"

namespace {

bool HasTool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a command prints.
std::string FirstLine(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    char buffer[512] = {};
    std::string line = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    ::pclose(pipe);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// The bus's messages are read by the application's event loop.
void EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

}  // namespace

class PortalScreenSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& tool : {std::string("dbus-daemon"), peers::Python()})
            if (!HasTool(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh --tests installs it)";
        EnsureApplication();
        // The bus forks into the background and prints its address, then its process id.
        const std::string out = (Home.Root() / "bus").string();
        std::system(("dbus-daemon --session --fork --print-address=1 --print-pid=1 > '" + out + "'").c_str());
        std::ifstream in(out);
        std::string pid;
        std::getline(in, Address);
        std::getline(in, pid);
        ASSERT_FALSE(Address.empty()) << "dbus-daemon gave no address";
        BusPid = std::stoi(pid);
    }
    void TearDown() override
    {
        if (PortalPid > 0) ::kill(PortalPid, SIGTERM);
        if (BusPid > 0) ::kill(BusPid, SIGTERM);
    }

    // The stand-in portal in the given mode, owning its name once this returns.
    void StartPortal(const std::string& mode)
    {
        const auto ready = Home.Root() / "ready";
        const std::string command = peers::Python() + " " SC_PEERS "/fake_color_portal.py '" + Address +
                                    "' " + mode + " '" + ready.string() + "' >/dev/null 2>&1 & echo $!";
        PortalPid = std::stoi(FirstLine(command));
        for (int i = 0; i < 200 && !std::filesystem::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        if (::waitpid(PortalPid, &status, WNOHANG) == PortalPid && WEXITSTATUS(status) == 77) {
            PortalPid = 0;
            GTEST_SKIP() << "python3-dbus is not installed (scripts/deps.sh --tests installs it)";
        }
        ASSERT_TRUE(std::filesystem::exists(ready)) << "the stand-in portal did not start";
    }

    // What one pick hands back, with messages running meanwhile; nothing when the answer never came.
    std::optional<std::optional<TScreenRgb>> PickOne(TScreenSource& source)
    {
        std::optional<std::optional<TScreenRgb>> answer;
        source.PickOne([&](std::optional<TScreenRgb> color) { answer = color; });
        QDeadlineTimer deadline(10000);
        while (!answer && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return answer;
    }

    TTestHome Home;
    std::string Address;
    int BusPid = 0;
    int PortalPid = 0;
};

TEST_F(PortalScreenSource, APickedColourComesBackAsBytesRoundedHalfToEven)
{
    StartPortal("answer");
    auto source = MakePortalScreenSource(Address);
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->CanSample());
    EXPECT_TRUE(source->CanPickOne());
    // The answer is sent before the call's own reply: only a caller listening beforehand hears it.
    const auto answer = PickOne(*source);
    ASSERT_TRUE(answer) << "no answer within 10 s";
    ASSERT_TRUE(*answer);
    EXPECT_EQ(**answer, 0xFF8000u);
    // A second pick works as the first.
    const auto again = PickOne(*source);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(**again, 0xFF8000u);
}

TEST_F(PortalScreenSource, ACancelGivesNoColour)
{
    StartPortal("cancel");
    auto source = MakePortalScreenSource(Address);
    ASSERT_TRUE(source);
    const auto answer = PickOne(*source);
    ASSERT_TRUE(answer) << "no answer within 10 s";
    EXPECT_FALSE(*answer);
}

TEST_F(PortalScreenSource, AnInterfaceOlderThanVersionTwoOrNoPortalIsNoSource)
{
    EXPECT_FALSE(MakePortalScreenSource(Address)) << "nobody on the bus";
    StartPortal("version1");
    EXPECT_FALSE(MakePortalScreenSource(Address));
}

TEST(PortalColorChannel, IsRoundedHalfToEvenAndHeldToTheEnds)
{
    EXPECT_EQ(PortalChannelByte(0.5), 128);  // 127.5
    EXPECT_EQ(PortalChannelByte(1.0), 255);
    EXPECT_EQ(PortalChannelByte(0.0), 0);
    EXPECT_EQ(PortalChannelByte(-0.25), 0);
    EXPECT_EQ(PortalChannelByte(7.0), 255);
    EXPECT_EQ(PortalChannelByte(std::nan("")), 0);
}
