// Whatever somebody placed at the name of one of the program's locks (the instance lock in the
// settings folder, a serial device's lock file in the lock folder), the program does not hang on
// it, follows no link, writes nothing outside the lock's folder and leaves the name as it
// found it: the user is told what stands there, the instance lock lets no program run (so no
// second one beside a first), and the serial port is not used. The measurement goes end to end
// over the reader emulator's pseudo-terminal. The file the user cannot open is tried as a user
// who is not root, in a child process, since root opens every file.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>

#include "../../common/AsOtherUser.h"
#include "Patience.h"
#include "ReaderEmulator.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "app/StartupChecks.h"
#include "document/QDoc.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/SerialPort.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/HandOverChannel.h"
#include "app/FileHandOver.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/UserInput.h"
#include "plate/Profile.h"
#include "reader_dialogs/QMeaDlg.h"
#include "readers/QCommSettings.h"
#include "readers/TComm.h"

namespace lock_names_test {

using namespace vyn;

namespace lock_names {

// A folder of the test's own that a user who is not root may enter, holding the lock folder
// (which anyone may write, as /var/lock) and a folder elsewhere with one kept file.
struct Folders {
    std::string root, locks, elsewhere, kept, missing;
    Folders()
    {
        char tmpl[] = "/tmp/vyn-locknames-XXXXXX";
        root = ::mkdtemp(tmpl);
        locks = root + "/locks";
        elsewhere = root + "/elsewhere";
        std::filesystem::create_directories(locks);
        std::filesystem::create_directories(elsewhere);
        ::chmod(root.c_str(), 0755);
        ::chmod(locks.c_str(), 01777);
        kept = elsewhere + "/kept";
        missing = elsewhere + "/missing";
        std::ofstream(kept) << "kept\n";
    }
    ~Folders() { std::filesystem::remove_all(root); }
    // Nothing outside the lock folder was created or written.
    void ExpectElsewhereUntouched() const
    {
        std::ifstream in(kept);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing)));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1);
    }
};

// A kind of file at a lock's name: how it is placed, and the sentence that names it.
struct PlacedKind {
    const char* name;
    void (*place)(const Folders& f, const std::string& at);
    std::string reason;
    bool asOtherUser = false;  // the row is about a user who cannot open the file
};

std::vector<PlacedKind> Kinds()
{
    return {
        {"a folder", [](const Folders&, const std::string& at) { ::mkdir(at.c_str(), 0755); }, GetResStringStd(21140)},
        {"a FIFO", [](const Folders&, const std::string& at) { ::mkfifo(at.c_str(), 0666); }, GetResStringStd(21142)},
        {"a symbolic link to a file elsewhere",
         [](const Folders& f, const std::string& at) { ASSERT_EQ(::symlink(f.kept.c_str(), at.c_str()), 0); },
         GetResStringStd(21141)},
        {"a dangling symbolic link",
         [](const Folders& f, const std::string& at) { ASSERT_EQ(::symlink(f.missing.c_str(), at.c_str()), 0); },
         GetResStringStd(21141)},
        {"a hard link to a file elsewhere",
         [](const Folders& f, const std::string& at) { ASSERT_EQ(::link(f.kept.c_str(), at.c_str()), 0); },
         GetResStringStd(21143)},
        {"a file the user cannot open",
         [](const Folders&, const std::string& at) {
             std::ofstream(at) << "         1\n";
             ::chmod(at.c_str(), 0);
         },
         FormatWithArg(GetResString(21144), std::strerror(EACCES)), true},
    };
}

// What stands at the name: its type bits as lstat gives them, and for a link its target.
std::string Standing(const std::string& at)
{
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return "nothing";
    std::string out = std::to_string(st.st_mode & S_IFMT) + "/" + std::to_string(st.st_nlink);
    if (S_ISLNK(st.st_mode)) out += " -> " + std::filesystem::read_symlink(at).string();
    return out;
}

