#pragma once
// The process's peak resident size, for tests that bound what a hostile input may cost.

#include <cstdint>
#include <fstream>
#include <string>

namespace peak_memory {

// The peak resident size in KiB, as the kernel counts it.
inline int64_t PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

// Lets the peak start again from the current size (Linux 4.0 and later).
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace peak_memory
