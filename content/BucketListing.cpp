/*
 * Parses one page of a bucket listing from XML. Only the direct children of the root element are
 * read: any element that has a Key child becomes an entry, and otherwise Marker, NextMarker and
 * IsTruncated are matched by local name, with all other children ignored. A repeated Marker or
 * NextMarker keeps its last value.
 */
#include "content/BucketListing.h"

#include <string_view>

#include "platform/Exceptions.h"
#include "platform/TextValues.h"
#include "platform/XmlHelper.h"

namespace {

constexpr char kBadListing[] = "Bad bucket listing";

// Drops everything up to the last colon, so "s3:KEY" matches "Key" once case is ignored; only
// element nodes can match.
bool HasLocalName(pugi::xml_node node, std::string_view name)
{
    std::string_view full = node.name();
    if (const size_t colon = full.rfind(':'); colon != std::string_view::npos) full.remove_prefix(colon + 1);
    return node.type() == pugi::node_element && SameText(full, name);
}

// Returns the first direct child that matches, or a null node, which tests false.
pugi::xml_node Child(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (HasLocalName(child, name)) return child;
    return {};
}

}  // namespace

std::string TBucketListing::NextPageMarker() const
{
    // An empty NextMarker on a page with no entries yields an empty marker.
    if (!NextMarker.empty() || Entries.empty()) return NextMarker;
    return Entries.back().Key;
}

TBucketListing ParseBucketListing(std::span<const uint8_t> bytes)
{
    pugi::xml_document document;
    xml::LoadDocument(document, bytes, kBadListing);
    const pugi::xml_node root = document.document_element();
    TBucketListing listing;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (const pugi::xml_node key = Child(child, "Key")) {
            // Checked before the push, so exactly kMaxListingEntries entries are accepted and one
            // more throws.
            if (listing.Entries.size() == kMaxListingEntries) throw EFormatError(kBadListing);
            listing.Entries.push_back({xml::NodeText(key), xml::NodeText(Child(child, "Size"))});
        } else if (HasLocalName(child, "Marker")) {
            listing.Marker = xml::NodeText(child);
        } else if (HasLocalName(child, "NextMarker")) {
            listing.NextMarker = xml::NodeText(child);
        } else if (HasLocalName(child, "IsTruncated")) {
            const std::string value = xml::NodeText(child);
            const std::string_view text = TrimBlanks(value);
            // Compared after trimming, so " TRUE " is accepted as true.
            if (!SameText(text, "true") && !SameText(text, "false")) throw EFormatError(kBadListing);
            listing.IsTruncated = SameText(text, "true");
        }
    }
    return listing;
}
