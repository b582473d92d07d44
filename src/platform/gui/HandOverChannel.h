#pragma once
// The channel between instances: a local socket on which a second start hands its file names
// to the running instance as a sequence of records (a 32-bit data word and an optional text),
// the way one window sends another a data copy. The receiver handles every record on the
// main thread, in order.
//
// A hand-over is a two-step commit, so that the second start and the running program never
// disagree about whether the names were taken: the receiver answers that it holds the records
// (or that it takes none), and acts on them only once the sender has confirmed. A sender that
// gave up before confirming (the program stalled past its time-out) has said on its terminal
// that the names were not taken; its records are dropped when its connection ends.
//
// The socket lies in the settings folder, where others may be able to write. Only a socket of
// this user's is ever used at its name, and only a program of this user's is talked to on it:
// anything else standing there is refused with its reason, never followed, removed or waited on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vyn {

struct THandOverRecord {
    std::uint32_t data = 0;
    bool hasPayload = false;
    std::string payload;  // the text without its terminating zero
    bool operator==(const THandOverRecord&) const = default;
};

class THandOverServerImpl;

class THandOverServer {
public:
    THandOverServer(std::string name, std::function<void(const THandOverRecord&)> onRecord);
    ~THandOverServer();
    THandOverServer(const THandOverServer&) = delete;
    THandOverServer& operator=(const THandOverServer&) = delete;

    // Starts taking connections (a stale socket of a dead instance is removed first). False
    // when something else stands at the name, or a program already listens there; FaultText
    // then says which.
    bool Listen();
    std::string FaultText() const;
    bool IsListening() const;
    void Close();
    // While set, every hand-over is answered that no name is taken (the program is ending).
    void Refuse(bool refuse);
    // Hand-overs whose records this side holds and whose sender has not confirmed yet, or
    // confirmed records not yet handled: they wait for the keys typed before them to act.
    bool InFlight() const;
    // Ends every hand-over that has not been confirmed: a confirmation already sent is still
    // acted on, at once, the others are dropped (their senders learn that nothing was taken).
    void SettleInFlight();

private:
    std::unique_ptr<THandOverServerImpl> impl_;
};

// Sends the records to the instance listening on the name, trying to connect until the
// time-out has passed (the running instance may still be setting up its main window), waits
// until the instance answers that it holds every record, and confirms. False when nobody took
// them all in time; refused (when given) tells that the instance answered it takes none; fault
// (when given) says why the name cannot be used, when that ended the hand-over at once.
bool SendHandOver(const std::string& name, const std::vector<THandOverRecord>& records, int timeoutMs,
                  bool* refused = nullptr, std::string* fault = nullptr);

// True when a program of this user's listens on the channel now. Never waits: it is asked
// before the instance lock is taken, since the lock's file may have been removed under a
// running program.
bool HandOverAnswers(const std::string& name);

// The socket path that belongs to a lock file: beside it in the same folder ("vyn.lock" has
// "vyn.sock"), so that every start on one settings folder meets the same channel whatever its
// session's variables say.
std::string HandOverNameFor(const std::string& lockPath);

// The wire form of records and its reading; a record whose text would exceed the limit ends
// the connection's reading (a sender talking nonsense gets nothing handled).
std::string EncodeHandOver(const std::vector<THandOverRecord>& records);
// Takes the complete records from the front of buffer and leaves an incomplete tail. False
// when the buffer holds something that is not a record.
bool DecodeHandOver(std::string& buffer, std::vector<THandOverRecord>& records);
inline constexpr std::size_t kHandOverMaxPayload = 64 * 1024;

}  // namespace vyn
