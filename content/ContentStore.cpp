/*
 * Keeps the program's shared content store client and builds its configuration. Environment
 * variables come first, and the settings file only fills values that are still empty.
 * ConnectContentStore loads or takes a configuration, puts a new client into ContentStore and
 * probes it with ListBuckets. It records the outcome in file-level state that ContentStoreProblem
 * and ContentStoreRefusedKey read back. TContentOperation uses one more flag, so only the
 * outermost of overlapping operations owns it, and secrets held in strings are overwritten with
 * OPENSSL_cleanse before they are dropped.
 */
#include "content/ContentStore.h"

#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/TextValues.h"

std::shared_ptr<TS3Storage> ContentStore;

namespace {

// Set by the first TContentOperation and cleared only by that same one.
bool gOperationRunning = false;
std::string gProblem;
bool gRefusedKey = false;

// OPENSSL_cleanse overwrites the bytes in a way the compiler may not drop as a dead store; clear
// alone would leave them in the buffer.
void Wipe(std::string& text)
{
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// An unset variable and an empty one both give nullptr, so an empty variable falls back to the
// settings file.
const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Reads the settings file into the values the environment left empty.
void ReadConfigFile(const std::string& fileName, TContentStoreConfig& config)
{
    struct stat info {};
    // A missing file is no error here; LoadContentStoreConfig then names whatever value is still
    // missing.
    if (stat(fileName.c_str(), &info) != 0) return;
    if (!S_ISREG(info.st_mode)) throw ES3Error("The content store settings " + fileName + " are not a file.");
    // The file must belong to the current user with no group or other permission bits: mode 0600
    // passes, 0640 or 0604 throws.
    if (info.st_uid != getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw ES3Error("The content store settings " + fileName +
                       " may be read by others; allow only their owner to read them (chmod 600).");
    std::ifstream file(fileName);
    if (!file) throw ES3Error("The content store settings " + fileName + " cannot be read.");
    std::string line;
    // A line splits at its first '=', so "SecretKey = a=b" gives the value "a=b". Names match
    // without regard to letter case. A value is taken only while its field is empty, so the
    // environment wins and the first line for a name wins within the file.
    while (std::getline(file, line)) {
        const std::string_view text = TrimBlanks(line);
        const size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[' ||
            equals == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(text.substr(0, equals));
        const std::string_view value = TrimBlanks(text.substr(equals + 1));
        if (SameText(name, "Endpoint") && config.Options.Endpoint.empty())
            config.Options.Endpoint = value;
        else if (SameText(name, "AccessKeyId") && config.AccessKeyId.empty())
            config.AccessKeyId = value;
        else if (SameText(name, "SecretKey") && config.SecretKey.empty())
            config.SecretKey = value;
    }
    // The buffer still holds the last line read, which may be the secret.
    Wipe(line);
}

}  // namespace

TContentStoreConfig::~TContentStoreConfig()
{
    Wipe(SecretKey);
}

// Yields "" when neither an absolute XDG_CONFIG_HOME nor HOME is set, and the caller then skips
// the file. With only HOME=/home/u, the folder is /home/u/.config.
std::string ContentStoreConfigFile()
{
    // A relative or empty XDG_CONFIG_HOME is invalid and ignored, as for every other program of the desktop.
    std::string folder;
    if (const char* config = Environment("XDG_CONFIG_HOME"); config && config[0] == '/')
        folder = config;
    else if (const char* home = Environment("HOME"))
        folder = std::string(home) + "/.config";
    else
        return {};
    return folder + "/Brightvane/ContentStore.conf";
}

TContentStoreConfig LoadContentStoreConfig()
{
    TContentStoreConfig config;
    if (const char* value = Environment(kEndpointVariable)) config.Options.Endpoint = value;
    if (const char* value = Environment(kAccessKeyIdVariable)) config.AccessKeyId = value;
    if (const char* value = Environment(kSecretKeyVariable)) config.SecretKey = value;
    const std::string fileName = ContentStoreConfigFile();
    // The file is read only when the environment left something empty, so a complete environment
    // never has the file's permissions checked.
    if (!fileName.empty() &&
        (config.Options.Endpoint.empty() || config.AccessKeyId.empty() || config.SecretKey.empty()))
        ReadConfigFile(fileName, config);
    const auto missing = [&](const char* name, const char* variable) {
        return ES3Error(std::string("The content store ") + name + " is not configured: set " + variable +
                        " or " + name + " in " + fileName + ".");
    };
    // The values are checked in this order, so only the first missing one is named.
    if (config.Options.Endpoint.empty()) throw missing("Endpoint", kEndpointVariable);
    if (config.AccessKeyId.empty()) throw missing("AccessKeyId", kAccessKeyIdVariable);
    if (config.SecretKey.empty()) throw missing("SecretKey", kSecretKeyVariable);
    return config;
}

const std::string& ContentStoreProblem()
{
    return gProblem;
}

bool ContentStoreRefusedKey()
{
    return gRefusedKey;
}

bool ConnectContentStore(const TContentStoreConfig& config)
{
    // Reset first so the flag describes this attempt only, including the early returns below.
    gRefusedKey = false;
    if (TS3Storage::RequestRunning()) {
        gProblem = "Another content download is still running.";
        return false;
    }
    try {
        // make_shared throws before the assignment, so a rejected configuration leaves the
        // previous client in ContentStore.
        ContentStore = std::make_shared<TS3Storage>(config.AccessKeyId, config.SecretKey, config.Options);
    } catch (const ES3Error& error) {
        gProblem = error.Message();
        std::cerr << "content store: " << gProblem << '\n';
        return false;
    }
    TMemoryStream probe;
    // This local copy keeps the new client alive for the whole probe, whatever happens to the
    // global pointer meanwhile.
    const std::shared_ptr<TS3Storage> store = ContentStore;
    if (!store->ListBuckets(probe)) {
        // The first error line is the "Http Result: ..." line that TS3Storage puts before the
        // answer's body lines.
        gProblem = store->Errors().empty() ? "The content store did not answer." : store->Errors().front();
        gRefusedKey = store->RefusedKey();
        return false;
    }
    gProblem.clear();
    return true;
}

bool ConnectContentStore()
{
    try {
        // Configuration errors raised by LoadContentStoreConfig become a false result with the
        // message kept for ContentStoreProblem.
        return ConnectContentStore(LoadContentStoreConfig());
    } catch (const ES3Error& error) {
        gProblem = error.Message();
        std::cerr << "content store: " << gProblem << '\n';
        return false;
    }
}

// A nested operation created while another runs gets FStarted false, so its destructor leaves the
// outer operation's flag set.
TContentOperation::TContentOperation() : FStarted(!gOperationRunning)
{
    gOperationRunning = true;
}

TContentOperation::~TContentOperation()
{
    if (FStarted) gOperationRunning = false;
}

bool TContentOperation::Running()
{
    return gOperationRunning;
}
