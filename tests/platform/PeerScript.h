#pragma once
// Runs a Python script of tests/peers on a JSON job and returns what it printed. Scripts exit with 77 when
// their Python module is missing; the caller then skips.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace peers {

inline std::string Python()
{
    // Debian's interpreter is the one that sees Debian's python3-* packages, whatever python3 PATH finds.
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Output of the script, or nothing when it could not run (missing module or interpreter).
inline std::optional<std::string> Run(const std::string& script, const std::string& json)
{
    const auto job = std::filesystem::temp_directory_path() /
                     ("sc_peer_" + std::to_string(::getpid()) + "_" + script + ".json");
    std::ofstream(job) << json;
    const std::string command = Python() + " " + SC_PEERS "/" + script + " " + job.string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    std::filesystem::remove(job);
    if (status != 0) return std::nullopt;
    return output;
}

}  // namespace peers
