/*
 * Opens the help pages, web pages and outside programs named by the help menus, and fills the tips
 * window. InstallHelpHandler sets HelpFileName and the HelpAvailable flag that every help page
 * lookup checks first. RestoreHelpHandler clears that flag, so ShowHelpFile opens nothing
 * afterwards. A help path is the index path with an optional "::/" topic: HelpPage turns it into a
 * file beside the index, and HelpPageUrl makes a file address only for a page that exists.
 * ReadIniSection gathers the "tip" section of Tips.ini for ReadTips, and kHelpActions binds each
 * menu item to its routine.
 */
#include "editor/commands/HelpCommands.h"

#include <QUrl>
#include <QtGlobal>
#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/frame/Publisher.h"
#include "editor/frame/unitLib.h"

// Empty until InstallHelpHandler runs; HelpAvailable is false until then, so no page opens from an
// empty index path.
std::string HelpFileName;

namespace {

using N = std::string_view;

// Help opens pages only between InstallHelpHandler and RestoreHelpHandler, and only when its index exists.
bool HelpAvailable = false;

// Context 0 is the exporting overview, and the context number is the array index, so entries 1 to
// 5 must stay in stage order.
constexpr N kTopicExporting = "::/Exporting/Exporting_your_logo.htm";
// The export wizard's stages 1 to 5 name their help by these context numbers.
constexpr N kContextTopics[] = {
    kTopicExporting,
    "::/Exporting/Choosing_a_use.htm",
    "::/Exporting/Choosing_a_file_type.htm",
    "::/Exporting/Quality_and_colours.htm",
    "::/Exporting/Choosing_a_size.htm",
    "::/Exporting/Choosing_a_folder.htm",
};

// Splits a help path into the index file before it and the topic page after it.
constexpr N kTopicMark = "::/";

// The page a help path names, or nothing when the topic would leave the help folder.
std::optional<std::filesystem::path> HelpPage(const std::string& path)
{
    // Example: "/p/help/index.htm::/Exporting/Choosing_a_use.htm" gives index "/p/help/index.htm"
    // and topic "Exporting/Choosing_a_use.htm", so the result is
    // "/p/help/Exporting/Choosing_a_use.htm". Without the mark, substr(0, npos) keeps the whole
    // path as the page.
    const size_t mark = path.find(kTopicMark);
    const std::filesystem::path index = path.substr(0, mark);
    if (mark == std::string::npos) return index;
    const std::filesystem::path topic = std::filesystem::path(path.substr(mark + kTopicMark.size()));
    // An empty topic (a path ending in "::/") is refused. An absolute one is refused too, because
    // operator/ would replace the help folder with it.
    if (topic.empty() || topic.is_absolute()) return std::nullopt;
    // Each component is checked, so a ".." anywhere in the topic is refused and the page cannot
    // climb out of the help folder.
    for (const auto& part : topic)
        if (part == "..") return std::nullopt;
    return index.parent_path() / topic;
}

// ---- Tips.ini ---------------------------------------------------------------------------------------------

std::string Trim(std::string_view text)
{
    // Only spaces and tabs count as blanks. A line that is all blanks gives an empty string, which
    // the INI reader skips.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string text)
{
    // Lower-cases ASCII letters only. Bytes of multi-byte UTF-8 characters pass unchanged, and the
    // unsigned char parameter keeps high bytes from being negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

// The keys of one section of an INI file, by lower-case name: the raw text after the first "=", blanks
// around it removed; the first of keys named alike counts. Section and key names match in any case; lines
// starting with ";" or "#" are comments. Nothing is unquoted, unescaped or split.
std::map<std::string, std::string> ReadIniSection(const std::string& file, std::string_view section)
{
    std::map<std::string, std::string> keys;
    // Binary mode keeps a trailing '\r', which the loop removes itself, so CRLF and LF files read
    // alike.
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file gives an empty map, which ReadTips turns into "No tips
    // available".
    if (!in) return keys;
    const std::string wanted = Lower(std::string(section));
    bool inside = false;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark is removed from the first line only; left in place, it would
        // keep a first "[Tip]" header from starting with '['.
        if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string text = Trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text[0] == '[') {
            const size_t close = text.find(']');
            // Each header decides again whether the section is open, so repeated headers of the
            // wanted section merge. A header without ']' closes the section.
            inside = close != std::string::npos && Lower(Trim(text.substr(1, close - 1))) == wanted;
            continue;
        }
        const size_t equals = text.find('=');
        // Lines outside the wanted section, and lines with no "=", are ignored.
        if (!inside || equals == std::string::npos) continue;
        // emplace never overwrites, so the first of keys named alike wins. "Total Count = 3" is
        // stored as "total count" -> "3".
        keys.emplace(Lower(Trim(std::string_view(text).substr(0, equals))),
                     Trim(std::string_view(text).substr(equals + 1)));
    }
    return keys;
}

// The leading whole number of a value, as the INI routines read one: 0 for none, bounded on overflow.
long long IniInteger(const std::string& value)
{
    // from_chars does not accept a leading '+', so it is stepped over. Examples: "+12abc" gives
    // 12, "abc" gives 0, and a 25-digit number gives LLONG_MAX.
    long long number = 0;
    const char* begin = value.data();
    if (!value.empty() && value[0] == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), number);
    // On overflow from_chars leaves number unchanged, so the sign decides the bound. An empty
    // value fails as invalid input, never as out of range, so value[0] is only read when there is
    // a character.
    if (error == std::errc::result_out_of_range) return value[0] == '-' ? LLONG_MIN : LLONG_MAX;
    return end == begin ? 0 : number;
}

