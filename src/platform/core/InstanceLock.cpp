#include "platform/core/InstanceLock.h"

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

#include "platform/core/ConfigDir.h"

namespace vyn {

TInstanceLock::TInstanceLock(const std::string& path) : path_(path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) MakeDirectories(path.substr(0, slash));
    const int fd = OpenLockName(path, true, fault_, error_);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        if (!heldElsewhere_) {
            fault_ = LockNameFault::CannotOpen;
            error_ = errno;
        }
        ::close(fd);
        return;
    }
    fd_ = fd;
}

TInstanceLock::~TInstanceLock()
{
    if (fd_ < 0) return;
    // Closing drops the lock; the file stays for the next start. On a folder that stopped
    // answering the close itself may wait (a network file system tells its server), and the
    // process's end drops the lock as well: it is not waited for past a look's bound.
    const int fd = fd_;
    fd_ = -1;
    LookWithin(path_, [fd] { return ::close(fd) == 0 ? 0 : errno; });
}

std::string DefaultInstanceLockPath() { return ConfigDir() + "/vyn.lock"; }

}  // namespace vyn
