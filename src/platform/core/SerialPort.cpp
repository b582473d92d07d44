#include "platform/core/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/ProfileFile.h"

namespace vyn {

// Sets a rate that has no B constant (56000 of the readers' table); in SerialPortBaud.cpp
// because the kernel's termios2 header clashes with <termios.h>.
bool SetCustomBaud(int fd, int baud);

namespace {

speed_t SpeedConstant(int baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

// The far ends of pseudo-terminals (the devices a reader emulator offers) have majors 136-143.
bool IsPseudoTerminal(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// The lock file of a serial device as the programs of this platform name it: LCK.. and the
// device's name below /dev, a '/' in it written as '_' (pts/3 -> LCK..pts_3). A port given as
// a link (/dev/serial/by-id/..., a name of one's own) is locked under the device it leads to:
// other programs open the device by its own name and look for that lock. A link that leads
// nowhere keeps its own name; the device does not open then anyway.
std::string LockFilePath(const std::string& lockDir, const std::string& configuredPath)
{
    std::string devicePath = configuredPath;
    if (char* real = ::realpath(configuredPath.c_str(), nullptr)) {
        devicePath = real;
        std::free(real);
    }
    std::string name = devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : devicePath;
    if (devicePath.rfind("/dev/", 0) != 0) {
        const std::size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
    }
    for (char& c : name)
        if (c == '/') c = '_';
    return lockDir + "/LCK.." + name;
}

// The largest process id the system can give (its limit on 64-bit machines); a lock naming a
// larger one names no process.
constexpr long kPidLimit = 4194304;

bool IsLockBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLockLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsLockDigit(char c) { return c >= '0' && c <= '9'; }

// The process a lock file's bytes name; 0 when they name none. Other serial programs write the
// id in decimal: ten characters and a line end by the usual convention, but also without the
// padding or the line end, or with their name and user after it. Older ones wrote it as four
// binary bytes. A file that spells a number is read as that number whatever its length, "301\n"
// and "4261" included, and so is one whose digits end in a zero byte (a C string written with
// its whole buffer); only four bytes that are no such text are a binary id. Empty files, garbage,
// and numbers no process can have (0, negative, beyond the largest id) name none.
pid_t LockPid(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsLockBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t digits = i;
    long value = 0;
    for (; i < text.size() && IsLockDigit(text[i]); ++i)
        if (value <= kPidLimit) value = value * 10 + (text[i] - '0');
    // A C program may write its whole buffer: the string's end and what lies behind it follow the digits.
    bool spelled = i > digits && (i == text.size() || IsLockBlank(text[i]) || IsLockLineEnd(text[i]) || text[i] == '\0');
    if (spelled && text.size() == sizeof(std::int32_t)) {
        // Four bytes are text only when every one of them is: a binary id may begin with what
        // looks like digits and a line end.
        for (char c : text)
            if (!IsLockDigit(c) && !IsLockBlank(c) && !IsLockLineEnd(c) && c != '-' && c != '+') spelled = false;
    }
    if (spelled) return negative || value <= 0 || value > kPidLimit ? 0 : static_cast<pid_t>(value);
    if (text.size() != sizeof(std::int32_t)) return 0;
    std::int32_t binary = 0;
    std::memcpy(&binary, text.data(), sizeof binary);
    return binary > 0 && binary <= kPidLimit ? static_cast<pid_t>(binary) : 0;
}

// The file a lock was read from, to know it again before it is removed. It is kept open until
// then: a file let go of and removed by another program frees its number, and the file system
// may give that number at once to the next file made there, often the other program's fresh
// lock, which would then pass for the stale file read.
struct LockIdentity {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;
    LockIdentity() = default;
    LockIdentity(const LockIdentity&) = delete;
    LockIdentity& operator=(const LockIdentity&) = delete;
    ~LockIdentity() { Forget(); }
    void Forget()
    {
        if (fd >= 0) ::close(fd);
        known = false;
        dev = 0;
        ino = 0;
        fd = -1;
    }
    bool Is(const struct stat& st) const { return known && st.st_dev == dev && st.st_ino == ino; }
};

// The owner written in the lock file at path (LockPid); 0 when there is none to read. The
// name is never followed, opened as anything but a plain file of its own, or waited on; what
// else stands there is told in fault (a missing file is no fault). identity, when given, tells
// which file was read.
pid_t LockOwner(const std::string& path, LockNameFault& fault, int& error, LockIdentity* identity = nullptr)
{
    if (identity) identity->Forget();
    int fd = OpenLockName(path, false, fault, error);
    // Another program making its lock the same way links it into place and then removes its
    // temporary name: for that moment the lock has two names.
    if (fd < 0 && fault == LockNameFault::MoreNames) {
        ::usleep(20000);
        fd = OpenLockName(path, false, fault, error);
    }
    if (fd < 0) {
        if (fault == LockNameFault::CannotOpen && (error == ENOENT || error == ENOTDIR)) fault = LockNameFault::None;
        return 0;
    }
    char buf[128];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) {
        // A program that makes its lock in place writes its id a moment after the file
        // appears: an empty lock is read once more before it counts as naming nobody.
        ::usleep(50000);
        n = ::pread(fd, buf, sizeof buf, 0);
    }
    struct stat st {};
    if (identity && ::fstat(fd, &st) == 0) {
        identity->known = true;
        identity->dev = st.st_dev;
        identity->ino = st.st_ino;
        identity->fd = fd;
    } else {
        ::close(fd);
    }
    return n > 0 ? LockPid(std::string_view(buf, static_cast<std::size_t>(n))) : 0;
}

bool OwnerAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Temporary names tried before the lock folder counts as unusable: names there that are not
// ours (planted or left behind) are stepped over, never written through.
constexpr int kTempNameAttempts = 8;

// How long a program waits for its turn at a stale lock another program of ours is removing:
// that takes a few moments; one that holds it longer is stuck in the middle of taking the port.
constexpr int kStaleTurnMs = 2000;

// Takes fd's exclusive lock, waiting at most kStaleTurnMs for another program holding it.
bool TakeStaleTurn(int fd)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kStaleTurnMs)) return false;
        ::usleep(5000);
    }
}

