/*
 * Writes a one-page OpenDocument text file that holds one JPEG picture, scaled to fit a box and
 * placed at a given point on the page. The picture's size is fitted and the file read first, then
 * the three XML parts are built. Everything is zipped into a randomly named temporary file in the
 * picture's folder. That file is then hard-linked under the first free "<stem>.odt" name, and the
 * temporary name is removed, so an existing document is never overwritten.
 */
#include "platform/OdtWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <vector>

#include "platform/Exceptions.h"

namespace fs = std::filesystem;

namespace {

// This value is used both as the content of the "mimetype" entry and as the manifest's media type
// for the package root.
constexpr const char* kMimeType = "application/vnd.oasis.opendocument.text";
// The same path is used in three places: the frame's link in content.xml, the manifest entry and
// the archive entry name. They have to match for the picture to be found.
constexpr const char* kPictureEntry = "Pictures/picture.jpeg";
// Pictures larger than this are no picture a user placed into a letter.
constexpr std::uintmax_t kMaxPictureBytes = 512u << 20;

std::string Points(double value)
{
    std::ostringstream text;
    // The classic locale keeps '.' as the decimal sign whatever the user's locale is, and fixed
    // notation with a precision of 6 turns 12.5 into "12.500000pt".
    text.imbue(std::locale::classic());
    text.precision(6);
    text << std::fixed << value << "pt";
    std::string s = text.str();
    return s;
}

std::string XmlText(const pugi::xml_document& document)
{
    std::ostringstream text;
    // format_raw adds no indentation or line breaks.
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

pugi::xml_node Root(pugi::xml_document& document, const char* name)
{
    document.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    document.first_child().append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(name);
    root.append_attribute("xmlns:office") = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    root.append_attribute("xmlns:style") = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
    root.append_attribute("xmlns:text") = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
    root.append_attribute("xmlns:draw") = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
    root.append_attribute("xmlns:fo") = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
    root.append_attribute("xmlns:svg") = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
    root.append_attribute("xmlns:xlink") = "http://www.w3.org/1999/xlink";
    root.append_attribute("office:version") = "1.2";
    return root;
}

std::string ContentXml(const TOdtSize& size, const TOdtPicturePlace& place)
{
    pugi::xml_document document;
    pugi::xml_node root = Root(document, "office:document-content");
    pugi::xml_node styles = root.append_child("office:automatic-styles");
    pugi::xml_node frameStyle = styles.append_child("style:style");
    frameStyle.append_attribute("style:name") = "fr1";
    frameStyle.append_attribute("style:family") = "graphic";
    pugi::xml_node graphic = frameStyle.append_child("style:graphic-properties");
    // Placed on the page itself, so the page's margins do not move it.
    graphic.append_attribute("style:wrap") = "none";
    graphic.append_attribute("style:vertical-pos") = "from-top";
    graphic.append_attribute("style:vertical-rel") = "page";
    graphic.append_attribute("style:horizontal-pos") = "from-left";
    graphic.append_attribute("style:horizontal-rel") = "page";
    graphic.append_attribute("fo:border") = "none";
    graphic.append_attribute("fo:padding") = "0pt";

    pugi::xml_node text = root.append_child("office:body").append_child("office:text");
    pugi::xml_node frame = text.append_child("draw:frame");
    // The frame refers to the automatic style "fr1" by name, which is how it gets the
    // page-relative placement defined above.
    frame.append_attribute("draw:style-name") = "fr1";
    frame.append_attribute("draw:name") = "Picture 1";
    frame.append_attribute("text:anchor-type") = "page";
    frame.append_attribute("text:anchor-page-number") = "1";
    frame.append_attribute("svg:x") = Points(place.Left).c_str();
    frame.append_attribute("svg:y") = Points(place.Top).c_str();
    frame.append_attribute("svg:width") = Points(size.Width).c_str();
    frame.append_attribute("svg:height") = Points(size.Height).c_str();
    frame.append_attribute("draw:z-index") = "0";
    pugi::xml_node image = frame.append_child("draw:image");
    image.append_attribute("xlink:href") = kPictureEntry;
    image.append_attribute("xlink:type") = "simple";
    image.append_attribute("xlink:show") = "embed";
    image.append_attribute("xlink:actuate") = "onLoad";
    text.append_child("text:p");
    return XmlText(document);
}

// An A4 page, as the picture's place was chosen for.
std::string StylesXml()
{
    pugi::xml_document document;
    pugi::xml_node root = Root(document, "office:document-styles");
    pugi::xml_node layout = root.append_child("office:automatic-styles").append_child("style:page-layout");
    layout.append_attribute("style:name") = "pm1";
    pugi::xml_node properties = layout.append_child("style:page-layout-properties");
    properties.append_attribute("fo:page-width") = "595.276pt";
    properties.append_attribute("fo:page-height") = "841.89pt";
    properties.append_attribute("style:print-orientation") = "portrait";
    for (const char* margin : {"fo:margin-top", "fo:margin-bottom", "fo:margin-left", "fo:margin-right"})
        properties.append_attribute(margin) = "56.693pt";
    pugi::xml_node master = root.append_child("office:master-styles").append_child("style:master-page");
    // The master page named "Standard" uses the page layout "pm1" defined just above.
    master.append_attribute("style:name") = "Standard";
    master.append_attribute("style:page-layout-name") = "pm1";
    return XmlText(document);
}

std::string ManifestXml()
{
    pugi::xml_document document;
    document.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    document.first_child().append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("manifest:manifest");
    root.append_attribute("xmlns:manifest") = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
    root.append_attribute("manifest:version") = "1.2";
    const std::pair<const char*, const char*> entries[] = {{"/", kMimeType},
                                                           {"content.xml", "text/xml"},
                                                           {"styles.xml", "text/xml"},
                                                           {kPictureEntry, "image/jpeg"}};
    for (const auto& [path, type] : entries) {
        pugi::xml_node entry = root.append_child("manifest:file-entry");
        entry.append_attribute("manifest:full-path") = path;
        entry.append_attribute("manifest:media-type") = type;
        // Only the package root "/" entry carries a version attribute.
        if (std::strcmp(path, "/") == 0) entry.append_attribute("manifest:version") = "1.2";
    }
    return XmlText(document);
}

std::vector<char> ReadWholeFile(const std::string& fileName)
{
    std::error_code error;
    // The size is checked before any memory is allocated, so an oversized file is rejected without
    // being read. A read that fails or comes up short also raises an Exception.
    const std::uintmax_t size = fs::file_size(fileName, error);
    if (error) throw Exception("The picture " + fileName + " cannot be read: " + error.message() + ".");
    if (size > kMaxPictureBytes) throw Exception("The picture " + fileName + " is too large to place.");
    std::ifstream in(fileName, std::ios::binary);
    std::vector<char> bytes(static_cast<size_t>(size));
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw Exception("The picture " + fileName + " cannot be read.");
    return bytes;
}

// Adds one entry from memory that must stay alive until the archive is closed.
void AddEntry(zip_t* archive, const char* name, const void* data, size_t size, bool stored)
{
    // With freep set to 0 the archive neither copies nor frees the buffer and reads it only at
    // zip_close, which is why the data must stay alive until then. If zip_file_add fails, the
    // source has not been taken over, so it is freed here.
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    if (!source) throw Exception(zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw Exception(zip_strerror(archive));
    }
    if (stored && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        throw Exception(zip_strerror(archive));
}

std::string TemporaryName(const fs::path& folder)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = folder / (".document-" + std::to_string(random()) + ".odt.part");
        std::error_code error;
        // An error from the existence check counts as a free name. zip_open with ZIP_EXCL then
        // refuses a file that does exist.
        if (!fs::exists(name, error)) return name.string();
    }
    throw Exception("No temporary file name is free in " + folder.string() + ".");
}

}  // namespace

