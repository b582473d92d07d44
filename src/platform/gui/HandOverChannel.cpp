#include "platform/gui/HandOverChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/OutsideRequest.h"

namespace vyn {

namespace {

void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const std::string& in, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

// Wire form: data word, size (0: no text; else text length + 1), the text and its zero.
std::string EncodeHandOver(const std::vector<THandOverRecord>& records)
{
    std::string out;
    for (const auto& r : records) {
        PutU32(out, r.data);
        PutU32(out, r.hasPayload ? static_cast<std::uint32_t>(r.payload.size() + 1) : 0);
        if (r.hasPayload) {
            out += r.payload;
            out += '\0';
        }
    }
    return out;
}

bool DecodeHandOver(std::string& buffer, std::vector<THandOverRecord>& records)
{
    std::size_t at = 0;
    while (buffer.size() - at >= 8) {
        const std::uint32_t data = GetU32(buffer, at);
        const std::uint32_t size = GetU32(buffer, at + 4);
        if (size > kHandOverMaxPayload + 1) return false;
        if (buffer.size() - at - 8 < size) break;
        THandOverRecord r;
        r.data = data;
        if (size > 0) {
            if (buffer[at + 8 + size - 1] != '\0') return false;
            r.hasPayload = true;
            r.payload = buffer.substr(at + 8, size - 1);
            // A text ends at its first zero, as the receiver reads it.
            r.payload.resize(std::strlen(r.payload.c_str()));
        }
        records.push_back(std::move(r));
        at += 8 + size;
    }
    buffer.erase(0, at);
    return true;
}

// Answers of the receiver: the number of records it holds, or that it takes none. The sender's
// confirmation is a record of its own that no sender of names ever sends.
constexpr std::uint32_t kAnswerRefused = 0xFFFFFFFFu;
constexpr std::uint32_t kConfirmWord = 0xFFFFFFFFu;

bool IsConfirm(const THandOverRecord& r) { return r.data == kConfirmWord && !r.hasPayload; }

namespace {

// Why the channel's name cannot be used.
enum class ChannelFault { None, Folder, Link, NotSocket, OtherUser, Listened, CannotOpen };

// What the channel's name shares with a lock's name (a folder, a link, a name that cannot be
// opened) is said in the lock's words.
std::string ChannelFaultText(ChannelFault fault, int error)
{
    switch (fault) {
    case ChannelFault::None: return {};
    case ChannelFault::Folder: return LockNameFaultText(LockNameFault::Folder, error);
    case ChannelFault::Link: return LockNameFaultText(LockNameFault::Link, error);
    case ChannelFault::NotSocket: return GetResStringStd(21145);
    case ChannelFault::OtherUser: return GetResStringStd(21146);
    case ChannelFault::Listened: return GetResStringStd(21147);
    case ChannelFault::CannotOpen: break;
    }
    return LockNameFaultText(LockNameFault::CannotOpen, error);
}

// The channel's folder, held open while the socket in it is reached, and the socket's address:
// its own path when that fits an address (107 bytes), else the path through the held folder,
// which always does, however deep the settings folder lies.
//
// Every step that reaches the folder (its opening, the look at the name, a connect, a bind, the
// removal of the socket) is taken within a look's bound (ChannelStep): a settings folder that
// stops answering after the start looked at it (a network home that hangs) holds a helper, never
// a start handing its names over, nor the running program at its start or its end.
class ChannelPlace {
public:
    explicit ChannelPlace(const std::string& name) : name_(name)
    {
        const std::size_t slash = name.find_last_of('/');
        leaf_ = slash == std::string::npos ? name : name.substr(slash + 1);
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
        struct Opened {
            int fd = -1;
            ~Opened()
            {
                if (fd >= 0) ::close(fd);
            }
        };
        auto opened = std::make_shared<Opened>();
        error_ = LookWithin(name, [folder, opened] {
            int fd;
            do {
                fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0) return errno;
            opened->fd = fd;
            return 0;
        });
        if (error_ == 0) std::swap(dir_, opened->fd);
        std::memset(&address_, 0, sizeof address_);
        address_.sun_family = AF_UNIX;
        const std::string path =
            name.size() < sizeof address_.sun_path ? name : "/proc/self/fd/" + std::to_string(dir_) + "/" + leaf_;
        if (path.size() < sizeof address_.sun_path) std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
    }
    ~ChannelPlace()
    {
        if (dir_ >= 0) ::close(dir_);
    }
    ChannelPlace(const ChannelPlace&) = delete;
    ChannelPlace& operator=(const ChannelPlace&) = delete;

