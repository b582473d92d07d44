// A serial device's lock file as another program may have left it: whatever its bytes, the
// process they name is none or a possible process id; an id in ASCII reads as that id with any
// padding and line end, and the lock this program writes names its own process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/SerialPort.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vyn::SerialPort;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int owner = SerialPort::LockFileOwner(bytes);
    if (owner < 0 || owner > 4194304) std::abort();
    if (owner > 0) {
        char text[32];
        for (const char* format : {"%10d\n", "%d", "%d\n", "   %d reader-tool lab\n"}) {
            std::snprintf(text, sizeof text, format, owner);
            if (SerialPort::LockFileOwner(text) != owner) std::abort();
        }
        // The same digits written with the zero bytes of their whole buffer.
        char buffer[16] = {};
        std::snprintf(buffer, sizeof buffer, "%d", owner);
        if (SerialPort::LockFileOwner(std::string_view(buffer, sizeof buffer)) != owner) std::abort();
    }
    return 0;
}
