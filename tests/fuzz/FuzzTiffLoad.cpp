/*
 * Fuzzes the TIFF reader through the shared picture-load harness.
 */
#include "FuzzPictureLoad.h"
#include "imaging/dtpRasterTIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Binding is tried once per process, and inputs are skipped when it fails.
    static const bool bound = LoadLibTiff();
    if (!bound) return 0;
    return FuzzPictureLoad<TTifImage>(data, size);
}
