/*
 * Fuzzes the PNG reader through the shared picture-load harness.
 */
#include "FuzzPictureLoad.h"
#include "imaging/dtpRasterPNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPictureLoad<TdtpPngFormat>(data, size);
}
