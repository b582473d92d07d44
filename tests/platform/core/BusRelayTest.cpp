// The relay between the toolkit and a desktop's message bus: everything passes through it as it
// came, whichever way it is cut into pieces; while the bus is held stuck, each call that waits
// for a reply is answered at once with the bus's own "no reply" error, and the bus's late
// answers to those are dropped; once it answers again, the same connection goes on as before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HeldStill.h"
#include "Patience.h"
#include "SessionBusDaemon.h"
#include "platform/core/BusRelay.h"
#include "platform/core/MessageBus.h"

namespace vyn::bus_relay_test {
namespace {

using Clock = std::chrono::steady_clock;

void Pad(std::string& m, std::size_t to)
{
    while (m.size() % to) m += '\0';
}
void U32(std::string& m, std::uint32_t v)
{
    Pad(m, 4);
    for (int i = 0; i < 4; ++i) m += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Text(std::string& m, const std::string& t)
{
    U32(m, static_cast<std::uint32_t>(t.size()));
    m += t;
    m += '\0';
}

// One header field: its code, its kind ('s', 'o', 'g' with a text, 'u' with a number).
struct TField {
    char code, kind;
    std::string text;
    std::uint32_t number = 0;
};

// A message as the bus library writes it, little-endian: the header fields, and a body of one
// string when there is text (its signature field added).
std::string Composed(char type, std::uint32_t serial, char flags, std::vector<TField> fields, std::optional<std::string> text)
{
    std::string body;
    if (text) {
        Text(body, *text);
        fields.push_back({8, 'g', "s"});
    }
    std::string m = {'l', type, flags, 1};
    U32(m, static_cast<std::uint32_t>(body.size()));
    U32(m, serial);
    U32(m, 0);
    for (const TField& f : fields) {
        Pad(m, 8);
        m += {f.code, 1, f.kind, '\0'};
        if (f.kind == 'u') {
            U32(m, f.number);
        } else if (f.kind == 'g') {
            m += static_cast<char>(f.text.size());
            m += f.text;
            m += '\0';
        } else {
            Text(m, f.text);
        }
    }
    const auto length = static_cast<std::uint32_t>(m.size() - 16);
    std::memcpy(&m[12], &length, 4);
    Pad(m, 8);
    return m + body;
}

// A call of the bus's own, a signal, a reply (replySerial set) with one string, or an error.
std::string Message(char type, std::uint32_t serial, const std::string& member, std::uint32_t replySerial = 0,
                    std::optional<std::string> text = {}, char flags = 0)
{
    std::vector<TField> fields;
    if (type == 1 || type == 4) {
        fields = {{1, 'o', "/org/freedesktop/DBus"}, {2, 's', "org.freedesktop.DBus"}, {3, 's', member}};
        if (type == 1) fields.push_back({6, 's', "org.freedesktop.DBus"});
    } else {
        fields = {{5, 'u', "", replySerial}};
        if (type == 3) fields.push_back({4, 's', "org.freedesktop.DBus.Error.Failed"});
    }
    return Composed(type, serial, flags, std::move(fields), std::move(text));
}

// The messages of the bytes, in order; the bytes past the last whole one are left.
std::vector<BusMessage> Messages(std::string& bytes)
{
    std::vector<BusMessage> all;
    for (;;) {
        BusMessage m;
        std::size_t used = 0;
        if (ReadBusMessage(bytes, m, used) != BusRead::Message) return all;
        all.push_back(m);
        bytes.erase(0, used);
    }
}

// A call (or a signal, with a string) of the input method's input context, as the toolkit and
// the input method send them over the bus.
std::string InContext(char type, std::uint32_t serial, const std::string& member, std::optional<std::string> text = {})
{
    std::vector<TField> fields{{1, 'o', "/org/freedesktop/IBus/InputContext_1"}, {2, 's', "org.freedesktop.IBus.InputContext"}, {3, 's', member}};
    if (type == 1) fields.push_back({6, 's', "org.freedesktop.portal.IBus"});
    return Composed(type, serial, 0, std::move(fields), std::move(text));
}

// One connection through a link, from its first byte; fed in pieces of `piece` bytes (0: whole).
struct TScript {
    std::size_t piece = 0;
    TBusLink link;
    void Toolkit(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); at += piece ? piece : bytes.size())
            link.FromToolkit(std::string_view(bytes).substr(at, piece ? piece : bytes.size()));
    }
    void Bus(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); at += piece ? piece : bytes.size())
            link.FromBus(std::string_view(bytes).substr(at, piece ? piece : bytes.size()));
    }
    std::string TakeToBus() { return std::exchange(link.toBus, {}); }
    std::string TakeToToolkit() { return std::exchange(link.toToolkit, {}); }
};

