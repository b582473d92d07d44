// A serial device's lock file as other programs write it: the id of their process in ASCII of
// any length (ten characters and a line end, fewer, without the line end, after blanks, with
// their name after it), in four binary bytes, or something that names no process. A lock whose
// owner runs keeps the port "in use" and stays as it is; one whose owner has ended, or that
// names none, is taken over when this user may remove it, and is otherwise kept and told by
// its process and path. The lock folder is sticky and open to all, as the system's is; the rows
// where the lock may not be removed run as another user. Two programs taking a stale lock at
// once never both hold the port, and the lock names the one that does.
#include "ReaderBench.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../common/AsOtherUser.h"
#include "platform/core/SerialPort.h"

// The program moves a stale lock aside with renameat2 before it removes it. A child of the test
// that sets gMoveAsideHold is held twice at its first such move: right before it (after it has
// judged the lock stale) and right after it, each time saying so on `tell` and going on when a
// byte comes on `go`.
namespace {
struct MoveAsideHold {
    int tell = -1, go = -1;
} gMoveAsideHold;

void HoldForTheTest(char said)
{
    char c;
    if (::write(gMoveAsideHold.tell, &said, 1) != 1) ::_exit(4);
    pollfd p{gMoveAsideHold.go, POLLIN, 0};
    if (::poll(&p, 1, 30000) != 1 || ::read(gMoveAsideHold.go, &c, 1) != 1) ::_exit(4);
}

// A child of the test that sets gLetGoHold is held once, right after it has closed a file it
// had open at a lock's name, saying 'c' on `tell` and going on when a byte comes on `go`.
MoveAsideHold gLetGoHold;

// A child of the test that sets gMovedAside writes on it, one line each, what every lock it moves
// aside names as it moves it.
int gMovedAside = -1;

void RecordMovedAside(const char* from)
{
    const int fd = ::open(from, O_RDONLY | O_CLOEXEC);
    char buf[128];
    const ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf) : 0;
    if (fd >= 0) ::syscall(SYS_close, fd);  // past the close below, which would hold
    std::string line(buf, static_cast<std::size_t>(n > 0 ? n : 0));
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    line += '\n';
    if (::write(gMovedAside, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(4);
}
}  // namespace

extern "C" int close(int fd)
{
    using Real = int (*)(int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "close"));
    if (gLetGoHold.tell < 0) return real(fd);
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    const int result = real(fd);
    const int error = errno;
    if (n > 0) {
        target[n] = '\0';
        if (std::strstr(target, "/LCK..") != nullptr && std::strstr(target, " (deleted)") == nullptr) {
            const MoveAsideHold hold = gLetGoHold;
            gLetGoHold = {};
            char c;
            pollfd p{hold.go, POLLIN, 0};
            if (::write(hold.tell, "c", 1) != 1 || ::poll(&p, 1, 30000) != 1 || ::read(hold.go, &c, 1) != 1) ::_exit(4);
        }
    }
    errno = error;
    return result;
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
    if (gMovedAside >= 0 && std::strstr(to, "/LSTALE.") != nullptr) RecordMovedAside(from);
    const bool held = gMoveAsideHold.tell >= 0 && std::strstr(to, "/LSTALE.") != nullptr;
    if (!held) return real(fromDir, from, toDir, to, flags);
    HoldForTheTest('r');
    const int result = real(fromDir, from, toDir, to, flags);
    const int error = errno;
    HoldForTheTest('m');
    gMoveAsideHold = {};
    errno = error;
    return result;
}

namespace vyn::test {
namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(none)";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Printed(const char* format, long pid)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, pid);
    return buf;
}

std::string Binary(std::int32_t pid)
{
    std::string s(sizeof pid, '\0');
    std::memcpy(s.data(), &pid, sizeof pid);
    return s;
}