    const std::string& Name() const { return name_; }
    int Dir() const { return dir_; }
    int Error() const { return error_; }
    const char* Leaf() const { return leaf_.c_str(); }
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t AddressSize() const { return sizeof address_; }

private:
    std::string name_;
    int dir_ = -1;
    int error_ = 0;
    std::string leaf_;
    sockaddr_un address_;
};

// What stands at the channel's name: nothing (present false), a socket of this user's, or
// something that is never used. Every use of the name asks here first. Reaches the folder: only
// ever on a channel step's helper.
ChannelFault ExamineChannelNow(const ChannelPlace& place, bool& present, int& error)
{
    present = false;
    error = 0;
    if (place.Dir() < 0) {
        error = place.Error();
        return ChannelFault::CannotOpen;
    }
    struct stat st {};
    const bool seen = ::fstatat(place.Dir(), place.Leaf(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const int why = errno;
    RequestAnswered();
    if (!seen) {
        if (why == ENOENT) return ChannelFault::None;
        error = why;
        return ChannelFault::CannotOpen;
    }
    present = true;
    if (S_ISDIR(st.st_mode)) return ChannelFault::Folder;
    if (S_ISLNK(st.st_mode)) return ChannelFault::Link;
    if (!S_ISSOCK(st.st_mode)) return ChannelFault::NotSocket;
    if (st.st_uid != ::geteuid()) return ChannelFault::OtherUser;
    return ChannelFault::None;
}

// Connects to the program listening on the channel without ever waiting on it: a connected
// socket when a program of this user's took the connection; -1 with the fault when the name
// cannot be used, or without one when nobody listens there (yet). busy: a listener whose queue
// is full. Reaches the folder: only ever on a channel step's helper.
int ConnectChannelNow(const ChannelPlace& place, ChannelFault& fault, int& error, bool* busy = nullptr)
{
    if (busy) *busy = false;
    bool present = false;
    fault = ExamineChannelNow(place, present, error);
    if (fault != ChannelFault::None || !present) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        fault = ChannelFault::CannotOpen;
        return -1;
    }
    const bool connected = ::connect(fd, place.Address(), place.AddressSize()) == 0;
    const int why = errno;
    RequestAnswered();
    if (!connected) {
        if (busy) *busy = why == EAGAIN;
        ::close(fd);
        return -1;
    }
    // The name was looked at before; whoever answers now is asked who they are, so that a
    // socket put in its place meanwhile gets no names.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        ::close(fd);
        fault = ChannelFault::OtherUser;
        return -1;
    }
    return fd;
}

using Place = std::shared_ptr<const ChannelPlace>;

// What a channel step found: a descriptor it made (closed here when the caller stopped waiting
// before taking it), the fault and its errno, and whether a program listens or its queue is full.
struct StepOutcome {
    int fd = -1;
    ChannelFault fault = ChannelFault::None;
    int error = 0;
    bool busy = false;
    ~StepOutcome()
    {
        if (fd >= 0) ::close(fd);
    }
};

// The one way the channel reaches its folder: step runs on a helper within a look's bound and
// owns the place and the outcome. A folder that does not answer in time ends the step with
// CannotOpen and ETIMEDOUT ("does not answer"), and is not asked again until that step has ended.
// Given up is set once the caller stopped waiting: a step then leaves out what would stand at the
// name after it (a socket bound for nobody).
using ChannelStepBody = std::function<void(const ChannelPlace&, StepOutcome&, const std::atomic<bool>& givenUp)>;
int ChannelStep(const Place& place, ChannelFault& fault, int& error, bool* busy, ChannelStepBody step)
{
    auto outcome = std::make_shared<StepOutcome>();
    const int waited = ChangeWithin(place->Name(), [place, outcome, step = std::move(step)](const std::atomic<bool>& givenUp) {
        step(*place, *outcome, givenUp);
        return 0;
    });
    if (busy) *busy = waited == 0 && outcome->busy;
    if (waited != 0) {
        fault = ChannelFault::CannotOpen;
        error = waited;
        return -1;
    }
    fault = outcome->fault;
    error = outcome->error;
    return std::exchange(outcome->fd, -1);
}

int ConnectChannel(const Place& place, ChannelFault& fault, int& error, bool* busy = nullptr)
{
    return ChannelStep(place, fault, error, busy, [](const ChannelPlace& at, StepOutcome& out, const std::atomic<bool>&) {
        out.fd = ConnectChannelNow(at, out.fault, out.error, &out.busy);
    });
}

// Takes the channel's name for a listening socket of this program's: a socket a running
// program listens on is left to it, one left by a program that ended is removed first.
int ListenChannel(const Place& place, ChannelFault& fault, int& error)
{
    return ChannelStep(place, fault, error, nullptr, [](const ChannelPlace& at, StepOutcome& out, const std::atomic<bool>& givenUp) {
        bool present = false;
        if ((out.fault = ExamineChannelNow(at, present, out.error)) != ChannelFault::None) return;
        if (present) {
            bool busy = false;
            if (const int other = ConnectChannelNow(at, out.fault, out.error, &busy); other >= 0 || busy) {
                if (other >= 0) ::close(other);
                out.fault = ChannelFault::Listened;
                return;
            }
            if (out.fault != ChannelFault::None) return;
            const bool removed = ::unlinkat(at.Dir(), at.Leaf(), 0) == 0 || errno == ENOENT;
            const int why = errno;
            RequestAnswered();
            if (!removed) {
                out.fault = ChannelFault::CannotOpen;
                out.error = why;
                return;
            }
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            out.fault = ChannelFault::CannotOpen;
            out.error = errno;
            return;
        }
        // The socket's mode becomes its name's: only this user can connect.
        ::fchmod(fd, 0600);
        if (givenUp || ::bind(fd, at.Address(), at.AddressSize()) != 0 || ::listen(fd, 50) != 0) {
            out.fault = ChannelFault::CannotOpen;
            out.error = givenUp ? ETIMEDOUT : errno;
            ::close(fd);
            return;
        }
        if (givenUp) {
            // Bound after the caller stopped waiting: nobody will listen on it.
            ::unlinkat(at.Dir(), at.Leaf(), 0);
            ::close(fd);
            return;
        }
        out.fd = fd;
    });
}

// Removes the channel's socket as its program stops listening.
void RemoveChannel(const Place& place)
{
    ChannelFault fault = ChannelFault::None;
    int error = 0;
    ChannelStep(place, fault, error, nullptr, [](const ChannelPlace& at, StepOutcome&, const std::atomic<bool>&) {
        if (at.Dir() >= 0) ::unlinkat(at.Dir(), at.Leaf(), 0);
    });
}

}  // namespace

class THandOverServerImpl : public QObject {
public:
    THandOverServerImpl(std::string name, std::function<void(const THandOverRecord&)> onRecord)
        : name_(std::move(name)), onRecord_(std::move(onRecord))
    {
    }
    ~THandOverServerImpl() override
    {
        Close();
        // The connections go with this object, after its own members: they must not report
        // their end to it.
        for (QLocalSocket* s : findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) s->disconnect(this);
    }