TEST(BusRelay, ALinkAnswersForAStuckBusAndDropsItsLateAnswers)
{
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE("fed in pieces of " + std::to_string(piece));
        TScript s;
        s.piece = piece;
        // Who the user is; the descriptors the toolkit asks to pass are refused by the relay
        // itself, and the rest goes on as it came.
        const std::string opening = std::string(1, '\0') + "AUTH EXTERNAL 31303030\r\n";
        s.Toolkit(opening);
        EXPECT_EQ(s.TakeToBus(), opening);
        s.Bus("OK 0123456789abcdef0123456789abcdef\r\n");
        EXPECT_EQ(s.TakeToToolkit(), "OK 0123456789abcdef0123456789abcdef\r\n");
        s.Toolkit("NEGOTIATE_UNIX_FD\r\n");
        EXPECT_EQ(s.TakeToBus(), "");
        EXPECT_EQ(s.TakeToToolkit(), "ERROR\r\n");
        const std::string hello = Message(1, 1, "Hello");
        s.Toolkit("BEGIN\r\n" + hello);
        EXPECT_EQ(s.TakeToBus(), "BEGIN\r\n" + hello);
        const std::string name = Message(2, 1, "", 1, ":1.7");
        const std::string acquired = Message(4, 2, "NameAcquired", 0, ":1.7");
        s.Bus(name + acquired);
        EXPECT_EQ(s.TakeToToolkit(), name + acquired);
        EXPECT_EQ(s.link.Name(), ":1.7");

        // Calls the toolkit waits on, and one it does not; the bus is then held stuck.
        const std::string asked = Message(1, 2, "ListNames"), more = Message(1, 3, "GetId");
        const std::string told = Message(1, 4, "AddMatch", 0, "type='signal'", 1);
        s.Toolkit(asked + more + told);
        EXPECT_EQ(s.TakeToBus(), asked + more + told);
        EXPECT_EQ(s.link.Waiting(), 2u);
        s.link.SetStuck(true);
        // And a call made while it is stuck, answered at once; it still goes on to the bus.
        const std::string meanwhile = Message(1, 5, "GetId");
        s.Toolkit(meanwhile);
        EXPECT_EQ(s.TakeToBus(), meanwhile);
        std::string back = s.TakeToToolkit();
        // Named to the toolkit's connection, as the bus names its replies.
        EXPECT_NE(back.find(":1.7"), std::string::npos);
        const std::vector<BusMessage> answers = Messages(back);
        EXPECT_EQ(back, "");
        ASSERT_EQ(answers.size(), 3u);
        std::vector<std::uint32_t> answered;
        for (const BusMessage& m : answers) {
            EXPECT_EQ(m.type, 3);
            EXPECT_EQ(m.flags & 1, 1);
            EXPECT_EQ(BusFirstString(m).value_or(""), "The message bus does not answer.");
            answered.push_back(m.replySerial);
        }
        EXPECT_EQ(answered, (std::vector<std::uint32_t>{2, 3, 5}));

        // The bus answers again: its late answers are dropped, a signal passes, and a new call
        // waits for the bus's own answer.
        s.link.SetStuck(false);
        const std::string late = Message(2, 10, "", 2, "a") + Message(3, 11, "", 3) + Message(2, 12, "", 5, "b");
        const std::string signal = Message(4, 13, "NameOwnerChanged", 0, "org.a11y.Bus");
        s.Bus(late + signal);
        EXPECT_EQ(s.TakeToToolkit(), signal);
        const std::string again = Message(1, 6, "GetId");
        s.Toolkit(again);
        EXPECT_EQ(s.TakeToBus(), again);
        EXPECT_EQ(s.TakeToToolkit(), "");
        const std::string answer = Message(2, 14, "", 6, "0123");
        s.Bus(answer);
        EXPECT_EQ(s.TakeToToolkit(), answer);
        EXPECT_EQ(s.link.Waiting(), 0u);
    }
}