// A process of the test's own that runs until it is told to end.
struct LiveProcess {
    pid_t pid = ::fork();
    LiveProcess()
    {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~LiveProcess()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// A stale lock for the tests of two programs at once: it names an id beyond the largest any
// process can have. An ended process's id would do only until the system gives it to another
// program, which a busy machine may do within the test.
const std::string kNamesNobody = "   4194305\n";

pid_t EndedPid()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A child of this process whose id lies in [low, high], forked again and again until one has
// it: it runs (paused until its namespace ends) when keep, else it has ended. 0 when the ids
// handed out went past the range. Only where this process alone takes ids (a process-id
// namespace of its own) do they come one after another, so that the range is met.
pid_t ChildWithIdIn(pid_t low, pid_t high, bool keep)
{
    for (;;) {
        const pid_t child = ::fork();
        if (child < 0) return 0;
        if (child == 0) {
            const pid_t me = ::getpid();
            if (keep && me >= low && me <= high)
                for (;;) ::pause();
            ::_exit(0);
        }
        if (child >= low && child <= high) {
            if (!keep) ::waitpid(child, nullptr, 0);
            return child;
        }
        ::waitpid(child, nullptr, 0);
        if (child > high) return 0;
    }
}

void WriteAll(int fd, const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) at += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Runs work in a process-id namespace of the test's own, where the ids are the test's alone:
// no other program's process can start under an id the test counts as ended, nor end under
// one it counts as running. The namespace's first process (id 1) runs as long as the work,
// which runs in its child; everything in the namespace ends with it. What work returned, or
// false with the reason when this process may not make a namespace.
bool InOwnPidNamespace(const std::function<std::string()>& work, std::string& result, std::string& why)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        why = std::strerror(errno);
        return false;
    }
    const pid_t keeper = ::fork();
    if (keeper == 0) {
        ::close(channel[0]);
        // A user who is no root may make one inside a user namespace of its own.
        if (::unshare(CLONE_NEWPID) != 0 && (::geteuid() == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0)) {
            WriteAll(channel[1], std::string("E") + std::strerror(errno));
            ::_exit(0);
        }
        const pid_t first = ::fork();
        if (first == 0) {
            const pid_t worker = ::fork();
            if (worker == 0) {
                WriteAll(channel[1], "R" + work());
                ::_exit(0);
            }
            ::close(channel[1]);
            // The first process takes up every orphan of the namespace, until the work ends.
            for (pid_t p; (p = ::wait(nullptr)) != worker;)
                if (p < 0 && errno != EINTR) break;
            ::_exit(0);
        }
        ::close(channel[1]);
        ::waitpid(first, nullptr, 0);
        ::_exit(0);
    }
    ::close(channel[1]);
    const std::string text = keeper > 0 ? ReadAll(channel[0]) : std::string();
    ::close(channel[0]);
    if (keeper > 0) ::waitpid(keeper, nullptr, 0);
    if (text.empty() || text[0] != 'R') {
        why = text.empty() ? "the namespace's work ended without an answer" : text.substr(1);
        return false;
    }
    result = text.substr(1);
    return true;
}

// What the port answered, as the user hears it.
struct Answer {
    int open = -1;
    std::string error, refusal, note, held;  // held: the lock's bytes while the port was open

    std::string Text() const { return std::to_string(open) + "\n" + error + "\n" + refusal + "\n" + note + "\n" + held; }
    static Answer FromText(const std::string& t)
    {
        Answer a;
        std::size_t at = 0;
        auto next = [&] {
            const std::size_t nl = t.find('\n', at);
            std::string part = t.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            at = nl == std::string::npos ? t.size() : nl + 1;
            return part;
        };
        a.open = std::atoi(next().c_str());
        a.error = next();
        a.refusal = next();
        a.note = next();
        a.held = t.substr(at);
        return a;
    }
};

Answer OpenAndClose(const std::string& lock)
{
    Answer a;
    a.open = gComm.Open();
    if (a.open != 0) {
        a.error = gComm.LastErrorText();
        a.refusal = gComm.LockRefusalText();
    } else {
        a.note = gComm.LockText();
        a.held = Bytes(lock);
    }
    gComm.Close();
    return a;
}

