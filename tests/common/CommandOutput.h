#pragma once
// What a shell command writes to its standard output, for tests that read files with command-line
// tools (pdfinfo, pdftotext) or drive a service's own tools (lpadmin, lpstat).
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace vyn::test {

// The command's standard output; its exit status in *status when given (-1: it did not run or
// did not end normally).
inline std::string CommandOutput(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

}  // namespace vyn::test