// Removes the stale lock at path if it is still the very file that was read. Another program
// may have judged the same lock, removed it and made its own meanwhile: removing by name would
// take that one. Programs of ours that read the same stale file take turns on it (an exclusive
// lock on the file itself), and each looks at the name again in its turn, so the one that comes
// second finds the other's fresh lock and leaves it. For programs that do not take turns the
// file is moved aside under a name of our own in one step and only then looked at: the file
// read is removed, anything else is put back. 0 when the lock was removed; ENOENT when it had
// gone or changed (to be looked at afresh); EWOULDBLOCK when another program kept its turn past
// the bound; else why it may not be removed.
int RemoveStaleLock(const std::string& lockDir, const std::string& path, const LockIdentity& read)
{
    if (!read.known) return ENOENT;
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !read.Is(named)) return ENOENT;
    if (!TakeStaleTurn(read.fd)) return EWOULDBLOCK;
    const std::string base = lockDir + "/LSTALE." + std::to_string(::getpid());
    for (int i = 0; i < kTempNameAttempts; ++i) {
        const std::string aside = i == 0 ? base : base + "." + std::to_string(i);
        // A lock that is no longer the file read was taken meanwhile: it is not moved at all.
        // Moved aside and put back, it would be missing for a moment, and its owner, or a third
        // program looking then, would find no lock where one is held.
        struct stat now {};
        if (::lstat(path.c_str(), &now) != 0) return errno;
        if (!read.Is(now)) return ENOENT;
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;  // somebody's name: try another
            if (errno != EINVAL && errno != ENOSYS) return errno;
            // A file system that cannot move without replacing: only the name can go.
            return ::unlink(path.c_str()) == 0 ? 0 : errno;
        }
        // A program that takes a stale lock by writing into it keeps the file: what it names
        // now counts, too.
        LockNameFault fault = LockNameFault::None;
        int error = 0;
        LockIdentity moved;
        const pid_t owner = LockOwner(aside, fault, error, &moved);
        const bool same = fault == LockNameFault::None && moved.known && moved.dev == read.dev &&
                          moved.ino == read.ino && !OwnerAlive(owner);
        if (!same) ::link(aside.c_str(), path.c_str());  // another program's lock goes back
        ::unlink(aside.c_str());
        return same ? 0 : ENOENT;
    }
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