// ---- Routines ---------------------------------------------------------------------------------------------

void OpenUrl(TEditorContext& ctx, const char* url)
{
    // Goes through OpenPage, so a web page no program takes is reported with its address.
    OpenPage(ctx.Services, url);
}

void mnuHelpTopisClick(TEditorContext& ctx)
{
    ShowHelpFile(ctx, HelpFileName + std::string(kTopicIntroduction));
}

void HelpIndexClick(TEditorContext& ctx)
{
    ShowHelpFile(ctx, HelpFileName);
}

void TutorialsClick(TEditorContext& ctx)
{
    OpenUrl(ctx, kTutorialsPage);
}

void mnuWWWClick(TEditorContext& ctx)
{
    OpenUrl(ctx, kMakerWebSite);
}

void ProductSiteClick(TEditorContext& ctx)
{
    OpenUrl(ctx, kProductWebSite);
}

void mnuTipsClick(TEditorContext& ctx)
{
    LoadTips(ctx);
}

void MigrateClick(TEditorContext& ctx)
{
    // After the migration the object library is rebuilt, but only when a build routine has been
    // set.
    ctx.Services.MigratePreviousContent();
    if (ctx.State.BuildObjectLibraryRoutine) ctx.State.BuildObjectLibraryRoutine(ctx);
}

void mnuAboutUsClick(TEditorContext& ctx)
{
    ctx.Services.RunAboutBox();
}

