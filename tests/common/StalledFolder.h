#pragma once
// A file system of the test's own over a folder that never answers, as a network home that hangs:
// the kernel's requests wait for a daemon that reads none. Unmounted and its connection closed at
// the end, which fails every request still waiting (the program's helpers end then). Only where
// the test may mount one (root and /dev/fuse); Why() says what stood in the way.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace vyn::test {

class StalledFolder {
public:
    explicit StalledFolder(const std::string& folder) : folder_(folder)
    {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            why_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
            return;
        }
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("stalled", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("no file system can be mounted here: ") + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StalledFolder()
    {
        if (fd_ < 0) return;
        ::umount2(folder_.c_str(), MNT_DETACH);
        ::close(fd_);
    }
    StalledFolder(const StalledFolder&) = delete;
    StalledFolder& operator=(const StalledFolder&) = delete;
    bool Stalls() const { return fd_ >= 0; }
    const std::string& Why() const { return why_; }

private:
    std::string folder_, why_;
    int fd_ = -1;
};

}  // namespace vyn::test
