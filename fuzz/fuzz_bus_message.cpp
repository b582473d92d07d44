// What a desktop's message bus sends back: each message read whole or refused, never past the
// bytes given; a message read is read the same again from its own bytes alone, and the bytes
// after it are read on their own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/MessageBus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < 64 && !rest.empty(); ++i) {
        vyn::BusMessage m;
        std::size_t used = 0;
        if (vyn::ReadBusMessage(rest, m, used) != vyn::BusRead::Message) break;
        if (used < 16 || used > rest.size()) std::abort();
        const std::string own(rest.substr(0, used));
        vyn::BusMessage again;
        std::size_t usedAgain = 0;
        if (vyn::ReadBusMessage(own, again, usedAgain) != vyn::BusRead::Message || usedAgain != used ||
            again.body != m.body || again.signature != m.signature || again.replySerial != m.replySerial ||
            again.serial != m.serial || again.type != m.type)
            std::abort();
        if (const auto text = vyn::BusFirstString(m); text && text->size() + 5 > m.body.size()) std::abort();
        (void)vyn::BusVariantBool(m);
        rest.remove_prefix(used);
    }
    return 0;
}