class LockFileForms : public ReaderBench {
protected:
    // A port of the reader emulator whose locks go to a sticky folder open to all, as the
    // system's is; its lock file's name is kept in lock.
    std::string PortWithSharedLockFolder()
    {
        const std::string locks = dir.Path() + "/locks";
        EXPECT_EQ(::mkdir(locks.c_str(), 01777), 0);
        ProfileFile("VYN.INI").Write("ports", "lock_folder", locks);
        emu = std::make_unique<emu::ReaderEmulator>(emu::Script{});
        EXPECT_TRUE(emu->Ok());
        const std::string device = emu->SlavePath();
        lock = SerialPort::LockFileOf(device);
        return device;
    }
    std::string lock;
};

// A program (a child of the test) opens the port and says how it went, on told: H when it holds
// the port and the lock names it, X when it holds it under another's lock, U when it was told
// the port is in use. It holds the port until done closes.
[[noreturn]] void OpenAndSay(const std::string& device, const std::string& lock, int told, int done)
{
    SerialPort port;
    SerialParams params;
    int error = 0;
    const SerialPort::OpenResult r = port.Open(device, params, error);
    char o = r == SerialPort::OpenResult::InUse ? 'U' : '?';
    if (r == SerialPort::OpenResult::Ok) o = Bytes(lock) == Printed("%10ld\n", ::getpid()) ? 'H' : 'X';
    char c;
    if (::write(told, &o, 1) != 1 || ::read(done, &c, 1) != 0) ::_exit(3);
    ::_exit(0);
}

