/*
 * Runs fuzz input through the shared picture-load check for GIF.
 */
#include "FuzzPictureLoad.h"
#include "imaging/dtpRasterGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPictureLoad<TdtpGifFormat>(data, size);
}
