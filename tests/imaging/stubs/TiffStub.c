/* A stand-in for libtiff that exports every entry point the TIFF reader binds but TIFFReadRGBAImage: the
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