    bool Listen()
    {
        if (IsListening()) return true;
        fault_ = ChannelFault::None;
        error_ = 0;
        place_ = std::make_shared<const ChannelPlace>(name_);
        const int fd = ListenChannel(place_, fault_, error_);
        if (fd < 0) return false;
        listening_ = fd;
        notifier_ = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
        return true;
    }

    bool IsListening() const { return listening_ >= 0; }

    void Close()
    {
        if (listening_ < 0) return;
        notifier_.reset();
        ::close(std::exchange(listening_, -1));
        // The socket goes with its program, through the held folder; a folder that stopped
        // answering keeps it, and the next start takes it over as left behind.
        RemoveChannel(place_);
    }

    bool Refuse(ChannelFault fault, int error = -1)
    {
        fault_ = fault;
        if (error >= 0) error_ = error;
        return false;
    }

    bool InFlight() const
    {
        if (!confirmed_.empty()) return true;
        for (const auto& [socket, held] : held_)
            if (!held.empty()) return true;
        return false;
    }

    void SettleInFlight()
    {
        std::vector<QLocalSocket*> open;
        for (const auto& [socket, held] : held_) open.push_back(socket);
        for (QLocalSocket* s : open) {
            // What the sender wrote before this moment is read first: a confirmation among it
            // was the sender's last word, and it has ended as having handed its names over.
            s->waitForReadyRead(0);
            Take(s);
            Drop(s);
            s->abort();
        }
        Deliver();
    }

