/* A stand-in for libtiff that exports every entry point the TIFF reader binds but TIFFRGBAImageGet: the
   reader must stay off rather than call through a missing one. None of these is ever called. */
void _TIFFfree(void) {}
void _TIFFmalloc(void) {}
void TIFFClose(void) {}
void TIFFGetField(void) {}
void TIFFClientOpenExt(void) {}
void TIFFNumberOfDirectories(void) {}
void TIFFSetDirectory(void) {}
void TIFFOpenOptionsAlloc(void) {}
void TIFFOpenOptionsFree(void) {}
void TIFFOpenOptionsSetMaxSingleMemAlloc(void) {}
void TIFFOpenOptionsSetErrorHandlerExtR(void) {}
void TIFFOpenOptionsSetWarningHandlerExtR(void) {}
void TIFFRGBAImageOK(void) {}
void TIFFRGBAImageBegin(void) {}
void TIFFRGBAImageEnd(void) {}
void TIFFIsTiled(void) {}
void TIFFNumberOfStrips(void) {}
void TIFFNumberOfTiles(void) {}
void TIFFGetStrileByteCount(void) {}
void TIFFScanlineSize64(void) {}
void TIFFTileSize64(void) {}
void TIFFReadScanline(void) {}
