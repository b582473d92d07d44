#pragma once
// The process's environment, changed safely while other threads read it. The C library's
// setenv may move the whole table while another thread's getenv walks it, and libraries read
// it on threads of their own (libcups, on the print server's thread, at every question), so a
// change from any thread takes this lock, and so does a thread that lets a library read it.
#include <mutex>
#include <string>

namespace vyn {

std::mutex& EnvironmentLock();

// Sets name to value, or removes it when value is null, under the lock.
void SetEnvironment(const std::string& name, const char* value);
inline void SetEnvironment(const std::string& name, const std::string& value) { SetEnvironment(name, value.c_str()); }

}  // namespace vyn
