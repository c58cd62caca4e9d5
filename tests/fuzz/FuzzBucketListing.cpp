// A bucket listing page from the store through the listing reader.

#include <cstdint>

#include "content/BucketListing.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const TBucketListing listing = ParseBucketListing({data, size});
        listing.NextPageMarker();
    } catch (const EFormatError&) {
    }
    return 0;
}
