/*
 * Parses the text of two kinds of the user's print settings: printer lines (Dest or Default, with
 * options) give the default printer and each printer's paper, and key-value lines give the server,
 * the user and the encryption.
 */
#include "platform/gui/PrintSettingsText.h"

#include <cups/cups.h>

#include <sstream>
#include <strings.h>

namespace vyn {

// Adds to u without clearing it: a printer named on two lines gives two media entries, and a later
// Default line replaces an earlier one.
void ReadPrinterOptions(const std::string& text, TUserPrintOptions& u)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, dest;
        words >> kind >> dest;
        const bool isDefault = strcasecmp(kind.c_str(), "Default") == 0;
        // An instance ("printer/instance") is the user's own variant, not the printer itself.
        if ((!isDefault && strcasecmp(kind.c_str(), "Dest") != 0) || dest.empty() || dest.find('/') != std::string::npos)
            continue;
        if (isDefault) u.defaultName = dest;
        std::string rest;
        std::getline(words, rest);
        cups_option_t* options = nullptr;
        // The words after the printer's name are its options; media is preferred, and PageSize is
        // taken only when media is absent.
        const int n = cupsParseOptions(rest.c_str(), 0, &options);
        const char* media = cupsGetOption("media", n, options);
        if (!media) media = cupsGetOption("PageSize", n, options);
        if (media) u.media.emplace_back(dest, media);
        cupsFreeOptions(n, options);
    }
}

void ReadClientSettings(const std::string& text, TClientSettings& c)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, value;
        // Only the first word after the key is kept; a later line with the same key overrides an
        // earlier one.
        words >> key >> value;
        if (value.empty()) continue;
        if (!strcasecmp(key.c_str(), "ServerName")) c.server = value;
        else if (!strcasecmp(key.c_str(), "User")) c.user = value;
        else if (!strcasecmp(key.c_str(), "Encryption")) c.encryption = value;
    }
}

}  // namespace vyn
