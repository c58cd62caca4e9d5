/*
 * Runs fuzz input through the shared picture-load check for BMP.
 */
#include "FuzzPictureLoad.h"
#include "imaging/dtpRasterFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPictureLoad<TdtpBmpFormat>(data, size);
}
