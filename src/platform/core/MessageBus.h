#pragma once
// The desktop's message buses (the session bus, the accessibility bus), as the toolkit meets
// them. The toolkit's bus library waits without end for a bus's first answer, on the user's
// thread: for the global menu as the first menu bar is made, for the accessibility bridge as
// the first window shows, for an input method reached through the desktop's portal. A bus that
// takes the connection and never answers (its daemon stopped, a dead session's proxy) would
// keep the program from ever showing a window. So each bus is asked once, before the toolkit
// starts, with a bound of its own; one that does not answer within it and is not at work
// (stopped, or asleep with the question unread) is left out for the run. One at work is only
// slow, and is waited for a while longer (ProcessWork.h).
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyn {

enum class BusAnswer {
    Answers,      // it takes the connection, and answers the greeting within the bound
    Silent,       // it takes the connection, and does not answer within the bound
    Unreachable,  // no connection could be made: the bus library fails at once too
    Unknown,      // a kind of address that is not asked here (started on demand, and such)
};

// One address of a list: "method:key=value,...", its values' %xx escapes undone.
struct BusAddressEntry {
    std::string method;
    std::map<std::string, std::string> keys;
};

// The list as the bus library reads it (entries parted by ';'); none when it is malformed.
std::optional<std::vector<BusAddressEntry>> ParseBusAddress(const std::string& address);

// Asks the bus at the address (a list of addresses, as the bus library takes it: the first that
// connects is the one used) for its greeting, waiting at most ms milliseconds, and past them,
// while the bus's process is at work (or cannot be looked at), up to atWorkMs in all.
BusAnswer AskMessageBus(const std::string& address, int ms, int atWorkMs = 0);

// The address the bus library uses for the session bus: the variable's, or the user's bus in
// the runtime folder when it is unset; empty when it would start one on demand.
std::string SessionBusAddress();

// An address that the bus library refuses at once: a bus left out.
extern const char* const kNoBus;

// One message as a bus sends it, either byte order: what the program asks of a reply.
struct BusMessage {
    std::uint8_t type = 0;  // 1 a call, 2 a reply, 3 an error, 4 a signal
    std::uint8_t flags = 0;  // 1: no reply is waited for
    std::uint32_t serial = 0;
    std::uint32_t replySerial = 0;  // 0: not a reply
    bool bigEndian = false;
    std::string path;  // of a call or a signal
    std::string interface;
    std::string member;
    std::string destination;  // of a call, when named
    std::string signature;  // of the body
    std::string body;
};

enum class BusRead { Message, Incomplete, Malformed };

// The first message of the bytes: Message with used set to its length, Incomplete while more
// bytes are needed, Malformed for what no bus sends (never read past the bytes given). A header
// or a body longer than most is taken for no bus's.
constexpr std::uint32_t kBusAnswerMost = 1u << 20;
constexpr std::uint32_t kBusMessageMost = 1u << 27;  // the most the bus itself takes
BusRead ReadBusMessage(std::string_view bytes, BusMessage& out, std::size_t& used, std::uint32_t most = kBusAnswerMost);

// An error in answer to the call with that serial, as the bus would send it to the connection
// named destination (none while it has no name yet): the error's name, and a text saying why.
std::string BusErrorReply(std::uint32_t serial, std::uint32_t replySerial, const std::string& destination,
                          const std::string& name, const std::string& text);
// A reply of one boolean to the call with that serial, the same way.
std::string BusBooleanReply(std::uint32_t serial, std::uint32_t replySerial, const std::string& destination, bool value);
// A call without arguments, little-endian, whose reply is waited for.
std::string BusCall(std::uint32_t serial, const std::string& destination, const std::string& path, const std::string& interface,
                    const std::string& member);

// The body's first value when it is a string; a boolean held in a variant.
std::optional<std::string> BusFirstString(const BusMessage& m);
std::optional<bool> BusVariantBool(const BusMessage& m);

// What the session bus's accessibility launcher says, asked the way the toolkit asks it.
struct LauncherReply {
    BusAnswer answer = BusAnswer::Unknown;  // Silent: the bus or the launcher did not answer
    bool enabled = false;                   // accessibility is on (or always taken as on)
    std::string address;                    // the accessibility bus, asked for only when on
};

// Asks the accessibility launcher on the session bus whether accessibility is on and, when it
// is (or alwaysOn), for the accessibility bus's address, within ms milliseconds in all. A
// launcher that is not running is not started: Unknown. The session bus at work is waited for
// as by AskMessageBus.
LauncherReply AskAccessibilityLauncher(const std::string& sessionAddress, bool alwaysOn, int ms, int atWorkMs = 0);

// The session and accessibility buses asked, each within ms milliseconds (a bus at work a while
// longer, as by AskMessageBus); one that is silent is
// replaced with kNoBus in the environment, so that the toolkit goes on without it. Without an
// accessibility bus in the environment, the toolkit finds one named on the display (given as
// displayA11y) or through the session bus's launcher: a silent one of those, or a silent
// launcher, leaves accessibility out too. Returns the names of the variables replaced.
std::vector<std::string> KeepSilentBusesAway(int ms, const std::string& displayA11y = {});

}  // namespace vyn
