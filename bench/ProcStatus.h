#pragma once
// Resident memory as the kernel reports it, for the benchmarks' memory lines.
#include <fstream>
#include <string>

namespace clb::bench {

// kB from /proc/self/status ("VmRSS", "VmHWM"); -1 when missing.
inline long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return -1;
}

} // namespace clb::bench
