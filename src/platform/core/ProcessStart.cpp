/*
 * Makes the standard descriptors and SIGPIPE safe before anything else opens, and lists the
 * signals taken as requests to end.
 */
#include "platform/core/ProcessStart.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vyn {

void StartProcess()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", O_RDWR);
        // open takes the lowest free number, which is usually fd itself, and that descriptor is
        // then simply kept.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    // The program starts no other programs, which would inherit this.
    std::signal(SIGPIPE, SIG_IGN);
}

std::span<const int> EndRequestSignals()
{
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    return kSignals;
}

}  // namespace vyn
