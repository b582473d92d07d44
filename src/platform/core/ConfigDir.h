#pragma once
#include <string>

namespace vyn {

// The folder of the user's settings ("VYN.INI", the registry store): $VYN_CONFIG_DIR when
// set, else $XDG_CONFIG_HOME/vyn, else ~/.config/vyn. Not created here.
std::string ConfigDir();

// Creates the folder and any missing parents; true when it exists afterwards. Waited for as a
// write is: a folder that answers, however slowly, is waited for, and one that leaves a request
// unanswered for the bound is given up on (errno ETIMEDOUT, or ECANCELED when the user stopped
// the wait). forFile: the file the folder is made for, which the wait and its message name.
bool MakeDirectories(const std::string& path, const std::string& forFile = {});

}  // namespace vyn
