/*
 * Points VYN_CONFIG_DIR at a new mkdtemp folder for the object's lifetime; the destructor restores
 * the earlier value, or unsets it when there was none, then deletes the folder.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>
#include "platform/core/Environment.h"

namespace vyn::test {

// A fresh configuration folder for one test, named in VYN_CONFIG_DIR and removed afterwards.
class TempConfigDir {
public:
    TempConfigDir()
    {
        char tmpl[] = "/tmp/vyn-config-XXXXXX";
        // If mkdtemp fails, the fixed fallback path is used instead.
        path_ = ::mkdtemp(tmpl) ? tmpl : "/tmp/vyn-config-fallback";
        const char* old = std::getenv("VYN_CONFIG_DIR");
        // Tells an unset variable from one set to empty, so the destructor restores exactly the
        // earlier state.
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        vyn::SetEnvironment("VYN_CONFIG_DIR", path_.c_str());
    }
    ~TempConfigDir()
    {
        if (hadOld_)
            vyn::SetEnvironment("VYN_CONFIG_DIR", old_.c_str());
        else
            vyn::SetEnvironment("VYN_CONFIG_DIR", nullptr);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_, old_;
    bool hadOld_ = false;
};

}  // namespace vyn::test