    Place place_;
    int listening_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool refuse_ = false;
    ChannelFault fault_ = ChannelFault::None;
    int error_ = 0;

private:
    void Accept()
    {
        for (;;) {
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            auto* s = new QLocalSocket(this);
            if (!s->setSocketDescriptor(fd)) {
                ::close(fd);
                delete s;
                continue;
            }
            held_[s];
            QObject::connect(s, &QLocalSocket::readyRead, this, [this, s] { Take(s); });
            QObject::connect(s, &QLocalSocket::disconnected, this, [this, s] {
                // Gone without confirming: the sender gave up, so nothing is done. What it
                // wrote last is read first.
                Take(s);
                Drop(s);
                s->deleteLater();
            });
        }
    }

    void Deliver()
    {
        while (!confirmed_.empty()) {
            const THandOverRecord r = std::move(confirmed_.front());
            confirmed_.pop_front();
            if (onRecord_) onRecord_(r);
        }
    }

    void Drop(QLocalSocket* s)
    {
        held_.erase(s);
        buffers_.erase(s);
    }

    void Take(QLocalSocket* s)
    {
        auto it = held_.find(s);
        if (it == held_.end()) return;
        std::string& buffer = buffers_[s];
        const QByteArray bytes = s->readAll();
        buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        std::vector<THandOverRecord> records;
        if (!DecodeHandOver(buffer, records)) {
            Drop(s);
            s->abort();
            return;
        }
        bool more = false;
        for (THandOverRecord& r : records) {
            if (!IsConfirm(r)) {
                it->second.push_back(std::move(r));
                more = true;
                continue;
            }
            // Handled once the keys typed before have acted: the names may open a window.
            for (THandOverRecord& c : it->second) confirmed_.push_back(std::move(c));
            it->second.clear();
            AfterInputSoFar([self = QPointer<THandOverServerImpl>(this)] {
                if (self) self->Deliver();
            });
        }
        if (!more) return;
        // The sender learns how many records this side holds, or that it takes none; it
        // confirms only the first.
        std::string answer;
        if (refuse_) {
            it->second.clear();
            PutU32(answer, kAnswerRefused);
        } else {
            PutU32(answer, static_cast<std::uint32_t>(it->second.size()));
        }
        s->write(answer.data(), static_cast<qint64>(answer.size()));
        s->flush();
    }

