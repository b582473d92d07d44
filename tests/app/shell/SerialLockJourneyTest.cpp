// Action > Measure... while another program's lock stands at the serial device's lock name. A
// running program's lock of four ASCII bytes ("NNN\n") keeps the port in use: the measure dialog
// says so and the lock is as it was. A lock left by a program that has ended which this
// program may not remove is told by its process and path in a message, once, without the
// attempts counting down, and is kept. Root may remove any file of a sticky folder, so the
// lock that may not be removed is made immutable here, which binds root too.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildWithId.h"
#include "MeasureFromTheMenu.h"
#include "ReaderEmulator.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "document/QDoc.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/SerialPort.h"
#include "platform/gui/TestHook.h"
#include "plate/Profile.h"
#include "readers/QCommSettings.h"
#include "readers/QFoto.h"
#include "readers/ReaderTiming.h"
#include "readers/TComm.h"

using namespace vyn;

namespace serial_lock_journey {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(none)";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets or clears the file's immutable flag; false where the file system or the user cannot.
bool SetImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

void UseType1Reader() { ProfileWriteString("application", "reader_type", "1"); }

struct FastReader {
    FastReader() { SetReaderTimeScale(2); }
    ~FastReader()
    {
        SetReaderTimeScale(100);
        gCommSettings = QCommSettings();
        gReaderType = gReaderSubType = 0;
    }
};

}  // namespace serial_lock_journey

namespace slj = serial_lock_journey;

TEST(SerialLockJourney, ARunningProgramsShortLockKeepsThePortAndAnEndedOnesLockThatCannotGoIsTold)
{
    TTestHook hook;
    slj::FastReader fast;
    emu::ReaderEmulator reader(emu::Script{});
    ASSERT_TRUE(reader.Ok());
    reader.Start();
    ShellFixture s(slj::UseType1Reader);
    const std::string locks = s.env.root + "/locks";
    ASSERT_EQ(::mkdir(locks.c_str(), 01777), 0);
    ProfileFile("VYN.INI").Write("ports", "COM1", reader.SlavePath());
    ProfileFile("VYN.INI").Write("ports", "lock_folder", locks);
    const std::string lock = SerialPort::LockFileOf(reader.SlavePath());
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    s.Main().MoveWindow(0, 0, 1100, 800);
    s.Main().ShowWindow(SW_SHOW);
    TTestHook::ProcessEvents();

    // Start in the measure dialog; what its line shows when it stays open.
    auto measure = [&] { return test::MeasureFromTheMenu(hook, s.Main(), false); };

    // A running program with an id of three digits, the test's own so that it runs as long as
    // the lock is looked at.
    {
        const test::ChildWithId running(100, 999);
        if (running.Pid() == 0) {
            std::printf("the running program's short lock is not tried: %s\n", running.Why().c_str());
        } else {
            char shortLock[16];
            std::snprintf(shortLock, sizeof shortLock, "%3d\n", static_cast<int>(running.Pid()));
            ASSERT_EQ(std::string(shortLock).size(), 4u);
            slj::Write(lock, shortLock);
            EXPECT_EQ(measure(), "Serial port in use.");
            EXPECT_EQ(slj::Bytes(lock), shortLock) << "the running program's lock is kept";
            EXPECT_TRUE(hook.Messages().empty());
            EXPECT_TRUE(reader.Commands().empty()) << "the port was not used";
            ::unlink(lock.c_str());
        }
    }

    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    char staleLock[24];
    std::snprintf(staleLock, sizeof staleLock, "%10d\n", static_cast<int>(ended));
    slj::Write(lock, staleLock);
    if (!slj::SetImmutable(lock, true)) {
        std::printf("the lock that may not be removed is not tried: this file system or user cannot make a file immutable\n");
        ::unlink(lock.c_str());
        return;
    }
    hook.AnswerMessageBox(IDOK);
    const std::string shown = measure();
    slj::SetImmutable(lock, false);
    ASSERT_EQ(hook.Messages().size(), 1u);
    EXPECT_EQ(hook.Messages()[0].text, "The serial port is not used: the lock left by the ended process " +
                                           std::to_string(ended) + " at " + lock + " cannot be removed (Operation not permitted).");
    EXPECT_EQ(shown, "The serial port's lock file cannot be used.");
    EXPECT_EQ(slj::Bytes(lock), staleLock) << "the lock is as it was";
    EXPECT_TRUE(reader.Commands().empty()) << "the port was not used";
    ::unlink(lock.c_str());
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
}
