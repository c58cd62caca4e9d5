#pragma once
// Included by one file of each test binary that bounds its peak resident size. AddressSanitizer keeps freed
// blocks resident in its quarantine, by default up to 256 MB, and the peak would count that kept memory
// along with the program's own; a smaller quarantine still catches a use of memory freed moments before.
// ASAN_OPTIONS in the environment overrides this.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}
