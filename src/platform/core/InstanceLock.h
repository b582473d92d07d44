#pragma once
// The single-instance lock: an exclusive lock on a file that the kernel drops when the
// process ends, however it ends, so a crashed instance never blocks the next start.
#include <string>

#include "platform/core/AtomicFile.h"

namespace vyn {

class TInstanceLock {
public:
    // Tries once, without waiting; the folder is made when needed. Whatever stands at the name
    // and is not a plain file of its own (a folder, a link, a pipe, a file with further names)
    // is refused, never followed, opened or waited on.
    explicit TInstanceLock(const std::string& path);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // True when this process holds the lock (it is the first instance).
    bool Acquired() const { return fd_ >= 0; }
    // True when another process holds it.
    bool HeldElsewhere() const { return heldElsewhere_; }
    // Neither: why the name could not serve as the lock (None when it could).
    LockNameFault Fault() const { return fault_; }
    // The user's sentence for the fault; empty when there is none.
    std::string FaultText() const { return LockNameFaultText(fault_, error_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool heldElsewhere_ = false;
    LockNameFault fault_ = LockNameFault::None;
    int error_ = 0;
};

// The lock file of the user's instance: "<configuration folder>/vyn.lock".
std::string DefaultInstanceLockPath();

}  // namespace vyn