TEST_F(LockFileForms, EveryFormByOwnerAndWhetherItMayBeRemoved)
{
    const std::string locks = dir.Path() + "/locks";
    ASSERT_EQ(::mkdir(locks.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(locks.c_str(), 01777), 0);
    ProfileFile("VYN.INI").Write("ports", "lock_folder", locks);
    emu = std::make_unique<emu::ReaderEmulator>(emu::Script{});
    ASSERT_TRUE(emu->Ok());
    ProfileFile("VYN.INI").Write("ports", "COM3", emu->SlavePath());
    gCommSettings.portIndex = 2;
    // The other user reads the settings that name the lock folder.
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod((dir.Path() + "/VYN.INI").c_str(), 0644);
    const std::string lock = SerialPort::LockFileOf(emu->SlavePath());
    ASSERT_EQ(lock.rfind(locks + "/LCK..", 0), 0u) << lock;

    enum Owner { Runs, Ended, Nobody };
    struct Row {
        std::string name;
        std::string bytes;
        Owner owner;
        pid_t pid;  // the process named
    };
    // The processes the rows name, all the test's own: one that runs and one that has ended, and
    // for the four-byte ASCII forms a running one and an ended one with three and with four
    // digits (0: that row is left out).
    struct Named {
        pid_t live, ended, live3, ended3, live4, ended4;
    };
    const auto makeRows = [](const Named& p) {
        std::vector<Row> rows;
        auto forms = [&](Owner owner, pid_t pid, pid_t short3, pid_t short4) {
            const char* who = owner == Runs ? "running" : "ended";
            rows.push_back({std::string("ten characters and a line end, ") + who, Printed("%10ld\n", pid), owner, pid});
            rows.push_back({std::string("digits and a line end, ") + who, Printed("%ld\n", pid), owner, pid});
            rows.push_back({std::string("digits alone, ") + who, Printed("%ld", pid), owner, pid});
            rows.push_back({std::string("blanks before, no line end, ") + who, Printed("   %ld", pid), owner, pid});
            rows.push_back({std::string("the program's name and user after it, ") + who, Printed("%ld reader-tool lab\n", pid), owner, pid});
            rows.push_back({std::string("four binary bytes, ") + who, Binary(static_cast<std::int32_t>(pid)), owner, pid});
            // A C program that writes its whole buffer: the digits, then the string's end and the rest.
            rows.push_back({std::string("digits and the zero bytes of a buffer, ") + who,
                            Printed("%ld", pid) + std::string(16 - Printed("%ld", pid).size(), '\0'), owner, pid});
            rows.push_back({std::string("digits, a line end and the string's end, ") + who,
                            Printed("%10ld\n", pid) + std::string(1, '\0'), owner, pid});
            if (short3 != 0)
                rows.push_back({std::string("four ASCII bytes: three digits and a line end, ") + who, Printed("%3ld\n", short3), owner, short3});
            if (short4 != 0)
                rows.push_back({std::string("four ASCII bytes: four characters, ") + who, Printed("%4ld", short4), owner, short4});
        };
        forms(Runs, p.live, p.live3, p.live4);
        forms(Ended, p.ended, p.ended3, p.ended4);
        rows.push_back({"process 1, which always runs", Printed("%10ld\n", 1), Runs, 1});
        for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
                 {"empty", ""},
                 {"garbage", "no process here\n"},
                 {"four bytes of garbage", "abcd"},
                 {"process 0", Printed("%10ld\n", 0)},
                 {"a negative id", Printed("%10ld\n", -5)},
                 {"a negative id in four bytes", "  -5"},
                 {"a huge number", "99999999999\n"},
                 {"beyond the largest id", Printed("%10ld\n", 4194305)},
                 {"binary 0", Binary(0)},
                 {"binary negative", Binary(-1)},
             })
            rows.push_back({name, bytes, Nobody, 0});
        return rows;
    };

    const bool canBecomeOther = CanBecomeOtherUser();
    if (!canBecomeOther) std::printf("rows of a lock that may not be removed skipped: this user cannot become another one\n");
    // Each row, removable or not, as the port answered it, in one text: the row's fields, what
    // the port said, the lock afterwards and the lock this process would write.
    const auto runRows = [&](const std::vector<Row>& rows) {
        std::string record;
        const auto put = [&record](const std::string& field) {
            record += std::to_string(field.size()) + ":" + field;
        };
        const std::string ours = Printed("%10ld\n", ::getpid());
        for (const Row& row : rows) {
            for (const bool removable : {true, false}) {
                if (!removable && !canBecomeOther) continue;
                {
                    std::ofstream out(lock, std::ios::binary | std::ios::trunc);
                    out << row.bytes;
                }
                ::chmod(lock.c_str(), 0644);
                Answer a;
                int status = 0;
                if (removable) {
                    a = OpenAndClose(lock);
                } else {
                    int channel[2];
                    if (::pipe(channel) != 0) return record;
                    status = AsOtherUser([&] {
                        const std::string text = OpenAndClose(lock).Text();
                        return ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
                    });
                    ::close(channel[1]);
                    a = Answer::FromText(ReadAll(channel[0]));
                    ::close(channel[0]);
                }
                for (const std::string& field : {row.name, row.bytes, std::to_string(row.owner), std::to_string(row.pid),
                                                 std::string(removable ? "1" : "0"), std::to_string(status), a.Text(),
                                                 Bytes(lock), ours})
                    put(field);
                ::unlink(lock.c_str());
            }
        }
        return record;
    };

    // Short ids are had only where the test hands out the ids itself: in a process-id namespace
    // of its own they come from 1 upwards, so the three- and four-digit ones are forked for.
    std::string record, why;
    const bool ownIds = InOwnPidNamespace(
        [&] {
            Named p{};
            p.ended3 = ChildWithIdIn(100, 999, false);
            p.live3 = ChildWithIdIn(100, 999, true);
            p.ended4 = ChildWithIdIn(1000, 9999, false);
            p.live4 = ChildWithIdIn(1000, 9999, true);
            p.live = ChildWithIdIn(1, 4194304, true);
            p.ended = ChildWithIdIn(1, 4194304, false);
            return runRows(makeRows(p));
        },
        record, why);
    if (!ownIds) {
        std::printf("rows of ids with three and four digits skipped: no process-id namespace of the test's own (%s)\n",
                    why.c_str());
        LiveProcess live;
        ASSERT_GT(live.pid, 0);
        record = runRows(makeRows({live.pid, EndedPid(), 0, 0, 0, 0}));
    }

    std::size_t at = 0;
    const auto next = [&]() -> std::string {
        const std::size_t colon = record.find(':', at);
        if (colon == std::string::npos) return {};
        const std::size_t n = std::stoul(record.substr(at, colon - at));
        std::string field = record.substr(colon + 1, n);
        at = colon + 1 + n;
        return field;
    };
    int checked = 0;
    while (at < record.size()) {
        const std::string name = next(), bytes = next();
        const auto owner = static_cast<Owner>(std::stoi(next()));
        const std::string pid = next();
        const bool removable = next() == "1";
        const int status = std::stoi(next());
        const Answer a = Answer::FromText(next());
        const std::string after = next(), ours = next();
        SCOPED_TRACE(name + (removable ? ", removable" : ", not removable"));
        ++checked;
        ASSERT_EQ(status, 0) << "-1: it hung";
        if (owner == Runs) {
            EXPECT_EQ(a.open, 1);
            EXPECT_EQ(a.error, "Serial port in use.");
            EXPECT_EQ(a.refusal, "");
            EXPECT_EQ(after, bytes) << "a running program's lock is kept";
        } else if (removable) {
            EXPECT_EQ(a.open, 0) << a.error;
            EXPECT_EQ(a.note, owner == Ended ? "The serial port's lock of the ended process " + pid + " was taken over."
                                             : "The serial port's lock file " + lock + " named no running program and was taken over.");
            EXPECT_EQ(a.held, ours) << "the lock names this program while it holds the port";
            EXPECT_EQ(after, "(none)") << "and goes with the port";
        } else {
            EXPECT_EQ(a.open, 1);
            EXPECT_EQ(a.error, "The serial port's lock file cannot be used.");
            EXPECT_EQ(a.refusal,
                      owner == Ended
                          ? "The serial port is not used: the lock left by the ended process " + pid + " at " + lock +
                                " cannot be removed (Operation not permitted)."
                          : "The serial port is not used: its lock file " + lock +
                                " names no running program and cannot be removed (Operation not permitted).");
            EXPECT_EQ(after, bytes) << "the lock is as it was";
        }
    }
    const int rows = static_cast<int>(makeRows({2, 3, ownIds ? 4 : 0, ownIds ? 5 : 0, ownIds ? 6 : 0, ownIds ? 7 : 0}).size());
    EXPECT_EQ(checked, rows * (canBecomeOther ? 2 : 1)) << "every row was tried";
}

