#pragma once
// A relay of the program's own between the toolkit and a desktop's message bus (the session
// bus, the accessibility bus). The toolkit's bus library, once its connection to a bus is gone,
// never makes a new one, and while a bus does not answer, its calls that wait for a reply hold
// the user's thread for their whole time-out. So the toolkit is pointed at the relay's own
// socket before it starts, and the relay passes every byte on: the lines that say who the user
// is, then the messages, watching the calls that wait for a reply.
//
// While the bus is held to be stuck (the input method's watch judges that, and tells the relay),
// every such call, those waiting and those made meanwhile, is answered by the relay itself with
// the bus's own "no reply" error, so that the toolkit waits for nothing; the calls still go on
// to the bus, and the bus's late answers to calls already answered are dropped. A key handed to
// the input method (through the desktop's portal, over the bus) is answered "not taken" instead:
// the toolkit drops a key whose question failed, and a key not taken goes on to the program,
// which composes it itself. Such a key does not go on to the bus, and what the input method
// makes late of the keys it was handed before (text to type, an accent to show) is dropped until
// it has answered for them: the program has typed them already. The program also takes up the
// sequence the input method showed as under way (the accent of a dead key), so the relay clears
// each input context keys were handed to once the bus was held stuck: once the bus answers again,
// the next key does not complete there a sequence the program has completed itself. The portal
// passes the calls it is asked on to the input method in no fixed order, so the clearing is asked
// only once the input method has answered every key it was handed, and what the toolkit sends
// after it is held back until the clearing is answered. Then everything flows as before, on the
// same connection. A bus that is only slow is never answered for: nothing the toolkit sent or is
// sent is lost.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/MessageBus.h"

namespace vyn {

// What passes one way through the relay, cut into what it is made of: from the toolkit, the zero
// byte that opens the line; the lines that prove who the user is, up to BEGIN; then messages.
// Bytes it cannot read as a bus's are passed on whole and unexamined from then on.
class TBusStream {
public:
    enum class Kind { Opening, Line, Message, Raw };
    struct Unit {
        Kind kind = Kind::Raw;
        std::string bytes;
        BusMessage message;  // of a Message
    };

    explicit TBusStream(bool fromToolkit) : mode_(fromToolkit ? Mode::Opening : Mode::Lines) {}
    void Feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole unit; none while more bytes are needed.
    std::optional<Unit> Next();
    // The other side's lines are over: messages follow.
    void BeginMessages()
    {
        if (mode_ == Mode::Lines) mode_ = Mode::Messages;
    }
    bool InMessages() const { return mode_ == Mode::Messages; }
    bool Unread() const { return mode_ == Mode::Raw; }

private:
    enum class Mode { Opening, Lines, Messages, Raw };
    Mode mode_;
    std::string buffer_;
    std::size_t at_ = 0;
};

// One connection of the toolkit's through the relay, without its sockets: what the toolkit sent
// and what the bus sent go in, what goes on to either comes out.
class TBusLink {
public:
    // Said past this much waiting for a stuck bus, signals and calls are dropped rather than kept.
    static constexpr std::size_t kMostKept = std::size_t{16} << 20;

    void FromToolkit(std::string_view bytes);
    void FromBus(std::string_view bytes);
    // The bus is held stuck (every call waiting for a reply is answered here, now and until it
    // answers again), or answers again.
    void SetStuck(bool stuck);

    // Whether the lines that open the connection are over (then the toolkit speaks in messages).
    bool Begun() const { return toolkit_.InMessages(); }
    // The calls the toolkit waits for a reply to that the bus has not answered.
    std::size_t Waiting() const { return waiting_.size(); }
    // Keys the input method was handed, answered here, that it has not answered for itself.
    std::size_t KeysAnsweredHere() const { return keysLate_.size(); }
    // What the toolkit sent that waits to go on to the bus: sent on, and held back.
    std::size_t Kept() const { return toBus.size() + heldBytes_; }
    // The toolkit's name on the bus, once the bus gave it.
    const std::string& Name() const { return name_; }

    // What goes on, taken away by the relay as it sends it.
    std::string toBus, toToolkit;

private:
    void AnswerFor(std::uint32_t serial, bool key);
    void ComposedHere(std::uint32_t serial);
    void ClearInputContext(const std::string& context, const std::string& to);
    void ToBus(const std::string& bytes, std::uint32_t key);
    void GoOnClearing();
    void LetHeldGo();

    TBusStream toolkit_{true}, bus_{false};
    int toolkitLines_ = 0, busLines_ = 0;
    bool begun_ = false;
    std::uint32_t hello_ = 0;
    std::string name_;
    std::map<std::uint32_t, bool> waiting_;  // each call, and whether it hands a key to the input method
    // The input contexts keys were handed to: each one's path, and the connection it is asked on.
    static constexpr std::size_t kMostContexts = 16;
    std::set<std::pair<std::string, std::string>> contexts_;
    std::set<std::uint32_t> answered_, keysLate_;
    std::set<std::uint32_t> resets_;  // the relay's own calls that clear an input context
    // After the bus was held stuck, the input contexts are cleared: the clearing waits for the
    // input method's answers to the keys it was handed, then for its own answer. Until then what
    // the toolkit sends is held back, in the order sent (with the serial of each key it hands).
    enum class Clearing { None, AfterKeys, Asked };
    Clearing clearing_ = Clearing::None;
    struct THeld {
        std::string bytes;
        std::uint32_t key = 0;
    };
    std::vector<THeld> held_;
    std::size_t heldBytes_ = 0;
    std::uint32_t ownSerial_ = 0, ownCalls_ = 0;
    bool stuck_ = false;
};

// The relay itself: a socket of its own in a folder, a thread that passes the bytes on.
class TBusRelay {
public:
    // Listens in the folder for the bus at the address; none when the address is not one local
    // socket (a bus reached otherwise, or a list of addresses, is left to the toolkit, as before)
    // or no socket can be made.
    static std::unique_ptr<TBusRelay> Start(const std::string& busAddress, const std::string& folder);
    ~TBusRelay();
    TBusRelay(const TBusRelay&) = delete;
    TBusRelay& operator=(const TBusRelay&) = delete;

    // The relay's address, for the toolkit.
    const std::string& Address() const;
    void SetStuck(bool stuck);
    bool Stuck() const;

    struct TImpl;

private:
    explicit TBusRelay(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> impl_;
};

}  // namespace vyn
