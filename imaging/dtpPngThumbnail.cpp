#include "imaging/dtpPngThumbnail.h"

// libpng reports fatal errors through a callback that must not return; it jumps back to the setjmp of the
// function below, which keeps no object with a destructor alive across the calls that may jump.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/dtpRasterFormats.h"

namespace {

// Colour profiles and text of a thumbnail are small; the picture rows stream in.
constexpr png_alloc_size_t kLongestAncillaryChunk = 1'000'000;

struct TThumbError {
    char Message[256] = "PNG file is corrupt";
};

[[noreturn]] void ThumbError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<TThumbError*>(png_get_error_ptr(png));
    std::snprintf(error->Message, sizeof error->Message, "%s", message);
    png_longjmp(png, 1);
}

void ThumbWarning(png_structp, png_const_charp) {}

// The file a thumbnail is read from. libpng is handed no more than the file holds: a chunk that claims more
// (libpng only warns about an oversized ancillary chunk, then skips its claimed length) ends the reading at
// the file's end instead of costing a read, or an allocation, of that length.
struct TThumbInput {
    int Handle = -1;
    uint64_t Left = 0;
    ~TThumbInput()
    {
        if (Handle >= 0) ::close(Handle);
    }
};

void ThumbRead(png_structp png, png_bytep data, size_t length)
{
    auto* input = static_cast<TThumbInput*>(png_get_io_ptr(png));
    if (length > input->Left) png_error(png, "PNG file is truncated");
    for (size_t done = 0; done < length;) {
        const ssize_t n = ::read(input->Handle, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) png_error(png, "PNG file is truncated");
        done += static_cast<size_t>(n);
    }
    input->Left -= length;
}

// What the decoding part hands back: whether the picture was drawn, or why it failed.
enum class TThumbResult { Drawn, TooLarge, Failed };

// Decodes the top rows of the PNG into rows (side rows of side pixels, BGRA); C calls only, see above.
TThumbResult DecodeTopRows(TThumbInput& input, int side, std::vector<png_byte>& rows, int& shownWidth,
                           int& shownHeight, std::vector<png_byte>& scratch, TThumbError& error)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, ThumbError, ThumbWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::snprintf(error.Message, sizeof error.Message, "Out of memory");
        return TThumbResult::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return TThumbResult::Failed;
    }
    png_set_read_fn(png, &input, ThumbRead);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, kLongestAncillaryChunk);
    // An icon needs no chunk beside the header, palette, transparency and picture data. Other chunks are
    // skipped unread: libpng would allocate the length a text or palette chunk claims, even one it has just
    // warned is too large, before it finds the file ends sooner.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width > kMaxThumbnailSide || height > kMaxThumbnailSide) {
        png_destroy_read_struct(&png, &info, nullptr);
        return TThumbResult::TooLarge;
    }
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR) && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "Unsupported PNG layout");
    shownWidth = std::min<int>(side, static_cast<int>(width));
    shownHeight = std::min<int>(side, static_cast<int>(height));
    // A plain file stops after the rows the icon shows; an interlaced one spreads every row over its passes,
    // so all of them are read, the unseen ones into one scratch row.
    scratch.assign(size_t{width} * 4, 0);
    rows.assign(size_t(shownHeight) * width * 4, 0);
    const png_uint_32 rowsToRead = passes > 1 ? height : static_cast<png_uint_32>(shownHeight);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < rowsToRead; ++y)
            png_read_row(png, y < png_uint_32(shownHeight) ? &rows[size_t{y} * width * 4] : scratch.data(),
                         nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return TThumbResult::Drawn;
}

}  // namespace

bool LoadThumbnailIcon(const std::string& fileName, int side, TBitmap32& icon)
{
    side = std::max(side, 1);
    icon.SetSize(side, side);
    icon.Clear(0xFFFFFFFF);
    // Only a regular file is read: a pipe or a device in the content folder would wait for a writer, or
    // never end. Opening does not wait either.
    TThumbInput input;
    input.Handle = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (input.Handle < 0) throw ERasterError("Cannot open " + fileName + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(input.Handle, &info) != 0 || !S_ISREG(info.st_mode))
        throw ERasterError("Cannot open " + fileName + ": not a regular file");
    input.Left = static_cast<uint64_t>(info.st_size);
    std::vector<png_byte> rows;
    std::vector<png_byte> scratch;
    int width = 0;
    int height = 0;
    TThumbError error;
    switch (DecodeTopRows(input, side, rows, width, height, scratch, error)) {
        case TThumbResult::TooLarge:
            return false;
        case TThumbResult::Failed:
            throw ERasterError(error.Message);
        case TThumbResult::Drawn:
            break;
    }
    const size_t stride = height > 0 ? rows.size() / static_cast<size_t>(height) : 0;
    for (int y = 0; y < height; ++y) {
        const png_byte* source = &rows[static_cast<size_t>(y) * stride];
        TColor32* target = icon.ScanLine(y);
        for (int x = 0; x < width; ++x, source += 4) {
            const uint32_t a = source[3];
            auto over = [a](uint32_t v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            target[x] = 0xFF000000u | over(source[2]) << 16 | over(source[1]) << 8 | over(source[0]);
        }
    }
    return true;
}