// A key handed to the input method over the bus: held stuck, the key is answered "not taken", so
// that the toolkit hands it on to the program instead of dropping it. One handed meanwhile never
// reaches the input method; what it makes late of those handed before is dropped until it has
// answered for them, and after that its text comes through again. The input context the keys
// before reached is cleared after them: a dead key there would otherwise wait for the next key
// handed once the bus is back, and the program, which composed it already, would type its
// accent a second time.
TEST(BusRelay, AKeyForTheInputMethodOfAStuckBusIsAnsweredNotTaken)
{
    TScript s;
    s.Toolkit(std::string(1, '\0') + "AUTH EXTERNAL 30\r\n");
    s.Bus("OK 0123\r\n");
    s.Toolkit("BEGIN\r\n" + Message(1, 1, "Hello"));
    s.Bus(Message(2, 1, "", 1, ":1.7"));
    s.TakeToBus();
    s.TakeToToolkit();
    const auto key = [](std::uint32_t serial) { return InContext(1, serial, "ProcessKeyEvent"); };
    const auto commit = [](std::uint32_t serial, const std::string& text) { return InContext(4, serial, "CommitText", text); };
    const auto answered = [](std::uint32_t serial) { return Message(2, 100 + serial, "", serial, std::nullopt); };
    const auto readReset = [](std::string bytes) {
        const std::vector<BusMessage> calls = Messages(bytes);
        EXPECT_EQ(calls.size(), 1u) << "the input context was not cleared, or more was sent with it";
        if (calls.size() != 1) return 0u;
        EXPECT_EQ(calls[0].type, 1);
        EXPECT_EQ(calls[0].flags & 1, 0);
        EXPECT_EQ(calls[0].member, "Reset");
        EXPECT_EQ(calls[0].interface, "org.freedesktop.IBus.InputContext");
        EXPECT_EQ(calls[0].path, "/org/freedesktop/IBus/InputContext_1");
        EXPECT_EQ(calls[0].destination, "org.freedesktop.portal.IBus");
        EXPECT_GE(calls[0].serial, 0x80000000u) << "the relay's call shares its serial with the toolkit's";
        return calls[0].serial;
    };
    // Two keys on their way as the bus is held stuck: both are answered "not taken", and so is a
    // key handed meanwhile, which never reaches the input method.
    s.Toolkit(key(2) + key(3));
    EXPECT_EQ(s.TakeToBus(), key(2) + key(3));
    s.link.SetStuck(true);
    EXPECT_EQ(s.TakeToBus(), "") << "the input context was cleared while keys were on their way to it";
    s.Toolkit(key(4));
    EXPECT_EQ(s.TakeToBus(), "") << "a key handed meanwhile reached the input method";
    std::string back = s.TakeToToolkit();
    const std::vector<BusMessage> answers = Messages(back);
    ASSERT_EQ(answers.size(), 3u);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].type, 2);
        EXPECT_EQ(answers[i].signature, "b");
        EXPECT_EQ(answers[i].body, std::string(4, '\0')) << "the key was not answered \"not taken\"";
        EXPECT_EQ(answers[i].replySerial, 2u + i);
    }
    EXPECT_EQ(s.link.KeysAnsweredHere(), 2u);

    // The bus answers again. What the toolkit sends now waits until the input context is cleared,
    // and the clearing waits for the input method's answers to both keys, whichever comes first:
    // the portal hands calls on in no fixed order, and a clearing passed on before a key would
    // clear nothing. The input method's text for the keys, the answers, what it shows as it is
    // cleared and its answer to the relay's call never reach the toolkit; after that, its text does.
    s.link.SetStuck(false);
    s.Toolkit(key(5) + Message(1, 6, "GetId"));
    EXPECT_EQ(s.TakeToBus(), "") << "a key went on before the input context was cleared";
    s.Bus(commit(20, "a") + answered(3));
    EXPECT_EQ(s.TakeToBus(), "") << "the input context was cleared before the input method answered every key";
    s.Bus(answered(2));
    EXPECT_EQ(s.link.KeysAnsweredHere(), 0u);
    const std::uint32_t reset = readReset(s.TakeToBus());
    s.Bus(InContext(4, 24, "UpdatePreeditText", ""));
    EXPECT_EQ(s.TakeToBus(), "") << "a key went on before the clearing was answered";
    s.Bus(Message(2, 25, "", reset, std::nullopt));
    EXPECT_EQ(s.TakeToToolkit(), "") << "the toolkit was told of the keys typed here, or of a call it never made";
    EXPECT_EQ(s.TakeToBus(), key(5) + Message(1, 6, "GetId")) << "what the toolkit sent was not let go, in order";
    const std::string later = commit(22, "b") + answered(5);
    s.Bus(later);
    EXPECT_EQ(s.TakeToToolkit(), later);

    // Held stuck again while the toolkit waits on no key (the accent of a dead key shown): the
    // program takes the accent up, and the context is cleared at once. A key handed once the bus
    // answers again waits for the clearing; held stuck once more, the key is answered "not taken"
    // and never goes on, and the call sent after it goes on once the clearing is answered.
    s.Toolkit(Message(1, 7, "GetId"));
    s.TakeToBus();
    s.link.SetStuck(true);
    const std::uint32_t again = readReset(s.TakeToBus());
    EXPECT_NE(again, reset);
    s.TakeToToolkit();
    s.link.SetStuck(false);
    s.Toolkit(key(8) + Message(1, 9, "GetId"));
    EXPECT_EQ(s.TakeToBus(), "");
    s.link.SetStuck(true);
    std::string notTaken = s.TakeToToolkit();
    const std::vector<BusMessage> late = Messages(notTaken);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].replySerial, 8u);
    EXPECT_EQ(late[0].body, std::string(4, '\0'));
    EXPECT_EQ(late[1].replySerial, 9u);
    EXPECT_EQ(late[1].type, 3);
    EXPECT_EQ(s.TakeToBus(), "") << "the input context was cleared twice";
    s.link.SetStuck(false);
    s.Bus(Message(2, 30, "", again, std::nullopt));
    EXPECT_EQ(s.TakeToBus(), Message(1, 9, "GetId")) << "a key answered here went on, or the call after it did not";
    EXPECT_EQ(s.TakeToToolkit(), "");
}