// Two programs find the same stale lock at the same moment: one holds the port with a lock
// that names it, the other is told the port is in use, round after round.
TEST_F(LockFileForms, TwoProgramsTakingOneStaleLockAtOnce)
{
    const std::string device = PortWithSharedLockFolder();
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            std::ofstream out(lock, std::ios::trunc);
            out << kNamesNobody;
        }
        int go[2], told[2], done[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(told), 0);
        ASSERT_EQ(::pipe(done), 0);
        pid_t children[2];
        for (pid_t& child : children) {
            child = ::fork();
            if (child == 0) {
                char c;
                ::close(go[1]);
                ::close(done[1]);
                if (::read(go[0], &c, 1) != 0) ::_exit(3);  // both start when the pipe closes
                // The port is held until the other has had its answer.
                OpenAndSay(device, lock, told[1], done[0]);
            }
        }
        ::close(go[0]);
        ::close(done[0]);
        ::close(told[1]);
        ::close(go[1]);
        std::string outcomes;
        char c;
        while (outcomes.size() < 2 && ::read(told[0], &c, 1) == 1) outcomes += c;
        ::close(done[1]);
        ::close(told[0]);
        for (pid_t child : children) ::waitpid(child, nullptr, 0);
        std::sort(outcomes.begin(), outcomes.end());
        EXPECT_EQ(outcomes, "HU") << "H: holds the port and the lock names it; U: in use; X: holds it under another's lock";
        ::unlink(lock.c_str());
    }
}


// The byte a child says on fd, waited for at most ms; 0 when none came.
char Said(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, ms) != 1 || ::read(fd, &c, 1) != 1) return 0;
    return c;
}

