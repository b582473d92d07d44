// A bus address as a desktop session's environment may hold it: read whole or refused, never
// past its end; an address read is read the same again once written back, escapes and all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/MessageBus.h"

namespace {

std::string Escaped(const std::string& value)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : value) {
        out += '%';
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string address(reinterpret_cast<const char*>(data), size);
    const auto entries = vyn::ParseBusAddress(address);
    if (!entries) return 0;
    std::string again;
    for (const vyn::BusAddressEntry& e : *entries) {
        if (e.method.empty() || e.method.find_first_of(":;") != std::string::npos) std::abort();
        if (!again.empty()) again += ';';
        again += e.method + ':';
        bool first = true;
        for (const auto& [key, value] : e.keys) {
            if (key.empty() || key.find_first_of(",=;") != std::string::npos) std::abort();
            again += (first ? "" : ",") + key + '=' + Escaped(value);
            first = false;
        }
    }
    const auto reread = vyn::ParseBusAddress(again);
    if (!reread || reread->size() != entries->size()) std::abort();
    for (std::size_t i = 0; i < entries->size(); ++i)
        if ((*reread)[i].method != (*entries)[i].method || (*reread)[i].keys != (*entries)[i].keys) std::abort();
    return 0;
}
