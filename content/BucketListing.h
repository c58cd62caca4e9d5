#pragma once
// One page of a bucket listing as the store sends it: a document element whose children with a "Key" are the
// listed objects, and "Marker", "NextMarker" and "IsTruncated" beside them. Element names match without
// regard to case or to a namespace prefix.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TBucketListingEntry {
    std::string Key;
    std::string Size;  // as listed
};

struct TBucketListing {
    std::vector<TBucketListingEntry> Entries;
    std::string Marker;
    std::string NextMarker;
    bool IsTruncated = false;

    // Where the next page starts: NextMarker when the store sent one, else the last key of this page.
    std::string NextPageMarker() const;
};

// The most entries one page may hold; the store sends at most 1000.
constexpr size_t kMaxListingEntries = 100000;

// Raises EFormatError ("Bad bucket listing") for bytes that are no well-formed XML, a page with more than
// kMaxListingEntries entries or an "IsTruncated" that is neither "true" nor "false".
TBucketListing ParseBucketListing(std::span<const uint8_t> bytes);
