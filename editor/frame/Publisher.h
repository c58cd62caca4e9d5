#pragma once
// Who makes Sigilcraft and where to reach them: the texts of the About box, the web addresses of the help
// menus and the version the program reports. They are kept here only, so that a caption, a link and
// "--version" never disagree.

#include <string>

struct TPublisherTexts {
    std::string ProductName{};
    std::string MakerName{};
    std::string Version{};
    std::string LegalNotice{};
    std::string MakerUrl{};
    std::string SupportEmail{};
    std::string HelpCenterUrl{};
    std::string SecondLinkCaption{};
    std::string SecondLinkUrl{};
};

const TPublisherTexts& PublisherTexts();

// The version as "--version" prints it after the product name.
const char* ProgramVersion();

// The web pages of the help menus; https only.
inline constexpr const char* kMakerWebSite = "https://brightvane.example/";
inline constexpr const char* kProductWebSite = "https://brightvane.example/sigilcraft/";
inline constexpr const char* kTutorialsPage = "https://brightvane.example/sigilcraft/tutorials/";
inline constexpr const char* kDownloadPage = "https://brightvane.example/sigilcraft/download/";
// The program's id in the AppStream catalogue (data/example.brightvane.Sigilcraft.metainfo.xml); a software
// centre opens its page for "appstream://" + this id.
inline constexpr const char* kAppStreamId = "example.brightvane.Sigilcraft";
