#pragma once
// The texts of the user's print settings files, as the print server's thread reads them: the
// printer options (lpoptions: the default printer and each printer's paper) and the client
// configuration (client.conf: the server, the user, the encryption). Any text is read; lines
// the program does not use are passed over.
#include <string>
#include <utility>
#include <vector>

namespace vyn {

struct TUserPrintOptions {
    std::string defaultName;
    std::vector<std::pair<std::string, std::string>> media;  // printer, paper
};

// Adds what the text says to u: a later file read over an earlier one overrides it.
void ReadPrinterOptions(const std::string& text, TUserPrintOptions& u);

struct TClientSettings {
    std::string server, user, encryption;
};

// The same for the client configuration: the last value of each key stands.
void ReadClientSettings(const std::string& text, TClientSettings& c);

}  // namespace vyn