// One program has judged a stale lock and is about to move it aside when the other program
// takes the same stale lock. Whichever holds the port, the lock names it the whole time: the
// first never moves the other's fresh lock away from its name.
TEST_F(LockFileForms, OneTakesTheStaleLockWhileTheOtherIsAboutToMoveItAside)
{
    const std::string device = PortWithSharedLockFolder();
    {
        std::ofstream out(lock, std::ios::trunc);
        out << kNamesNobody;
    }
    int held[2], go[2], done[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    const auto program = [&](bool holdsAtTheMove, int told) {
        const pid_t child = ::fork();
        if (child != 0) return child;
        ::close(done[1]);
        if (holdsAtTheMove) gMoveAsideHold = {held[1], go[0]};
        OpenAndSay(device, lock, told, done[0]);
    };
    int toldA[2], toldB[2];
    ASSERT_EQ(::pipe(toldA), 0);
    ASSERT_EQ(::pipe(toldB), 0);
    const pid_t a = program(true, toldA[1]);
    ASSERT_EQ(Said(held[0], 30000), 'r') << "the first program did not come to move the stale lock aside";
    const pid_t b = program(false, toldB[1]);
    const char second = Said(toldB[0], 30000);
    std::string lockWhileMoved = "(not looked at)";
    if (::write(go[1], "g", 1) == 1 && Said(held[0], 30000) == 'm') lockWhileMoved = Bytes(lock);
    if (second == 'H') {
        EXPECT_EQ(lockWhileMoved, Printed("%10ld\n", b)) << "the second program's lock was moved away while it held the port";
    }
    EXPECT_EQ(::write(go[1], "g", 1), 1);
    const char first = Said(toldA[0], 30000);
    ::close(done[1]);
    for (const pid_t child : {a, b}) ::waitpid(child, nullptr, 0);
    for (int fd : {held[0], held[1], go[0], go[1], done[0], toldA[0], toldA[1], toldB[0], toldB[1]}) ::close(fd);
    std::string outcomes{first, second};
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, "HU") << "first " << first << ", second " << second
                              << " (H: holds the port and the lock names it; U: in use; X: holds it under another's lock)";
}


// One program has read the stale lock and let go of the file, and before it comes to remove it
// the other takes the port: the stale file goes and the other's lock is made in its place, where
// the file system may give it the number of the file just removed. The first must know the
// other's lock from the stale file it read: it leaves it where it is and is told the port is in
// use, and nothing but the stale lock is ever moved aside.
TEST_F(LockFileForms, ALockMadeWhereTheStaleOneWasIsNotTakenForIt)
{
    const std::string device = PortWithSharedLockFolder();
    {
        std::ofstream out(lock, std::ios::trunc);
        out << kNamesNobody;
    }
    int held[2], go[2], done[2], moved[2], toldA[2], toldB[2];
    for (int* p : {held, go, done, moved, toldA, toldB}) ASSERT_EQ(::pipe(p), 0);
    const auto program = [&](bool letsGo, int told) {
        const pid_t child = ::fork();
        if (child != 0) return child;
        ::close(done[1]);
        gMovedAside = moved[1];
        if (letsGo) gLetGoHold = {held[1], go[0]};
        OpenAndSay(device, lock, told, done[0]);
    };
    const pid_t first = program(true, toldB[1]);
    // The first program is held once it has let go of the lock it read, if it ever does before
    // it has its answer.
    pollfd wait[2] = {{held[0], POLLIN, 0}, {toldB[0], POLLIN, 0}};
    ASSERT_GT(::poll(wait, 2, 30000), 0) << "the first program never came";
    const bool letGo = wait[0].revents != 0;
    char byFirst = 0, bySecond = 0;
    if (!letGo) byFirst = Said(toldB[0], 0);
    const pid_t second = program(false, toldA[1]);
    bySecond = Said(toldA[0], 30000);
    if (letGo) {
        char c;
        ASSERT_EQ(::read(held[0], &c, 1), 1);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        byFirst = Said(toldB[0], 30000);
    }
    ::close(done[1]);
    for (const pid_t child : {first, second}) ::waitpid(child, nullptr, 0);
    ::close(moved[1]);
    const std::string movedAside = ReadAll(moved[0]);
    for (int* p : {held, go, moved, toldA, toldB}) ::close(p[0]), ::close(p[1]);
    ::close(done[0]);
    std::string outcomes{byFirst, bySecond};
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, "HU") << "first " << byFirst << ", second " << bySecond << (letGo ? " (the first let go)" : "")
                              << " (H: holds the port and the lock names it; U: in use; X: holds it under another's lock)";
    EXPECT_EQ(movedAside, "   4194305\n") << "only the stale lock is moved aside, once";
}

}  // namespace
}  // namespace vyn::test
