/*
 * Creates a temporary root with config and data paths, points both environment variables at them
 * and records the working directory; the destructor returns there, deletes the root and clears the
 * variables.
 */
#pragma once
// A fresh configuration and data folder for one test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "platform/core/Environment.h"

struct ShellEnv {
    std::string root, config, data;
    ShellEnv()
    {
        char tmpl[] = "/tmp/vyn-shell-XXXXXX";
        root = ::mkdtemp(tmpl);
        config = root + "/config";
        // Only config is created here; the data folder is left for later code to make.
        data = root + "/data";
        std::filesystem::create_directories(config);
        vyn::SetEnvironment("VYN_CONFIG_DIR", config.c_str());
        vyn::SetEnvironment("VYN_DATA_DIR", data.c_str());
        char cwd[4096];
        // Falls back to "/" when getcwd fails, for example on a path longer than 4096 bytes.
        saved = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    }
    ~ShellEnv()
    {
        if (::chdir(saved.c_str()) != 0) {}
        std::filesystem::remove_all(root);
        vyn::SetEnvironment("VYN_CONFIG_DIR", nullptr);
        vyn::SetEnvironment("VYN_DATA_DIR", nullptr);
    }
    std::string saved;
};
