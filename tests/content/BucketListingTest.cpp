/*
 * Tests ParseBucketListing on listing pages: each entry's key and size text, the marker, the
 * truncation flag and the marker for the next page. Element names match with or without a
 * namespace prefix and in any letter case. Bad or oversized pages throw EFormatError.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/BucketListing.h"
#include "platform/Exceptions.h"

namespace {

// Views the string's bytes without copying them, so the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(BucketListing, ReadsAPageWithTheStoresNamespace)
{
    const std::string page = R"(<?xml version="1.0" encoding="UTF-8"?>
<ListBucketResult xmlns="http://doc.s3.amazonaws.com/2006-03-01/">
  <Name>BVC_ContentDownloads</Name><Prefix>MKWCanvas/Objects/</Prefix><Marker>MKWCanvas/Objects/A/</Marker>
  <MaxKeys>1000</MaxKeys><IsTruncated>true</IsTruncated>
  <Contents><Key>MKWCanvas/Objects/Shapes/</Key><Size>0</Size></Contents>
  <Contents><Key>MKWCanvas/Objects/Shapes/ObjectsZipped.zip</Key><Size>12939428</Size></Contents>
</ListBucketResult>)";
    const TBucketListing listing = ParseBucketListing(Bytes(page));
    ASSERT_EQ(listing.Entries.size(), 2u);
    EXPECT_EQ(listing.Entries[1].Key, "MKWCanvas/Objects/Shapes/ObjectsZipped.zip");
    EXPECT_EQ(listing.Entries[1].Size, "12939428");
    EXPECT_EQ(listing.Marker, "MKWCanvas/Objects/A/");
    EXPECT_TRUE(listing.IsTruncated);
    // This page has no NextMarker, so the next page starts after the last entry's key.
    EXPECT_EQ(listing.NextPageMarker(), "MKWCanvas/Objects/Shapes/ObjectsZipped.zip");
}

TEST(BucketListing, PrefixedNamesAnyCaseAndNextMarker)
{
    const std::string page = R"(<s3:ListBucketResult xmlns:s3="urn:x">
  <s3:contents><s3:KEY>a/b c</s3:KEY></s3:contents>
  <S3:NEXTMARKER>a/z</S3:NEXTMARKER><s3:IsTruncated> FALSE </s3:IsTruncated>
</s3:ListBucketResult>)";
    const TBucketListing listing = ParseBucketListing(Bytes(page));
    ASSERT_EQ(listing.Entries.size(), 1u);
    EXPECT_EQ(listing.Entries[0].Key, "a/b c");
    // An entry without a Size element gets an empty size text.
    EXPECT_EQ(listing.Entries[0].Size, "");
    EXPECT_FALSE(listing.IsTruncated);
    EXPECT_EQ(listing.NextPageMarker(), "a/z");
}

TEST(BucketListing, BadPagesRaise)
{
    // Rejected pages: empty, cut off before its tags close, a truncation flag that is neither true
    // nor false, and a deep nest of unclosed tags.
    const std::string pages[] = {
        "",
        "<ListBucketResult><Contents><Key>a</Key>",
        "<ListBucketResult><IsTruncated>maybe</IsTruncated></ListBucketResult>",
        "<a>" + std::string(1000, '<'),
    };
    for (const std::string& page : pages) EXPECT_THROW(ParseBucketListing(Bytes(page)), EFormatError) << page;

    std::string huge = "<L>";
    // The loop runs from 0 through kMaxListingEntries, so the page has one entry more than the
    // limit allows.
    for (size_t i = 0; i <= kMaxListingEntries; ++i) huge += "<C><Key/></C>";
    EXPECT_THROW(ParseBucketListing(Bytes(huge + "</L>")), EFormatError);
}

}  // namespace
