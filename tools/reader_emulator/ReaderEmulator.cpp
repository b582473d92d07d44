/*
 * Opens a given serial device or a new pseudo-terminal pair, sets the line raw, and hands the
 * descriptor to an EmulatorLink that a family's reader loop drives on a worker thread. Start
 * launches Run, which picks RunSlt, RunMul or RunOstrel by the script's family; Stop raises the
 * shared stop_ flag and joins. The worker writes the command log and filter list while callers
 * read them, so every access goes through one mutex.
 */
#include "ReaderEmulator.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "EmulatorLink.h"

namespace vyn::emu {

namespace {
// If the current settings cannot be read the line is left as it is; otherwise it loses echo, line
// editing and character translation, and CLOCAL with CREAD keeps the receiver on whatever the
// modem lines do.
void MakeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(fd, TCSANOW, &t);
}
}  // namespace

ReaderEmulator::ReaderEmulator(Script script, const std::string& devicePath)
    : script_(std::move(script)), filters_(script_.filters)
{
    if (!devicePath.empty()) {
        fd_ = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) MakeRaw(fd_);
        slavePath_ = devicePath;
    } else {
        fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        // The three calls must succeed in this order before the slave name is usable; if any fails
        // the master is closed and fd_ left at -1, so Ok() reports false.
        if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0 && ::ptsname_r(fd_, name, sizeof name) == 0) {
            slavePath_ = name;
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
            // Holding the far end open keeps the master readable while the driver's port is
            // closed, and sets the line raw before the driver ever sees it.
            slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (slaveFd_ >= 0) MakeRaw(slaveFd_);
        } else if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // The link is built even when no line opened, so the destructor's HangUp always has an object
    // to call.
    link_ = std::make_unique<EmulatorLink>(fd_, stop_);
    link_->SetByteDelay(script_.byteDelayMs);
    link_->SetLineBytes(script_.lineBytes);
}

std::vector<LineBytes> FlowControlBytes()
{
    const std::string xon(1, '\x11'), xoff(1, '\x13');
    return {{0, xon}, {1, xoff + xon}, {15, xoff}, {40, xon}};
}

std::vector<LineBytes> NoiseBytes() { return {{15, "#", true}, {40, "\xFE", true}}; }

ReaderEmulator::~ReaderEmulator()
{
    // Joining first means the reader loop has ended before the link hangs up.
    Stop();
    link_->HangUp();
    if (slaveFd_ >= 0) ::close(slaveFd_);
}

void ReaderEmulator::Start()
{
    if (fd_ < 0 || thread_.joinable()) return;
    // Clearing stop_ lets a Start after a Stop run the reader again.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void ReaderEmulator::Stop()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void ReaderEmulator::Run()
{
    switch (script_.family) {
    case Family::Slt: RunSlt(*this, *link_); break;
    case Family::Mul: RunMul(*this, *link_); break;
    case Family::Ostrel: RunOstrel(*this, *link_); break;
    }
}

void ReaderEmulator::HoldPlate() { link_->Hold(true); }

void ReaderEmulator::ReleasePlate() { link_->Hold(false); }

void ReaderEmulator::Log(const std::string& command)
{
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(command);
}

std::vector<std::string> ReaderEmulator::Commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

bool ReaderEmulator::Received(const std::string& command) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(commands_.begin(), commands_.end(), command) != commands_.end();
}

std::vector<int> ReaderEmulator::Filters() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return filters_;
}

void ReaderEmulator::SetFilters(const std::vector<int>& filters)
{
    std::lock_guard<std::mutex> lock(mutex_);
    filters_ = filters;
}

}  // namespace vyn::emu
