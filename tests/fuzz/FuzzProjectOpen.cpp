// Outside bytes opened as a project: the archive, "Index.xml", the fonts, the thumbnails and every page.
// Errors of the format are fine; whatever opens must show each page, save, and open again.

#include <cstdint>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

namespace {

// Page stubs are cheap, but showing thousands of them would only slow the search down.
constexpr int kPagesShown = 40;

void ShowPages(TdtpDocument& document)
{
    for (int i = 0; i < document.PageCount() && i < kPagesShown; ++i) {
        try {
            document.SetCurrentPageIndex(i);
        } catch (const Exception&) {
            // A page whose stream is missing or broken stays empty.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeUnits();
    TdtpDocument document;
    TMemoryStream input(std::vector<uint8_t>(data, data + size));
    try {
        document.LoadFromStream(input);
    } catch (const Exception&) {
        if (document.IsLoading() || document.IsWorking() || document.PageCount() != 0) __builtin_trap();
        return 0;
    }
    ShowPages(document);
    try {
        TMemoryStream saved;
        document.SaveToStream(saved);
        saved.SetPosition(0);
        TdtpDocument reloaded;
        reloaded.LoadFromStream(saved);
        if (reloaded.PageCount() != document.PageCount()) __builtin_trap();
        ShowPages(reloaded);
    } catch (const Exception&) {
        __builtin_trap();
    }
    return 0;
}
