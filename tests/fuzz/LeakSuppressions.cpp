// Built into every fuzz target, so that a run by hand needs no LSAN_OPTIONS: fontconfig keeps its
// configuration in process-wide caches that it frees only in FcFini, which nothing here calls. The tests get
// the same list through tests/sanitizers/lsan.supp.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