// The error the relay gives is one the bus library reads: its own reply to the call, named to
// the connection, from the bus.
TEST(BusRelay, TheRelaysAnswerIsReadAsTheBussOwn)
{
    std::string bytes = BusErrorReply(0x80000001u, 42, ":1.7", "org.freedesktop.DBus.Error.NoReply", "why");
    BusMessage m;
    std::size_t used = 0;
    ASSERT_EQ(ReadBusMessage(bytes, m, used), BusRead::Message);
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(m.type, 3);
    EXPECT_EQ(m.replySerial, 42u);
    EXPECT_EQ(m.signature, "s");
    EXPECT_EQ(BusFirstString(m).value_or(""), "why");
    for (const char* part : {":1.7", "org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus"})
        EXPECT_NE(bytes.find(part), std::string::npos) << part;
}

// Bytes that are no bus's (a message longer than the bus takes, a line that never ends) pass on
// untouched, and nothing is answered on that connection any more: the relay cannot tell which
// call was which.
TEST(BusRelay, BytesThatCannotBeReadPassOnUntouched)
{
    struct Row {
        const char* what;
        std::string fromBus;
    };
    std::string huge = Message(2, 9, "", 1, "x");
    huge[4] = '\xff';
    huge[5] = '\xff';
    huge[6] = '\xff';
    huge[7] = '\x7f';
    const Row rows[] = {
        {"a message longer than any bus takes", huge},
        {"a line that never ends", std::string(20000, 'a')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TScript s;
        s.Toolkit(std::string(1, '\0') + "AUTH EXTERNAL 30\r\n");
        const bool inLines = row.fromBus[0] == 'a';
        if (!inLines) {
            s.Bus("OK 0123\r\n");
            s.Toolkit("BEGIN\r\n" + Message(1, 1, "Hello"));
        }
        s.TakeToToolkit();
        s.Bus(row.fromBus);
        EXPECT_EQ(s.TakeToToolkit(), row.fromBus);
        s.Toolkit(Message(1, 2, "ListNames"));
        s.link.SetStuck(true);
        EXPECT_EQ(s.TakeToToolkit(), "");
        s.Bus("more");
        EXPECT_EQ(s.TakeToToolkit(), "more");
    }
}

// A session bus daemon, as the desktop runs it (stopped by the test).
using Daemon = vyn::test::SessionBusDaemon;

// A client of the test's own on the relay's socket, speaking as the bus library does.
class Client {
public:
    explicit Client(const std::string& address)
    {
        const std::string path = address.substr(address.find('=') + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        std::memcpy(un.sun_path, path.data(), std::min(path.size(), sizeof un.sun_path - 1));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&un), sizeof un) == 0;
    }
    ~Client() { ::close(fd_); }
    bool Send(const std::string& bytes) const
    {
        return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The reply (or error) to the serial, reading for at most ms; what came before it is passed over.
    std::optional<BusMessage> ReplyTo(std::uint32_t serial, int ms)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            for (BusMessage& m : Messages(in_)) seen_.push_back(m);
            for (auto m = seen_.begin(); m != seen_.end(); ++m)
                if ((m->type == 2 || m->type == 3) && m->replySerial == serial) {
                    BusMessage found = *m;
                    seen_.erase(m);
                    return found;
                }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return std::nullopt;
            in_.append(buf, static_cast<std::size_t>(n));
        }
    }
    // The line that proves who the user is, the bus's greeting, and the name it gives.
    bool Open()
    {
        std::string hex;
        for (const char c : std::to_string(::getuid())) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[static_cast<unsigned char>(c) >> 4];
            hex += digits[static_cast<unsigned char>(c) & 15];
        }
        if (!Send(std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n")) return false;
        for (char c = 0; in_.find("\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1;) in_ += c;
        if (in_.rfind("OK ", 0) != 0) return false;
        in_.clear();
        return Send("BEGIN\r\n" + Message(1, 1, "Hello")) && ReplyTo(1, 10000).has_value();
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string in_;
    std::vector<BusMessage> seen_;
};

// Only a bus at one local socket is relayed: a list of addresses is tried in turn by the bus
// library, and a bus over the network is the bus library's to reach.
TEST(BusRelay, OnlyABusAtOneLocalSocketIsRelayed)
{
    char folder[] = "/tmp/vyn-relay-test.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    for (const char* address : {"unix:path=/tmp/a;unix:path=/tmp/b", "tcp:host=127.0.0.1,port=4711", "unix:tmpdir=/tmp",
                                "unix:path=/tmp/%zz", "autolaunch:"})
        EXPECT_FALSE(TBusRelay::Start(address, folder)) << address;
    for (const char* address : {"unix:path=/tmp/vyn-no-bus,guid=0123", "unix:abstract=/tmp/dbus-x"}) {
        std::unique_ptr<TBusRelay> relay = TBusRelay::Start(address, folder);
        ASSERT_TRUE(relay) << address;
        EXPECT_EQ(relay->Address(), std::string("unix:path=") + folder + "/bus");
    }
    std::filesystem::remove_all(folder);
}

TEST(BusRelay, AStoppedBusIsAnsweredForAndTakenBackWhenItAnswersAgain)
{
    const Daemon bus;
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is needed (scripts/install-deps.sh)";
    char folder[] = "/tmp/vyn-relay-test.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    {
        std::unique_ptr<TBusRelay> relay = TBusRelay::Start(bus.Address(), folder);
        ASSERT_TRUE(relay);
        Client client(relay->Address());
        ASSERT_TRUE(client.Open());
        ASSERT_TRUE(client.Send(Message(1, 2, "GetId")));
        std::optional<BusMessage> id = client.ReplyTo(2, 10000);
        ASSERT_TRUE(id);
        EXPECT_EQ(id->type, 2);

        // Stopped with a call waiting: held stuck, the call is answered within the relay's own
        // bound, and so is one made meanwhile.
        ASSERT_TRUE(vyn::test::HoldStill(bus.Pid()));
        ASSERT_TRUE(client.Send(Message(1, 3, "ListNames")));
        EXPECT_FALSE(client.ReplyTo(3, 300)) << "a stopped bus answered";
        relay->SetStuck(true);
        auto asked = Clock::now();
        std::optional<BusMessage> answer = client.ReplyTo(3, 5000);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, 3);
        ASSERT_TRUE(client.Send(Message(1, 4, "GetId")));
        answer = client.ReplyTo(4, 5000);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, 3);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        EXPECT_LT(took, 1000 * vyn::test::Patience());
        // A new connection meanwhile is refused at once, not left waiting on the bus.
        {
            Client newcomer(relay->Address());
            asked = Clock::now();
            EXPECT_FALSE(newcomer.Open());
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count(),
                      1000 * vyn::test::Patience());
        }

        // The bus is continued and answers again: its late answers are dropped, and the same
        // connection asks and is answered by the bus itself.
        ASSERT_EQ(::kill(bus.Pid(), SIGCONT), 0);
        relay->SetStuck(false);
        ASSERT_TRUE(client.Send(Message(1, 5, "GetId")));
        answer = client.ReplyTo(5, 10000);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->type, 2);
        EXPECT_EQ(answer->body, id->body);
        for (const std::uint32_t serial : {3u, 4u})
            EXPECT_FALSE(client.ReplyTo(serial, 200)) << "a late answer to call " << serial << " came through";
        Client newcomer(relay->Address());
        EXPECT_TRUE(newcomer.Open());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vyn::bus_relay_test
