#pragma once
// The one content store client of the program, where its endpoint and credentials come from, and the guard
// that keeps content operations from overlapping.
//
// The endpoint and the two credentials belong to a deployment, never to the program. Each value is taken from
// its environment variable when that is set, else from the settings file, which is read only when it is a
// regular file of the user's own that no one else may read or write.

#include <memory>
#include <string>

#include "content/S3Storage.h"

inline constexpr char kEndpointVariable[] = "SIGILCRAFT_CONTENT_ENDPOINT";
inline constexpr char kAccessKeyIdVariable[] = "SIGILCRAFT_CONTENT_ACCESS_KEY_ID";
inline constexpr char kSecretKeyVariable[] = "SIGILCRAFT_CONTENT_SECRET_KEY";

struct TContentStoreConfig {
    TS3Options Options;
    std::string AccessKeyId;
    std::string SecretKey;

    TContentStoreConfig() = default;
    TContentStoreConfig(const TContentStoreConfig&) = default;
    TContentStoreConfig& operator=(const TContentStoreConfig&) = default;
    ~TContentStoreConfig();  // wipes the secret
};

// $XDG_CONFIG_HOME (else ~/.config) + "/Brightvane/ContentStore.conf": lines "Endpoint=...",
// "AccessKeyId=...", "SecretKey=..."; blank lines, "[section]" lines and lines starting with "#" or ";" are
// skipped.
std::string ContentStoreConfigFile();
// Raises ES3Error naming the missing value or the settings file that may not be used; the message never holds
// a credential.
TContentStoreConfig LoadContentStoreConfig();

// Created or replaced by ConnectContentStore; empty before the first one.
extern std::shared_ptr<TS3Storage> ContentStore;

// Creates a new client from the configuration, puts it in ContentStore and probes the store with ListBuckets.
// False when the configuration is unusable (ContentStore is then left as it was), the probe fails, or a
// request is still running (a handler that pumps messages must not replace the client under it).
bool ConnectContentStore();
bool ConnectContentStore(const TContentStoreConfig& config);
// Why the last ConnectContentStore failed ("" after a success).
const std::string& ContentStoreProblem();
// The last ConnectContentStore reached the store and the store refused the access key: the network is fine,
// the configured key is not.
bool ContentStoreRefusedKey();

// Marks a content operation (listing, downloads, migration) as running for its lifetime. Operations pump
// messages while they wait, so a click can start a second one; that one finds Started() false and must do
// nothing.
class TContentOperation {
public:
    TContentOperation();
    ~TContentOperation();
    TContentOperation(const TContentOperation&) = delete;
    TContentOperation& operator=(const TContentOperation&) = delete;

    bool Started() const { return FStarted; }
    static bool Running();

private:
    bool FStarted;
};
