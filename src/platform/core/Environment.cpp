#include "platform/core/Environment.h"

#include <cstdlib>

namespace vyn {

std::mutex& EnvironmentLock()
{
    static std::mutex lock;
    return lock;
}

void SetEnvironment(const std::string& name, const char* value)
{
    std::lock_guard lock(EnvironmentLock());
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
}

}  // namespace vyn
