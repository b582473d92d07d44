// What passes through the relay between the toolkit and a message bus, either way, cut anywhere,
// with the bus held stuck and answering again at any point: never read past the bytes given,
// nothing comes out of nowhere. Without the bus ever held stuck, what reaches the toolkit is no
// more than the bus sent (and the relay's refusal of descriptors; a piece cut short waits for
// the rest); what reaches the bus is never more than the toolkit sent and the relay's own calls
// that clear an input context. Each answer and call the relay gives of its own reads as a message;
// what goes on to the bus as the bus is held stuck or answers (the relay's calls, and what it held
// back from the toolkit until they were answered) reads as whole messages.
//
// The input is a series of pieces: a control byte (bit 0: from the bus, else from the toolkit;
// bit 1: the bus is held stuck, or answers again, before the piece), two bytes of length (low
// byte first), and the piece's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/BusRelay.h"

namespace {

// What went on to the bus past `before` on something other than the toolkit's bytes: whole
// messages, the relay's own calls among them counted.
void OwnCallsSince(const std::string& toBus, std::size_t before, std::size_t& ownCalls)
{
    std::string_view added = std::string_view(toBus).substr(before);
    while (!added.empty()) {
        vyn::BusMessage m;
        std::size_t used = 0;
        if (vyn::ReadBusMessage(added, m, used, vyn::kBusMessageMost) != vyn::BusRead::Message || used > added.size())
            std::abort();
        if (m.type == 1 && m.member == "Reset" && m.serial >= 0x80000000u) ownCalls += used;
        added.remove_prefix(used);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    vyn::TBusLink link;
    bool stuck = false, everStuck = false;
    std::size_t fromToolkit = 0, fromBus = 0, toBus = 0, toToolkit = 0, refusals = 0, ownCalls = 0;
    while (rest.size() >= 3) {
        const auto control = static_cast<std::uint8_t>(rest[0]);
        const std::size_t length = static_cast<std::uint8_t>(rest[1]) | (std::size_t{static_cast<std::uint8_t>(rest[2])} << 8);
        rest.remove_prefix(3);
        const std::string_view piece = rest.substr(0, length);
        rest.remove_prefix(piece.size());
        if (control & 2) {
            stuck = !stuck;
            everStuck = everStuck || stuck;
            const std::size_t before = link.toBus.size();
            link.SetStuck(stuck);
            // Held stuck, the relay clears the input contexts keys were handed to, with calls of
            // its own.
            OwnCallsSince(link.toBus, before, ownCalls);
        }
        if (control & 1) {
            fromBus += piece.size();
            // The input method's answers let the relay clear its contexts, and their answers let
            // go what the toolkit sent meanwhile.
            const std::size_t before = link.toBus.size();
            link.FromBus(piece);
            OwnCallsSince(link.toBus, before, ownCalls);
        } else {
            fromToolkit += piece.size();
            const std::size_t before = link.toToolkit.size();
            link.FromToolkit(piece);
            // From the toolkit's side the relay only refuses descriptors, or answers a call.
            std::string_view added = std::string_view(link.toToolkit).substr(before);
            while (!added.empty()) {
                if (added.substr(0, 7) == "ERROR\r\n") {
                    ++refusals;
                    added.remove_prefix(7);
                    continue;
                }
                vyn::BusMessage m;
                std::size_t used = 0;
                // An error, or a key answered "not taken".
                if (vyn::ReadBusMessage(added, m, used) != vyn::BusRead::Message || used > added.size() ||
                    !(m.type == 3 || (m.type == 2 && m.signature == "b")))
                    std::abort();
                added.remove_prefix(used);
            }
        }
        toBus += link.toBus.size();
        toToolkit += link.toToolkit.size();
        link.toBus.clear();
        link.toToolkit.clear();
    }
    if (toBus > fromToolkit + ownCalls) std::abort();
    if (!everStuck && toToolkit > fromBus + 7 * refusals) std::abort();
    return 0;
}