enum class LockFileResult { Taken, TakenFromDead, TakenFromGarbage, Busy, Unavailable, Refused, StaleKept };

// Makes the whole lock text under a fresh temporary name in the lock folder: created here and
// now, never an existing file and never through a link, so nothing outside the folder is
// written. The name made, or empty when none could be made.
std::string WriteTempLock(const std::string& lockDir)
{
    const std::string base = lockDir + "/LTMP." + std::to_string(::getpid());
    char text[16];
    const int len = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    for (int i = 0; i < kTempNameAttempts; ++i) {
        const std::string tmp = i == 0 ? base : base + "." + std::to_string(i);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST || errno == ELOOP) continue;  // somebody's name: try another
            return {};
        }
        const bool written = ::write(fd, text, static_cast<std::size_t>(len)) == len;
        ::close(fd);
        if (written) return tmp;
        ::unlink(tmp.c_str());
        return {};
    }
    return {};
}

// Takes the device's lock file for this process. The file is made whole under another name
// and linked into place, so that nobody ever reads half a pid; a lock whose owner is gone, or
// that names nobody, is removed and taken. Unavailable: no lock could be made here (the folder
// cannot be written, or all temporary names are taken), and nobody else holds the lock.
// StaleKept: the lock is stale but may not be removed (error says why); previousOwner is the
// process it names.
LockFileResult TakeLockFile(const std::string& lockDir, const std::string& path, pid_t& previousOwner,
                            LockNameFault& fault, int& error)
{
    previousOwner = 0;
    bool removed = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string tmp = WriteTempLock(lockDir);
        if (tmp.empty()) {
            const pid_t owner = LockOwner(path, fault, error);
            if (fault != LockNameFault::None) return LockFileResult::Refused;
            return OwnerAlive(owner) ? LockFileResult::Busy : LockFileResult::Unavailable;
        }
        const int linked = ::link(tmp.c_str(), path.c_str());
        const int linkErr = errno;
        ::unlink(tmp.c_str());
        if (linked == 0) {
            if (!removed) return LockFileResult::Taken;
            return previousOwner > 0 ? LockFileResult::TakenFromDead : LockFileResult::TakenFromGarbage;
        }
        if (linkErr != EEXIST) return LockFileResult::Unavailable;
        // Whatever else stands at the lock's name was put there by somebody: it is neither
        // taken over nor removed, and the port is not used.
        LockIdentity read;
        const pid_t owner = LockOwner(path, fault, error, &read);
        if (fault != LockNameFault::None) return LockFileResult::Refused;
        if (OwnerAlive(owner)) return LockFileResult::Busy;
        // Stale: its owner has died, or it names nobody. Only the name goes; a file it may be
        // a link to stays as it is. A lock that went or changed meanwhile is looked at afresh.
        const int removeErr = RemoveStaleLock(lockDir, path, read);
        if (removeErr == ENOENT) continue;
        // Another program is in the middle of taking the port.
        if (removeErr == EWOULDBLOCK) return LockFileResult::Busy;
        if (removeErr != 0) {
            previousOwner = owner;
            error = removeErr;
            return LockFileResult::StaleKept;
        }
        previousOwner = owner;
        removed = true;
    }
    return LockFileResult::Busy;
}

long ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

int PollFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r;
        return p.revents;
    }
}

}  // namespace

