// The user's print settings files as another program (or a damaged disk) may leave them: any
// text is read without fault, no printer name read holds a "/", and reading the same text again
// over what was read gives the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gui/PrintSettingsText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vyn;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TUserPrintOptions options;
    ReadPrinterOptions(text, options);
    if (options.defaultName.find('/') != std::string::npos) std::abort();
    for (const auto& [printer, paper] : options.media)
        if (printer.empty() || printer.find('/') != std::string::npos) std::abort();
    TUserPrintOptions again = options;
    ReadPrinterOptions(text, again);
    if (again.defaultName != options.defaultName) std::abort();
    TClientSettings client;
    ReadClientSettings(text, client);
    TClientSettings clientAgain = client;
    ReadClientSettings(text, clientAgain);
    if (clientAgain.server != client.server || clientAgain.user != client.user || clientAgain.encryption != client.encryption)
        std::abort();
    return 0;
}