TOdtSize FitIntoBox(int pictureWidth, int pictureHeight, double boxWidth, double boxHeight)
{
    // The negated comparisons also reject a NaN box, and any rejection returns an empty size.
    if (pictureWidth <= 0 || pictureHeight <= 0 || !(boxWidth > 0) || !(boxHeight > 0)) return {};
    // The smaller of the two ratios is used, so the picture fits both sides: 400×200 in a 100×100
    // box scales by 0.25 to 100×50.
    const double scale = std::min(boxWidth / pictureWidth, boxHeight / pictureHeight);
    return {pictureWidth * scale, pictureHeight * scale};
}

std::string FirstFreeFileName(const std::string& folder, const std::string& stem,
                              const std::string& extension)
{
    for (int number = 1; number < 100000; ++number) {
        // The names tried are "stem.ext", then "stem (2).ext", "stem (3).ext" and so on, up to
        // number 99999.
        const std::string name = number == 1 ? stem : stem + " (" + std::to_string(number) + ")";
        const fs::path path = fs::path(folder) / (name + "." + extension);
        std::error_code error;
        // symlink_status does not follow links, so a dangling symbolic link also counts as a taken
        // name.
        if (!fs::exists(fs::symlink_status(path, error))) return path.string();
    }
    throw Exception("No free file name for " + stem + "." + extension + " in " + folder + ".");
}

