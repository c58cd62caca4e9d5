/*
 * Builds the publisher texts once, from the header's product and maker constants and the
 * SC_VERSION macro, and returns that same instance on every call.
 */
#include "editor/frame/Publisher.h"

#include "editor/frame/unitLib.h"

const char* ProgramVersion()
{
    return SC_VERSION;
}

const TPublisherTexts& PublisherTexts()
{
    // A function-local static, initialised once on the first call, so the notice and caption are
    // concatenated once.
    static const TPublisherTexts texts{
        .ProductName = kProductName,
        .MakerName = kMakerName,
        .Version = ProgramVersion(),
        .LegalNotice = std::string("Copyright \u00a9 2026 ") + kMakerName + ". All rights reserved.",
        .MakerUrl = kMakerWebSite,
        .SupportEmail = "support@brightvane.example",
        .HelpCenterUrl = "https://brightvane.example/help/",
        .SecondLinkCaption = std::string("More from ") + kMakerName,
        .SecondLinkUrl = "https://brightvane.example/products/",
    };
    return texts;
}
