/*
 * Tests where the content store settings file is found, how it is read, and that environment
 * variables override its values one by one. It checks that files others may access are refused
 * without echoing the secret, and that ConnectContentStore either replaces the shared ContentStore
 * client or records ContentStoreProblem. It also tests that only one TContentOperation runs at a
 * time. The fixture saves and clears the config home and three credential variables before each
 * test and points the config home at a temporary folder. Afterwards it restores them and drops
 * ContentStore, so no test leaks state into the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Peers.h"
#include "content/ContentStore.h"

namespace {

using namespace std::chrono_literals;

// Points the settings file at a temporary folder and clears the three variables; puts everything back after.
class ContentStoreConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name :
             {"XDG_CONFIG_HOME", kEndpointVariable, kAccessKeyIdVariable, kSecretKeyVariable}) {
            // Only variables that were set are saved, so unset ones stay unset after TearDown.
            if (const char* value = std::getenv(name)) FSaved.emplace_back(name, value);
            unsetenv(name);
        }
        setenv("XDG_CONFIG_HOME", FDir.Path().c_str(), 1);
    }
    void TearDown() override
    {
        // Everything is unset first, so a value a test set is removed even when there was nothing
        // saved to restore.
        for (const char* name :
             {"XDG_CONFIG_HOME", kEndpointVariable, kAccessKeyIdVariable, kSecretKeyVariable})
            unsetenv(name);
        for (const auto& [name, value] : FSaved) setenv(name.c_str(), value.c_str(), 1);
        // Drops the global client so a connection made here does not reach the next test.
        ContentStore.reset();
    }
    void WriteSettings(const std::string& text, mode_t mode)
    {
        std::filesystem::create_directories(FDir.Path() + "/Brightvane");
        // The path follows the XDG_CONFIG_HOME set in SetUp, so the folder created just above is
        // its parent; chmod comes after writing to give the file exactly the requested mode.
        const std::string file = ContentStoreConfigFile();
        std::ofstream(file) << text;
        chmod(file.c_str(), mode);
    }

    peers::TTempDir FDir;
    std::vector<std::pair<std::string, std::string>> FSaved;
};

// A value that is not an absolute path, empty included, falls back to HOME: "relative/config"
// gives HOME + "/.config/Brightvane/ContentStore.conf".
TEST_F(ContentStoreConfig, RelativeOrEmptyConfigHomeIsIgnored)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    for (const char* value : {"relative/config", ""}) {
        setenv("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ(ContentStoreConfigFile(), std::string(home) + "/.config/Brightvane/ContentStore.conf")
            << '"' << value << '"';
    }
}

TEST_F(ContentStoreConfig, SettingsFileOfTheUsersOwn)
{
    EXPECT_EQ(ContentStoreConfigFile(), FDir.Path() + "/Brightvane/ContentStore.conf");
    // Covers a comment line, a section header, spaces around '=' trimmed, and a value kept whole
    // after its first '=' ("se/cr+et=" ends in '=').
    WriteSettings(
        "# content store\n[ContentStore]\nEndpoint = https://store.example\nAccessKeyId=KEYID\n"
        "SecretKey = se/cr+et=\n",
        0600);
    const TContentStoreConfig config = LoadContentStoreConfig();
    EXPECT_EQ(config.Options.Endpoint, "https://store.example");
    EXPECT_EQ(config.AccessKeyId, "KEYID");
    EXPECT_EQ(config.SecretKey, "se/cr+et=");

    // The environment wins value by value.
    setenv(kEndpointVariable, "http://127.0.0.1:9", 1);
    setenv(kSecretKeyVariable, "other", 1);
    const TContentStoreConfig mixed = LoadContentStoreConfig();
    EXPECT_EQ(mixed.Options.Endpoint, "http://127.0.0.1:9");
    EXPECT_EQ(mixed.AccessKeyId, "KEYID");
    EXPECT_EQ(mixed.SecretKey, "other");
}

TEST_F(ContentStoreConfig, SettingsOthersMayReadAreRefused)
{
    // Each mode grants group or others some permission; the error must name the remedy and must
    // not contain the secret.
    for (mode_t mode : {0644, 0640, 0602}) {
        WriteSettings("Endpoint=https://store.example\nAccessKeyId=KEYID\nSecretKey=TopSecretValue\n", mode);
        try {
            LoadContentStoreConfig();
            ADD_FAILURE() << "mode " << mode << " was read";
        } catch (const ES3Error& error) {
            EXPECT_NE(error.Message().find("chmod 600"), std::string::npos) << error.Message();
            EXPECT_EQ(error.Message().find("TopSecretValue"), std::string::npos);
        }
    }
}

TEST_F(ContentStoreConfig, MissingValuesAreNamed)
{
    // Only the endpoint is missing, so the error has to name exactly that variable.
    setenv(kSecretKeyVariable, "TopSecretValue", 1);
    setenv(kAccessKeyIdVariable, "KEYID", 1);
    try {
        LoadContentStoreConfig();
        ADD_FAILURE() << "no endpoint, yet read";
    } catch (const ES3Error& error) {
        EXPECT_NE(error.Message().find(kEndpointVariable), std::string::npos) << error.Message();
        EXPECT_EQ(error.Message().find("TopSecretValue"), std::string::npos);
    }
    // A failed connect leaves no client and stores a problem text naming Endpoint.
    EXPECT_FALSE(ConnectContentStore());
    EXPECT_FALSE(ContentStore);
    EXPECT_NE(ContentStoreProblem().find("Endpoint"), std::string::npos);
}

TEST_F(ContentStoreConfig, ConnectProbesAndReplacesTheStore)
{
    peers::TS3rver server;
    SKIP_UNLESS_STARTED(server);
    setenv(kEndpointVariable, server.Endpoint().c_str(), 1);
    setenv(kAccessKeyIdVariable, peers::kAccessKeyId, 1);
    setenv(kSecretKeyVariable, peers::kSecretKey, 1);
    ASSERT_TRUE(ConnectContentStore()) << ContentStoreProblem();
    const std::shared_ptr<TS3Storage> first = ContentStore;
    ASSERT_TRUE(first);
    EXPECT_EQ(ContentStoreProblem(), "");

    // Connecting again with the same settings still builds a new client object.
    ASSERT_TRUE(ConnectContentStore());
    EXPECT_NE(ContentStore, first);

    // An unknown key is rejected, and the store's answer becomes the problem text.
    setenv(kAccessKeyIdVariable, "SCUNKNOWNKEY00000001", 1);
    EXPECT_FALSE(ConnectContentStore());
    EXPECT_EQ(ContentStoreProblem(), "Http Result: Forbidden");

    // Replacing the client from a handler that pumps messages during one of its requests is refused.
    setenv(kAccessKeyIdVariable, peers::kAccessKeyId, 1);
    ASSERT_TRUE(ConnectContentStore());
    const std::shared_ptr<TS3Storage> running = ContentStore;
    // Starts true so the check also fails if the handler never runs during the request.
    bool replaced = true;
    running->OnStatus = [&](TS3Storage&, TS3StatusReason, const std::string&) {
        replaced = ConnectContentStore() || ContentStore != running;
    };
    TMemoryStream stream;
    EXPECT_TRUE(running->ListBuckets(stream));
    EXPECT_FALSE(replaced);
}

// While one TContentOperation lives, a second one does not start and Running is true; once both
// are destroyed at the end of the scope, a new one starts again.
TEST(ContentOperation, OneAtATime)
{
    EXPECT_FALSE(TContentOperation::Running());
    {
        TContentOperation first;
        EXPECT_TRUE(first.Started());
        TContentOperation second;
        EXPECT_FALSE(second.Started());
        EXPECT_TRUE(TContentOperation::Running());
    }
    EXPECT_FALSE(TContentOperation::Running());
    TContentOperation again;
    EXPECT_TRUE(again.Started());
}

}  // namespace