std::string WriteOdtBesidePicture(const std::string& jpegFile, int pictureWidth, int pictureHeight,
                                  const TOdtPicturePlace& place)
{
    const TOdtSize size = FitIntoBox(pictureWidth, pictureHeight, place.BoxWidth, place.BoxHeight);
    if (size.Width <= 0 || size.Height <= 0) throw Exception("The picture " + jpegFile + " has no size.");
    const std::vector<char> picture = ReadWholeFile(jpegFile);
    const std::string content = ContentXml(size, place), styles = StylesXml(), manifest = ManifestXml();
    const std::string mimeType = kMimeType;

    const fs::path jpeg(jpegFile);
    // A bare file name has no parent directory, so the current directory is used instead.
    const fs::path folder = jpeg.parent_path().empty() ? fs::path(".") : jpeg.parent_path();
    const std::string temporary = TemporaryName(folder);
    int error = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const std::string text = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        throw Exception("The document cannot be written in " + folder.string() + ": " + text + ".");
    }
    try {
        // The file's type comes first and uncompressed, where programs that identify files look for it.
        AddEntry(archive, "mimetype", mimeType.data(), mimeType.size(), true);
        AddEntry(archive, "META-INF/manifest.xml", manifest.data(), manifest.size(), false);
        AddEntry(archive, "content.xml", content.data(), content.size(), false);
        AddEntry(archive, "styles.xml", styles.data(), styles.size(), false);
        AddEntry(archive, kPictureEntry, picture.data(), picture.size(), true);
    } catch (...) {
        // Any failure while adding entries discards the archive before the exception continues.
        zip_discard(archive);
        throw;
    }
    if (zip_close(archive) != 0) {
        // The message is copied before zip_discard, which frees the archive the message belongs
        // to.
        const std::string text = zip_strerror(archive);
        zip_discard(archive);
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw Exception("The document cannot be written in " + folder.string() + ": " + text + ".");
    }
    // A hard link takes the name only when it is free, so a file that appeared meanwhile stays untouched.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The free name is looked up again on each attempt. EEXIST means another file took that
        // name between the check and the link, so the loop tries the next free one.
        const std::string target = FirstFreeFileName(folder.string(), jpeg.stem().string(), "odt");
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return target;
        }
        if (errno != EEXIST) {
            // The message is taken before unlink runs, because unlink could change errno.
            const std::string text = std::strerror(errno);
            ::unlink(temporary.c_str());
            throw Exception("The document " + target + " cannot be written: " + text + ".");
        }
    }
    ::unlink(temporary.c_str());
    throw Exception("No free name for the document in " + folder.string() + ".");
}