// Once the time, stretched by the machine's patience, is up, opens the FIFO for writing again and
// again until the step is over, which frees every reader stuck opening it; fired tells that it
// had to. A step starts a main window, which a busy machine makes slow, and slowness alone must
// not read as a name opened.
class Watchdog {
public:
    Watchdog(std::string at, int ms)
        : thread_([this, at = std::move(at), ms] {
              const auto end =
                  std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(ms * vyn::test::Patience()));
              while (!done_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
              while (!done_) {
                  fired_ = true;
                  const int fd = ::open(at.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) ::close(fd);
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~Watchdog()
    {
        done_ = true;
        thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    std::atomic<bool> done_{false}, fired_{false};
    std::thread thread_;
};

using vyn::test::AsOtherUser;

// The reader family whose measurement the serial rows start.
void UseType1Reader() { ProfileWriteString("application", "reader_type", "1"); }

}  // namespace lock_names

namespace ln = lock_names;

TEST(LockNames, WhatStandsAtALocksNameIsToldNeverWaitedOnAndLeftAsItIs)
{
    const bool root = ::geteuid() == 0;
    // The instance lock: the first start is told and runs no program, and neither does a
    // second one.
    for (const ln::PlacedKind& kind : ln::Kinds()) {
        SCOPED_TRACE(std::string("instance lock, ") + kind.name);
        ln::Folders f;
        const std::string at = f.locks + "/vyn.lock";
        kind.place(f, at);
        const std::string before = ln::Standing(at);
        if (kind.asOtherUser) {
            if (!root) {
                std::printf("row skipped: this user cannot become another one; the file is opened by its owner\n");
                continue;
            }
            const int status = ln::AsOtherUser([&] {
                TInstanceLock first(at), second(at);
                const std::string told = InstanceLockProblem(first, true);
                return !first.Acquired() && !second.Acquired() && told.find(kind.reason) != std::string::npos &&
                       !InstanceLockProblem(second, true).empty();
            });
            EXPECT_EQ(status, 0) << "-1: it hung; 1: not refused with the reason";
        } else {
            ln::Watchdog watchdog(at, 3000);
            TInstanceLock first(at), second(at);
            const std::string told = InstanceLockProblem(first, true);
            EXPECT_FALSE(watchdog.Fired()) << "it waited on the name";
            EXPECT_FALSE(first.Acquired() || first.HeldElsewhere());
            EXPECT_NE(told.find(at), std::string::npos) << told;
            EXPECT_NE(told.find(kind.reason), std::string::npos) << told;
            EXPECT_FALSE(InstanceLockProblem(second, true).empty()) << "no second program either";
        }
        EXPECT_EQ(ln::Standing(at), before);
        f.ExpectElsewhereUntouched();
    }

    // The serial lock: Measure over the reader emulator shows why the port is not used.
    TTestHook hook;
    emu::Script script;
    emu::ReaderEmulator reader(script);
    ASSERT_TRUE(reader.Ok());
    reader.Start();
    ln::Folders f;
    ShellFixture s(ln::UseType1Reader);
    ProfileFile("VYN.INI").Write("ports", "COM1", reader.SlavePath());
    ProfileFile("VYN.INI").Write("ports", "lock_folder", f.locks);
    const std::string at = SerialPort::LockFileOf(reader.SlavePath());
    ASSERT_EQ(at.rfind(f.locks + "/", 0), 0u) << at;
    ASSERT_NE(s.app->OpenPlate(s.env.data + "/Demo.plt"), nullptr);
    s.Main().MoveWindow(0, 0, 1100, 800);
    s.Main().ShowWindow(SW_SHOW);
    TTestHook::ProcessEvents();
    const std::string refused = FormatWithArg(GetResString(6006), at.c_str());
    for (const ln::PlacedKind& kind : ln::Kinds()) {
        SCOPED_TRACE(std::string("serial lock, ") + kind.name);
        kind.place(f, at);
        const std::string before = ln::Standing(at);
        if (kind.asOtherUser) {
            if (!root) {
                std::printf("row skipped: this user cannot become another one; the file is opened by its owner\n");
                std::filesystem::remove_all(at);
                continue;
            }
            // The settings name the lock folder; the other user reads them.
            for (const std::string& p : {s.env.root, s.env.config}) ::chmod(p.c_str(), 0755);
            ::chmod((s.env.config + "/VYN.INI").c_str(), 0644);
            const int status = ln::AsOtherUser([&] {
                SerialPort port;
                int error = 0;
                SerialParams params;
                return port.Open(reader.SlavePath(), params, error) == SerialPort::OpenResult::LockRefused &&
                       port.LockFaultText() == kind.reason;
            });
            EXPECT_EQ(status, 0) << "-1: it hung; 1: not refused with the reason";
        } else {
            ln::Watchdog watchdog(at, 3000);
            std::string shown;
            hook.AnswerMessageBox(IDOK);
            hook.AnswerDialog(1, IDCANCEL, [&](TDialog& d) {
                TypeIntoField(*d.GetDlgItem(102), "405");
                ClickDlgItem(d, IDOK);
                shown = dynamic_cast<QMeaDlg&>(d).MessageText();
            });
            hook.AnswerDialog(4, 0, [](TDialog& d) { EXPECT_TRUE(WaitUntil([&] { return d.HasEnded(); }, 8000)); });
            ASSERT_TRUE(ClickMenuItem(s.Main(), "Action", "Measure..."));
            TTestHook::ProcessEvents();
            EXPECT_FALSE(watchdog.Fired()) << "it waited on the name";
            ASSERT_FALSE(hook.Messages().empty());
            EXPECT_EQ(hook.Messages().back().text, refused + " " + kind.reason);
            EXPECT_EQ(shown, GetResStringStd(6019)) << "and the measure window says why it did not measure";
            EXPECT_TRUE(reader.Commands().empty()) << "the port was not used";
            EXPECT_FALSE(gCurrentDoc->IsDirty()) << "the plate was not measured";
        }
        EXPECT_EQ(ln::Standing(at), before);
        f.ExpectElsewhereUntouched();
        std::filesystem::remove_all(at);
    }
    EXPECT_EQ(hook.UnansweredDialogs(), 0);
}

namespace lock_names {

// A thing at the hand-over channel's name: how it is placed (the process it starts, if any, ends
// with the row), the sentence that names it, and whether only root can place it.
struct ChannelKind {
    const char* name;
    std::function<pid_t(const Folders& f, const std::string& at, const std::string& live)> place;
    std::string reason;
    bool needsRoot = false;
};

// A process that listens on a socket at the name, as the user "nobody"; becomeFirst: it binds
// the socket before it changes user, so the name is this user's and only the listener is not.
// Returns once it listens.
pid_t ListenAsNobody(const std::string& at, bool becomeFirst)
{
    const passwd* nobody = ::getpwnam("nobody");
    int ready[2];
    if (!nobody || ::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, at.c_str(), at.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        auto become = [&] { return ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0; };
        if ((!becomeFirst && !become()) || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            (becomeFirst && !become()) || ::listen(fd, 5) != 0 || ::write(ready[1], "r", 1) != 1)
            ::_exit(3);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    const bool listening = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!listening) {
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

std::vector<ChannelKind> ChannelKinds()
{
    return {
        {"a folder",
         [](const Folders&, const std::string& at, const std::string&) {
             EXPECT_EQ(::mkdir(at.c_str(), 0755), 0);
             return pid_t{0};
         },
         GetResStringStd(21140)},
        {"a FIFO",
         [](const Folders&, const std::string& at, const std::string&) {
             EXPECT_EQ(::mkfifo(at.c_str(), 0666), 0);
             return pid_t{0};
         },
         GetResStringStd(21145)},
        {"a plain file",
         [](const Folders&, const std::string& at, const std::string&) {
             std::ofstream(at) << "x\n";
             return pid_t{0};
         },
         GetResStringStd(21145)},
        {"a symbolic link to a running program's socket",
         [](const Folders&, const std::string& at, const std::string& live) {
             EXPECT_EQ(::symlink(live.c_str(), at.c_str()), 0);
             return pid_t{0};
         },
         GetResStringStd(21141)},
        {"a dangling symbolic link",
         [](const Folders& f, const std::string& at, const std::string&) {
             EXPECT_EQ(::symlink(f.missing.c_str(), at.c_str()), 0);
             return pid_t{0};
         },
         GetResStringStd(21141)},
        {"a socket of another user's program",
         [](const Folders&, const std::string& at, const std::string&) { return ListenAsNobody(at, false); },
         GetResStringStd(21146), true},
        {"a socket of this user's that another user's program listens on",
         [](const Folders&, const std::string& at, const std::string&) { return ListenAsNobody(at, true); },
         GetResStringStd(21146), true},
    };
}

}  // namespace lock_names

// Whatever somebody placed at the channel's name in the settings folder: the first start tells
// the user that later starts cannot hand their files over, and why; a second start gives up at
// once with the reason, hands nothing to whoever placed it and follows no link; the name is
// left as it was found.
TEST(LockNames, WhatStandsAtTheChannelsNameIsToldNeverWaitedOnAndLeftAsItIs)
{
    ln::Folders f;
    const std::string live = HandOverNameFor(f.root + "/vyn.lock");
    std::vector<THandOverRecord> reached;
    THandOverServer running(live, [&reached](const THandOverRecord& r) { reached.push_back(r); });
    ASSERT_TRUE(running.Listen()) << running.FaultText();
    const std::string at = HandOverNameFor(f.locks + "/vyn.lock");
    for (const ln::ChannelKind& kind : ln::ChannelKinds()) {
        SCOPED_TRACE(kind.name);
        if (kind.needsRoot && ::geteuid() != 0) {
            std::printf("row skipped: this user cannot become another one\n");
            continue;
        }
        pid_t placer = kind.place(f, at, live);
        ASSERT_GE(placer, 0);
        const std::string before = ln::Standing(at);
        ln::Watchdog watchdog(at, 3000);
        {
            TTestHook hook;
            hook.AnswerMessageBox(IDOK);
            ShellFixture first(nullptr, "", at);
            ASSERT_TRUE(WaitUntil([&] { return !hook.Messages().empty(); }, 5000));
            EXPECT_EQ(hook.Messages().front().text, GetResStringStd(kMsgNoHandOverId) + "\n\n" +
                                                        FormatWithArg(GetResString(kMsgChannelUnusable), at.c_str()) + " " + kind.reason);
        }
        std::string fault;
        // Waiting on the name would hold the thread for the hand-over's whole 5 s.
        const long long held = vyn::test::HeldMs([&] {
            EXPECT_FALSE(HandOverAnswers(at));
            EXPECT_FALSE(SendHandOver(at, CommandLineRecords("a.plt"), 5000, nullptr, &fault));
        });
        EXPECT_EQ(fault, kind.reason);
        EXPECT_LT(held, 2500)
            << "it waited on the name";
        EXPECT_FALSE(watchdog.Fired()) << "it opened the name";
        TTestHook::ProcessEvents();
        EXPECT_TRUE(reached.empty()) << "the link was followed";
        EXPECT_EQ(ln::Standing(at), before);
        f.ExpectElsewhereUntouched();
        if (placer > 0) {
            ::kill(placer, SIGKILL);
            ::waitpid(placer, nullptr, 0);
        }
        std::filesystem::remove_all(at);
    }
}

}  // namespace lock_names_test