SerialPort::OpenResult SerialPort::Open(const std::string& devicePath, const SerialParams& params,
                                        int& errorCode)
{
    Close();
    errorCode = 0;
    // A device that is not there is not found, whoever holds its lock name (a program still
    // running that had the reader before it was unplugged, another start trying the same
    // name): the user plugs the reader in, rather than looking for a program that uses it.
    if (struct stat st {}; ::stat(devicePath.c_str(), &st) != 0 && errno == ENOENT) {
        errorCode = ENOENT;
        return OpenResult::NotFound;
    }
    // Other serial programs keep off a device whose lock file names a live process, even
    // when they would be allowed to open it.
    const std::string lockDir = LockDirectory();
    const std::string lockPath = LockFilePath(lockDir, devicePath);
    lockState_ = LockState::Held;
    pid_t previousOwner = 0;
    lockFault_ = LockNameFault::None;
    lockFaultError_ = 0;
    const LockFileResult lock = TakeLockFile(lockDir, lockPath, previousOwner, lockFault_, lockFaultError_);
    lockPrevOwner_ = static_cast<int>(previousOwner);
    switch (lock) {
    case LockFileResult::Busy: errorCode = EBUSY; return OpenResult::InUse;
    case LockFileResult::Refused: errorCode = EINVAL; return OpenResult::LockRefused;
    case LockFileResult::StaleKept: errorCode = lockFaultError_; return OpenResult::StaleLockKept;
    case LockFileResult::Taken: lockPath_ = lockPath; break;
    case LockFileResult::TakenFromDead:
    case LockFileResult::TakenFromGarbage:
        lockPath_ = lockPath;
        lockState_ = LockState::TakenOver;
        break;
    case LockFileResult::Unavailable: lockState_ = LockState::NotTaken; break;
    }
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        errorCode = errno;
        ReleaseLockFile();
        if (errorCode == ENOENT || errorCode == ENXIO || errorCode == ENODEV) return OpenResult::NotFound;
        if (errorCode == EBUSY) return OpenResult::InUse;
        return OpenResult::SystemError;
    }
    // Two programs on one reader would mix their commands: take the device for ourselves.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        errorCode = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        ReleaseLockFile();
        return errorCode == EBUSY ? OpenResult::InUse : OpenResult::SystemError;
    }
    fd_ = fd;
    if (!Apply(params, errorCode)) {
        Close();
        return OpenResult::SystemError;
    }
    SetDtrRts(true);
    TakeLineErrors();  // what happened before the port was ours is not our line error
    Purge();
    return OpenResult::Ok;
}

bool SerialPort::Apply(const SerialParams& params, int& errorCode)
{
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        errorCode = errno;
        return false;
    }
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | IGNPAR | PARMRK);
    if (params.parity != 0) t.c_iflag |= INPCK;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CLOCAL | CREAD | (params.dataBits == 7 ? CS7 : CS8);
    if (params.parity == 2) t.c_cflag |= PARENB;
    if (params.parity == 1) t.c_cflag |= PARENB | PARODD;
    if (params.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    const speed_t speed = SpeedConstant(params.baud);
    if (speed != B0) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    }
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
        errorCode = errno;
        // A pseudo-terminal carries whole bytes and has no parity; it refuses to be asked for
        // less once it knows its own line. Such a line gets what it can carry; a real port
        // gets exactly what was asked or fails.
        if (errorCode != EINVAL || !IsPseudoTerminal(fd_)) return false;
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD);
        t.c_cflag |= CS8;
        t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
            errorCode = errno;
            return false;
        }
        errorCode = 0;
    }
    if (speed == B0 && !SetCustomBaud(fd_, params.baud)) {
        errorCode = errno ? errno : EINVAL;
        return false;
    }
    return true;
}

void SerialPort::Close()
{
    if (fd_ >= 0) {
        SetDtrRts(false);
        // Exclusive mode belongs to the tty, not to our descriptor: give it back.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    ReleaseLockFile();
}

void SerialPort::ReleaseLockFile()
{
    if (lockPath_.empty()) return;
    // Only a lock that is still ours goes.
    LockNameFault fault = LockNameFault::None;
    int error = 0;
    if (LockOwner(lockPath_, fault, error) == ::getpid()) ::unlink(lockPath_.c_str());
    lockPath_.clear();
}

std::string SerialPort::LockDirectory()
{
    std::string dir;
    if (ProfileFile("VYN.INI").Read("ports", "lock_folder", dir) && !dir.empty()) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir;
    }
    return kDefaultLockDirectory;
}