using P = TActionPlace;
// Several items share one routine: both Tips items call mnuTipsClick, and "Trademark Logo" opens
// the tutorials page like "Online Tutorials". Captions are kept exactly as written, trailing
// blanks included.
constexpr TMainActionSpec kHelpActions[] = {
    {cmd::mnuHelpTopis, "Help Topics", "", P::HelpMenu, true, "", mnuHelpTopisClick},
    {cmd::mnuTips, "Tips", "", P::HelpMenu, true, "", mnuTipsClick},
    {cmd::mnuWWW, "On the Web", "", P::HelpMenu, true, "", mnuWWWClick},
    {cmd::mnuCheckForUpdate, "Check For Product Update", "", P::HelpMenu, true, "", mnuCheckForUpdateClick},
    {cmd::mnuAboutUs, "About", "", P::HelpMenu, true, "", mnuAboutUsClick},
    {cmd::btnInsertSymbol, "Symbol", "", P::QuickBar, true, "", btnInsertSymbolClick},
    {cmd::AdvPreviewHelpMenuItem0, "Help Topics ", "", P::RibbonHelpMenu, true, "", HelpIndexClick},
    {cmd::AdvPreviewHelpMenuItem1, "Online Tutorials", "", P::RibbonHelpMenu, true, "", TutorialsClick},
    {cmd::AdvPreviewHelpMenuItem3, "Web Site", "", P::RibbonHelpMenu, true, "", mnuWWWClick},
    {cmd::AdvPreviewHelpMenuItem4, "Product Web Site", "", P::RibbonHelpMenu, true, "", ProductSiteClick},
    {cmd::AdvPreviewHelpMenuItem5, "Check for Product Update       ", "", P::RibbonHelpMenu, true, "",
     mnuCheckForUpdateClick},
    {cmd::AdvPreviewHelpMenuItem6, "Tips", "", P::RibbonHelpMenu, true, "", mnuTipsClick},
    {cmd::AdvPreviewHelpMenuItem7, "Trademark Logo", "", P::RibbonHelpMenu, true, "", TutorialsClick},
    {cmd::AdvPreviewHelpMenuItem9, "Migrate Previous Content...", "", P::RibbonHelpMenu, true, "",
     MigrateClick},
    {cmd::AdvPreviewHelpMenuItem10, "About", "", P::RibbonHelpMenu, true, "", mnuAboutUsClick},
};

}  // namespace

TActionSpecs HelpActionSpecs()
{
    return kHelpActions;
}

// ---- Help -------------------------------------------------------------------------------------------------

std::string_view HelpContextTopic(int context)
{
    // Any number outside 0 to 5, negative ones included, gives an empty topic, so the request
    // opens the help index.
    if (context < 0 || context >= static_cast<int>(std::size(kContextTopics))) return {};
    return kContextTopics[context];
}

void InstallHelpHandler(TEditorContext& ctx)
{
    HelpFileName = ProgramFolder + "help" + PathDelim + "index.htm";
    std::error_code error;
    // The error_code overload makes a filesystem error count as "no help" instead of throwing.
    HelpAvailable = std::filesystem::is_regular_file(HelpFileName, error);
    if (!HelpAvailable) ctx.Services.MessageDlg("Help file not found\r" + HelpFileName, mtInformation, mbOK);
    // The items that carry the product's name take it from the one place it is kept.
    ctx.Frames.SetCaption(cmd::AdvPreviewHelpMenuItem10, "About " + PublisherTexts().ProductName);
    ctx.Frames.SetCaption(cmd::mnuWWW, PublisherTexts().MakerName + " on the Web");
    ctx.Frames.SetCaption(cmd::AdvPreviewHelpMenuItem3, PublisherTexts().MakerName + " Web Site");
    ctx.Frames.SetCaption(cmd::AdvPreviewHelpMenuItem4, PublisherTexts().ProductName + " Web Site");
}

void RestoreHelpHandler(TEditorContext& ctx)
{
    // Only the flag is cleared; HelpFileName keeps its value, but HelpPageUrl stops at the flag.
    HelpAvailable = false;
}

