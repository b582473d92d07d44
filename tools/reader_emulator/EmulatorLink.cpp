/*
 * Moves bytes over the emulator's line descriptor while watching the shared stop flag. Reads poll
 * in 20 ms steps, and writes wait in 5 ms steps while held, so a stop is seen quickly. Write
 * splices the configured line bytes into each reply and can pace it one byte at a time. HangUp
 * closes the descriptor, which ends reading and writing.
 */
#include "EmulatorLink.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace vyn::emu {

// Retries after a poll timeout, EINTR or EAGAIN. A wakeup without readable data, or a read of zero
// bytes, waits 5 ms and tries again. Only a poll error, a stop or a closed descriptor returns -1.
int EmulatorLink::ReadByte()
{
    while (!stop_ && fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r < 0 && errno != EINTR) return -1;
        if (r <= 0) continue;
        if (p.revents & POLLIN) {
            unsigned char b = 0;
            const ssize_t n = ::read(fd_, &b, 1);
            if (n == 1) return b;
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        }
        // Nobody on the other side right now (the driver closed its port): wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

void EmulatorLink::Write(const std::string& reply, bool plateData)
{
    if (cut_ || fd_ < 0) return;
    while (plateData && held_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string bytes;
    // A LineBytes entry goes just before the character at index at: with at = 2, "OK\r\n" becomes
    // "OK", the extra bytes, then "\r\n". Entries marked plateOnly are used only in plate data.
    for (std::size_t i = 0; i <= reply.size(); ++i) {
        for (const LineBytes& extra : lineBytes_)
            if (extra.at == i && i < reply.size() && (plateData || !extra.plateOnly)) bytes += extra.bytes;
        if (i < reply.size()) bytes += reply[i];
    }
    std::size_t done = 0;
    while (done < bytes.size() && !stop_) {
        if (byteDelayMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(byteDelayMs_));
        // With a byte delay each write sends one byte; otherwise it sends all that remains.
        const std::size_t chunk = byteDelayMs_ > 0 ? 1 : bytes.size() - done;
        const ssize_t n = ::write(fd_, bytes.data() + done, chunk);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void EmulatorLink::HangUp()
{
    if (fd_ >= 0) ::close(fd_);
    // After this, Gone() is true, and ReadByte and Write do nothing.
    fd_ = -1;
}

}  // namespace vyn::emu
