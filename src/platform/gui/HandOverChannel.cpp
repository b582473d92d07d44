#include "platform/gui/HandOverChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <map>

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

class THandOverServerImpl : public QObject {
public:
    THandOverServerImpl(std::string name, std::function<void(const THandOverRecord&)> onRecord)
        : name_(std::move(name)), onRecord_(std::move(onRecord))
    {
        QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { Accept(); });
    }
    ~THandOverServerImpl() override
    {
        // The connections go with the server, after this object's own members: they must
        // not report their end to it.
        for (QLocalSocket* s : server_.findChildren<QLocalSocket*>()) s->disconnect(this);
    }

    bool Listen()
    {
        if (server_.isListening()) return true;
        QLocalServer::removeServer(QString::fromStdString(name_));
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        return server_.listen(QString::fromStdString(name_));
    }

    bool InFlight() const
    {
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
    }

    QLocalServer server_;
    bool refuse_ = false;

private:
    void Accept()
    {
        while (QLocalSocket* s = server_.nextPendingConnection()) {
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
            std::vector<THandOverRecord> confirmed;
            confirmed.swap(it->second);
            for (const THandOverRecord& c : confirmed)
                if (onRecord_) onRecord_(c);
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
};

THandOverServer::THandOverServer(std::string name, std::function<void(const THandOverRecord&)> onRecord)
    : impl_(std::make_unique<THandOverServerImpl>(std::move(name), std::move(onRecord)))
{
}

THandOverServer::~THandOverServer() = default;

bool THandOverServer::Listen() { return impl_->Listen(); }
bool THandOverServer::IsListening() const { return impl_->server_.isListening(); }
void THandOverServer::Close() { impl_->server_.close(); }
void THandOverServer::Refuse(bool refuse) { impl_->refuse_ = refuse; }
bool THandOverServer::InFlight() const { return impl_->InFlight(); }
void THandOverServer::SettleInFlight() { impl_->SettleInFlight(); }

bool SendHandOver(const std::string& name, const std::vector<THandOverRecord>& records, int timeoutMs, bool* refused)
{
    if (refused) *refused = false;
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
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(name));
        const int left = std::max(1, timeoutMs - static_cast<int>(clock.elapsed()));
        if (socket.waitForConnected(left)) {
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

namespace {

// A folder that only this user can enter, so nobody else can put a socket of the expected name
// in place before the program listens.
bool PrivateFolder(const std::string& dir)
{
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string HandOverNameFor(const std::string& lockPath)
{
    // A hash of the lock path keeps configurations apart.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : lockPath) h = (h ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "/vyn-%016llx", static_cast<unsigned long long>(h));
    // The user's runtime folder; without one, a folder of the user's own in the temporary one.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && PrivateFolder(runtime))
        return runtime + std::string(name);
    const std::string own = "/tmp/vyn-" + std::to_string(::getuid());
    ::mkdir(own.c_str(), 0700);
    return PrivateFolder(own) ? own + name : std::string();
}

}  // namespace vyn
