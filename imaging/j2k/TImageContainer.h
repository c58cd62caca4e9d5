#pragma once
// The record the JPEG 2000 library and the program exchange, and the library's entry points. Both
// sides include this one header, so the layout cannot drift apart.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Format: the low four bits give the number of colour components (1 = grey or palette, 3 = colour); the value
// 0x10 in the high four bits means planar data (all of component 0, then all of component 1, ...).
enum { kContainerPlanar = 0x10 };

struct TImageContainer {
    int32_t Width;
    int32_t Height;
    int32_t Reserved1;
    int32_t Format;
    // Rows from the top, each Width x components bytes without padding, interleaved blue, green, red.
    uint8_t* Data;
    // 256 entries of blue, green, red, or null for grey levels.
    uint8_t* Palette;
    int32_t Reserved2;
};

// The library's results besides 0 (success).
enum {
    kContainerCannotOpen = 2,
    kContainerBadData = 3,
    kContainerBadPixelFormat = 4,
};

// Load and save take the file name and its extension without the dot ("jp2" chooses the JP2 container, "j2k"
// a bare codestream) and return 0 on success. What a load allocated goes back through LibFreeImage.
typedef int (*TLibLoadImage)(const char* fileName, const char* extension, struct TImageContainer* container);
typedef int (*TLibSaveImage)(const char* fileName, const char* extension, struct TImageContainer* container);
typedef void (*TLibFreeImage)(struct TImageContainer* container);
// A load from memory (data and size) or, with data null, from the named file; a maximum size above 0 decodes
// the smallest resolution level still at least twice that size. Optional: older builds lack it.
typedef int (*TLibLoadImageEx)(const uint8_t* data, size_t size, const char* fileName, const char* extension,
                               int32_t maxWidth, int32_t maxHeight, struct TImageContainer* container);

#ifdef __cplusplus
}

// Seven 32-bit fields on a 32-bit system; the two pointers make it 40 bytes with padding on a 64-bit one.
static_assert(sizeof(void*) != 8 || sizeof(TImageContainer) == 40);
static_assert(sizeof(void*) != 4 || sizeof(TImageContainer) == 28);
#endif