namespace {

// The address of a help page, "" when help is not installed or the page is not there.
std::string HelpPageUrl(const std::string& path)
{
    if (!HelpAvailable) return {};
    const std::optional<std::filesystem::path> page = HelpPage(path);
    std::error_code error;
    // A missing page or a refused topic is only logged; the user sees nothing open.
    if (!page || !std::filesystem::is_regular_file(*page, error)) {
        qWarning("no help page for %s", path.c_str());
        return {};
    }
    // Full encoding percent-escapes spaces and other characters in the path, so the browser
    // receives a valid file address.
    return QUrl::fromLocalFile(QString::fromStdString(page->string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

}  // namespace

void ShowHelpFile(TShellService& shell, const std::string& path)
{
    const std::string url = HelpPageUrl(path);
    // Without the services there is no dialog, so a page no program opened is only logged.
    if (!url.empty() && !shell.OpenUrl(url)) qInfo("no program opened %s", url.c_str());
}

void ShowHelpFile(TEditorServices& services, const std::string& path)
{
    const std::string url = HelpPageUrl(path);
    if (!url.empty()) OpenPage(services, url);
}

void ShowHelpFile(TEditorContext& ctx, const std::string& path)
{
    ShowHelpFile(ctx.Services, path);
}

std::string NoProgramOpenedText(const std::string& url)
{
    return "No program could open this page. Its address is:\n" + url;
}

bool OpenPage(TEditorServices& services, const std::string& url)
{
    if (services.Shell().OpenUrl(url)) return true;
    qInfo("no program opened %s", url.c_str());
    services.MessageDlg(NoProgramOpenedText(url), mtInformation, mbOK);
    return false;
}

bool HandleHelpRequest(TShellService& shell, unsigned command, int data, bool& callHelp)
{
    // Only these two commands are handled. For any other command callHelp is left as the caller
    // set it, and the function still returns true.
    if (command == kHelpContext || command == kHelpContextPopup) {
        // data is the context number; an unknown one opens the index because HelpContextTopic
        // returns "".
        ShowHelpFile(shell, HelpFileName + std::string(HelpContextTopic(data)));
        callHelp = false;
    }
    return true;
}

// ---- Tips -------------------------------------------------------------------------------------------------

std::vector<std::string> ReadTips(const std::string& iniFile)
{
    // Keys are stored lower-cased, so "Total count" in the file is found as "total count".
    const std::map<std::string, std::string> keys = ReadIniSection(iniFile, "tip");
    const auto count = keys.find("total count");
    const long long total = count == keys.end() ? 0 : IniInteger(count->second);
    // No file, no count, a count that is not a number, and zero or negative all give the single
    // "No tips available" message.
    if (total <= 0) return {"No tips available"};
    std::vector<std::string> tips;
    // Capped at kMaxTips, so a count read as LLONG_MAX builds at most 1000 entries. Example: total
    // 3 with keys "1" and "3" gives {tip 1, "", tip 3}.
    for (long long i = 1; i <= std::min<long long>(total, kMaxTips); ++i) {
        const auto tip = keys.find(std::to_string(i));
        tips.push_back(tip == keys.end() ? std::string() : tip->second);
    }
    return tips;
}

void LoadTips(TEditorContext& ctx)
{
    ctx.Frames.Apply({.Name = std::string(frames::alertTips),
                      .Items = ReadTips(ProgramFolder + "Tips.ini"),
                      .Visible = true});
}

// ---- Commands ---------------------------------------------------------------------------------------------

void mnuCheckForUpdateClick(TEditorContext& ctx)
{
    // A Cancel, or a save that fails, stops the command before anything opens.
    if (!AskToSaveStep(ctx)) return;
    const std::string software = std::string("appstream://") + kAppStreamId;
    // OpenUrl returns false when no program handles "appstream:" addresses; the download page then
    // opens through OpenUrl, which reports its own failure.
    if (ctx.Services.Shell().OpenUrl(software)) return;
    OpenUrl(ctx, kDownloadPage);
}

void btnInsertSymbolClick(TEditorContext& ctx)
{
    TShellService& shell = ctx.Services.Shell();
    // The first program found is started, with no arguments. If that start fails it is only
    // logged, and the loop returns without trying the next program.
    for (const char* name : {"gucharmap", "gnome-characters", "kcharselect"}) {
        const std::string path = shell.FindProgram(name);
        if (path.empty()) continue;
        if (!shell.StartProgram(path, {})) qWarning("could not start %s", path.c_str());
        return;
    }
    // The user gets no message when none of the three is installed; the note goes to the log only.
    qInfo("no character map is installed (gucharmap, gnome-characters or kcharselect)");
}