    std::string name_;
    std::function<void(const THandOverRecord&)> onRecord_;
    // Per connection: the records held until the sender confirms, and the bytes not yet read
    // as a whole record.
    std::map<QLocalSocket*, std::vector<THandOverRecord>> held_;
    std::map<QLocalSocket*, std::string> buffers_;
    // Records confirmed by their senders, in the order confirmed, not yet handled.
    std::deque<THandOverRecord> confirmed_;
};

THandOverServer::THandOverServer(std::string name, std::function<void(const THandOverRecord&)> onRecord)
    : impl_(std::make_unique<THandOverServerImpl>(std::move(name), std::move(onRecord)))
{
}

THandOverServer::~THandOverServer() = default;

bool THandOverServer::Listen() { return impl_->Listen(); }
std::string THandOverServer::FaultText() const { return ChannelFaultText(impl_->fault_, impl_->error_); }
bool THandOverServer::IsListening() const { return impl_->IsListening(); }
void THandOverServer::Close() { impl_->Close(); }
void THandOverServer::Refuse(bool refuse) { impl_->refuse_ = refuse; }
bool THandOverServer::InFlight() const { return impl_->InFlight(); }
void THandOverServer::SettleInFlight() { impl_->SettleInFlight(); }

bool SendHandOver(const std::string& name, const std::vector<THandOverRecord>& records, int timeoutMs, bool* refused,
                  std::string* fault)
{
    if (refused) *refused = false;
    if (fault) fault->clear();
    // A second start hands over before it builds any window; the socket needs an application.
    std::unique_ptr<QCoreApplication> core;
    static int argc = 1;
    static char arg0[] = "vyn";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) core = std::make_unique<QCoreApplication>(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const std::string bytes = EncodeHandOver(records);
    while (true) {
        const Place place = std::make_shared<const ChannelPlace>(name);
        ChannelFault why = ChannelFault::None;
        int error = 0;
        const int fd = ConnectChannel(place, why, error);
        if (why != ChannelFault::None) {
            // Nothing is waited on at a name that cannot be the running program's channel.
            if (fault) *fault = ChannelFaultText(why, error);
            return false;
        }
        QLocalSocket socket;
        if (fd >= 0 && !socket.setSocketDescriptor(fd)) ::close(fd);
        if (socket.state() == QLocalSocket::ConnectedState) {
            socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
            auto rest = [&clock, timeoutMs] { return std::max(1, timeoutMs - static_cast<int>(clock.elapsed())); };
            bool ok = bytes.empty() || socket.waitForBytesWritten(rest());
            // Written is not taken: the running program says how many records it holds.
            std::string answer;
            std::uint32_t taken = 0;
            while (ok && taken < records.size()) {
                if (clock.elapsed() >= timeoutMs || !socket.waitForReadyRead(rest())) {
                    ok = false;
                    break;
                }
                const QByteArray got = socket.readAll();
                answer.append(got.constData(), static_cast<std::size_t>(got.size()));
                while (ok && answer.size() >= 4) {
                    taken = GetU32(answer, 0);
                    answer.erase(0, 4);
                    if (taken == kAnswerRefused) {
                        if (refused) *refused = true;
                        ok = false;
                    }
                }
            }
            // This is where the hand-over is decided: the program acts on the names once it
            // reads the confirmation, and only then. Past the time-out none is sent, and the
            // records it holds are dropped when the connection ends.
            if (ok && clock.elapsed() < timeoutMs) {
                const std::string confirm = EncodeHandOver({{kConfirmWord, false, {}}});
                ok = socket.write(confirm.data(), static_cast<qint64>(confirm.size())) == static_cast<qint64>(confirm.size());
                socket.flush();
                ok = ok && (socket.bytesToWrite() == 0 || socket.waitForBytesWritten(rest()));
            } else {
                ok = false;
            }
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
            return ok;
        }
        if (clock.elapsed() >= timeoutMs) return false;
        QThread::msleep(50);  // the running instance is not listening yet
    }
}

bool HandOverAnswers(const std::string& name)
{
    const Place place = std::make_shared<const ChannelPlace>(name);
    ChannelFault fault = ChannelFault::None;
    int error = 0;
    bool busy = false;
    const int fd = ConnectChannel(place, fault, error, &busy);
    if (fd >= 0) ::close(fd);
    return fd >= 0 || busy;
}

std::string HandOverNameFor(const std::string& lockPath)
{
    const std::string lock = ".lock";
    const bool named = lockPath.size() >= lock.size() && lockPath.compare(lockPath.size() - lock.size(), lock.size(), lock) == 0;
    return (named ? lockPath.substr(0, lockPath.size() - lock.size()) : lockPath) + ".sock";
}

}  // namespace vyn
