#pragma once
// Another program holding a lock file, as one that shares the program's files does: the flock
// command (whose child keeps the lock with it) or a lockf of python's (an fcntl lock). It runs in
// a process group of its own and is ended with all it started, by Release or at the end of the
// test; Release returns once the lock is free again.
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vyn::test {

class LockHolder {
public:
    enum class Kind { Flock, Fcntl };

    // Waits up to readyMs for the other program to say it holds the lock.
    LockHolder(Kind kind, const std::string& lockPath, int readyMs = 20000) : lockPath_(lockPath)
    {
        namespace fs = std::filesystem;
        const std::string ready = lockPath + ".held";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            if (kind == Kind::Flock)
                ::execlp("flock", "flock", lockPath.c_str(), "sh", "-c", ("touch '" + ready + "'; exec sleep 600").c_str(),
                         static_cast<char*>(nullptr));
            else
                ::execlp("python3", "python3", "-c",
                         "import fcntl,sys,time\nf=open(sys.argv[1],'a+')\nfcntl.lockf(f,fcntl.LOCK_EX)\n"
                         "open(sys.argv[2],'w').close()\ntime.sleep(600)\n",
                         lockPath.c_str(), ready.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int waited = 0; waited < readyMs && !fs::exists(ready); waited += 5) ::usleep(5000);
        held_ = fs::exists(ready);
        fs::remove(ready);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_; }

    void Release()
    {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        // The flock command's child, which holds the lock with it, is not this process's to reap:
        // the lock is let go once the system has closed its files too, a moment later.
        for (int i = 0; i < 500 && !Free(); ++i) ::usleep(10000);
    }

private:
    // Whether this process could take the lock both ways at once (and lets it go again).
    bool Free() const
    {
        const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return true;
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_OFD_SETLK, &range) == 0;
        ::close(fd);
        return free;
    }

    std::string lockPath_;
    pid_t pid_ = -1;
    bool held_ = false;
};

}  // namespace vyn::test