std::string SerialPort::LockFileOf(const std::string& devicePath) { return LockFilePath(LockDirectory(), devicePath); }

int SerialPort::LockFileOwner(std::string_view bytes) { return static_cast<int>(LockPid(bytes)); }

void SerialPort::SetDtrRts(bool on)
{
    if (fd_ < 0) return;
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);  // pseudo-terminals have no modem lines
}

bool SerialPort::Read(void* buffer, std::size_t count, std::size_t& got, unsigned timeoutMs, int& errorCode)
{
    got = 0;
    errorCode = 0;
    if (fd_ < 0 || count == 0) return true;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        ssize_t n = ::read(fd_, buffer, count);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            // A tty in raw mode with VMIN 0 reads 0 when nothing is queued.
        } else if (errno != EAGAIN && errno != EINTR) {
            errorCode = errno;
            return false;
        }
        const long left = static_cast<long>(timeoutMs) - ElapsedMs(start);
        if (left <= 0) return true;
        int r = PollFor(fd_, POLLIN, static_cast<int>(left));
        if (r < 0) {
            errorCode = errno;
            return false;
        }
        if (r == 0) return true;
        if ((r & (POLLERR | POLLNVAL)) != 0 || ((r & POLLHUP) != 0 && (r & POLLIN) == 0)) {
            errorCode = EIO;
            return false;
        }
    }
}

bool SerialPort::Write(const void* bytes, std::size_t count, unsigned timeoutMs, int& errorCode)
{
    errorCode = 0;
    if (fd_ < 0) return true;
    const char* p = static_cast<const char*>(bytes);
    const auto start = std::chrono::steady_clock::now();
    while (count > 0) {
        ssize_t n = ::write(fd_, p, count);
        if (n > 0) {
            p += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            errorCode = errno;
            return false;
        }
        if (ElapsedMs(start) >= static_cast<long>(timeoutMs)) return true;
        int r = PollFor(fd_, POLLOUT, 10);
        if (r < 0) {
            errorCode = errno;
            return false;
        }
        if ((r & (POLLERR | POLLNVAL | POLLHUP)) != 0) {
            errorCode = EIO;
            return false;
        }
    }
    return true;
}

void SerialPort::Purge()
{
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

unsigned SerialPort::TakeLineErrors()
{
    if (fd_ < 0) return 0;
    serial_icounter_struct c{};
    if (::ioctl(fd_, TIOCGICOUNT, &c) != 0) return 0;
    unsigned bits = 0;
    auto fresh = [](int now, std::uint32_t& last) {
        bool changed = static_cast<std::uint32_t>(now) != last;
        last = static_cast<std::uint32_t>(now);
        return changed;
    };
    if (fresh(c.buf_overrun, lastBufOverrun_)) bits |= kSerialRxOver;
    if (fresh(c.overrun, lastOverrun_)) bits |= kSerialOverrun;
    if (fresh(c.parity, lastParity_)) bits |= kSerialParity;
    if (fresh(c.frame, lastFrame_)) bits |= kSerialFrame;
    if (fresh(c.brk, lastBrk_)) bits |= kSerialBreak;
    return bits;
}

std::string SerialPort::DevicePath(int portIndex)
{
    const std::string name = "COM" + std::to_string(portIndex + 1);
    std::string path;
    if (ProfileFile("VYN.INI").Read("ports", name, path) && !path.empty()) return path;
    return "/dev/ttyS" + std::to_string(portIndex);
}

std::string SerialPort::SystemErrorText(int errorCode)
{
    char buf[256];
    buf[0] = '\0';
    // The GNU strerror_r may return a static text instead of filling buf.
    const char* text = ::strerror_r(errorCode, buf, sizeof buf);
    return text ? text : buf;
}

}  // namespace vyn
