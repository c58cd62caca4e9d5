#pragma once
// A throw-away home for tests of code that finds its folders and settings through the environment: HOME and
// the XDG folders point into a fresh temporary folder for the life of the object, and are put back after.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

class TTestHome {
public:
    TTestHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sc-home-XXXXXX").string();
        FRoot = mkdtemp(pattern.data());
        // Readable by others, so that a test may look at it as an unprivileged user.
        chmod(FRoot.c_str(), 0755);
        Set("HOME", FRoot);
        Set("XDG_CONFIG_HOME", (FRoot / ".config").string());
        Set("XDG_DATA_HOME", (FRoot / ".local/share").string());
    }
    ~TTestHome()
    {
        for (const auto& [name, value] : FSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::permissions(FRoot, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(FRoot, ignored);
    }
    TTestHome(const TTestHome&) = delete;
    TTestHome& operator=(const TTestHome&) = delete;

    const std::filesystem::path& Root() const { return FRoot; }

    void Set(const std::string& name, const std::string& value)
    {
        if (!FSaved.contains(name)) {
            const char* old = std::getenv(name.c_str());
            FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::filesystem::path FRoot;
    std::map<std::string, std::optional<std::string>> FSaved;
};

// Runs check as a user without special rights and returns its result (0 for success). File modes mean
// nothing to root, so a test of a read-only file run as root drops to "nobody" in a child process.
inline int RunUnprivileged(const std::function<int()>& check)
{
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child < 0) return 100;
    if (child == 0) {
        // A child forked after Qt's painting threads started waits for them for ever (only the forking
        // thread survives a fork); it fails instead. ctest runs each test in a fresh process, where no such
        // threads exist yet.
        alarm(120);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(101);
        _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 102;
    return WEXITSTATUS(status);
}

// For its life, the calling thread obeys file modes as a user without special rights does, root included: the
// capabilities that pass over modes leave the thread's effective set and come back after. Capabilities belong
// to each thread, so nothing is forked (a child would hang on threads that do not survive a fork) and no
// other thread changes. Active() is false where the thread's rights could not be read or lowered.
class TFileModesObeyed {
public:
    TFileModesObeyed()
    {
        if (syscall(SYS_capget, &FHeader, FSaved) != 0) return;
        __user_cap_data_struct lowered[2] = {FSaved[0], FSaved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        FActive = syscall(SYS_capset, &FHeader, lowered) == 0;
    }
    ~TFileModesObeyed()
    {
        if (FActive) syscall(SYS_capset, &FHeader, FSaved);
    }
    TFileModesObeyed(const TFileModesObeyed&) = delete;
    TFileModesObeyed& operator=(const TFileModesObeyed&) = delete;

    bool Active() const { return FActive; }

private:
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FSaved[2]{};
    bool FActive = false;
};
