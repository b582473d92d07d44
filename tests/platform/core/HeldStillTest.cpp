// A process a test holds still stays still until the test continues it, however the suite was
// started: also when the shell that started it in the background ends meanwhile, and with it the
// last parent outside the test's process group. Started in a group of its own, the process and
// its children stay stopped; started plainly, in the test's group, the system continues it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "HeldStill.h"

namespace vyn::test {
namespace {

// The process's state letter once it is `want`, or the last one seen after `ms`. Safe between
// fork and exec.
char StateWithin(pid_t pid, char want, int ms) noexcept
{
    char state = ProcessState(pid);
    for (int waited = 0; state != want && waited < ms; waited += 2) {
        const timespec step{0, 2'000'000};
        ::nanosleep(&step, nullptr);
        state = ProcessState(pid);
    }
    return state;
}

// One byte from the pipe within the time; 0 when none came.
char ReadWithin(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, ms) <= 0 || ::read(fd, &c, 1) != 1) return 0;
    return c;
}

[[noreturn]] void PauseForever()
{
    for (;;) ::pause();
}

enum class Started { Plainly, InAGroupOfItsOwn, AsTheChildOfOneInAGroupOfItsOwn };

// A suite started in the background by a shell that ends while a test holds a process still,
// played by processes of this test's: the shell (a session of its own), the test (a group of its
// own, whose only parent outside it is the shell, and which ignores SIGHUP as under the test
// runner), and the process the test starts as the row says and stops. The state letter of the
// stopped process once the shell has ended; 0 when the play broke down, '?' when the process
// never stopped.
char StateOnceTheShellHasEnded(Started started)
{
    int report[2], shellEnds[2], shellEnded[2];
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(shellEnds, O_CLOEXEC) != 0 || ::pipe2(shellEnded, O_CLOEXEC) != 0) return 0;
    // The test's stand-in, orphaned by the shell, comes to this process to be reaped.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t shell = ::fork();
    if (shell == 0) {
        ::setsid();
        const pid_t test = ::fork();
        if (test == 0) {
            ::setpgid(0, 0);
            const pid_t self = ::getpid();
            (void)::write(report[1], &self, sizeof self);
            ::signal(SIGHUP, SIG_IGN);
            int childSays[2];
            if (::pipe(childSays) != 0) ::_exit(1);
            // The child names the process to stop once it is up, as a test stops a program it
            // started once it answers.
            const pid_t child = ::fork();
            if (child == 0) {
                if (started != Started::Plainly) GroupOfItsOwn();
                if (started == Started::AsTheChildOfOneInAGroupOfItsOwn) {
                    // As the accessibility launcher starts its bus: the bus is the one stopped.
                    const pid_t grandchild = ::fork();
                    if (grandchild == 0) PauseForever();
                    (void)::write(childSays[1], &grandchild, sizeof grandchild);
                    ::waitpid(grandchild, nullptr, 0);
                    ::_exit(0);
                }
                const pid_t self = ::getpid();
                (void)::write(childSays[1], &self, sizeof self);
                PauseForever();
            }
            pid_t stopped = -1;
            if (::read(childSays[0], &stopped, sizeof stopped) != static_cast<ssize_t>(sizeof stopped)) stopped = -1;
            // Stopped directly, not through HoldStill: the plain row stops a process in this
            // group on purpose, and gtest is no use in a forked copy of the test program.
            if (stopped > 0) ::kill(stopped, SIGSTOP);
            const char held = stopped > 0 && StateWithin(stopped, 'T', 10000) == 'T' ? 'T' : '?';
            (void)::write(report[1], &held, 1);
            char c = 0;
            (void)::read(shellEnded[0], &c, 1);
            const char after = ProcessState(stopped);
            (void)::write(report[1], &after, 1);
            for (const pid_t p : {stopped, child})
                if (p > 0) ::kill(p, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::_exit(0);
        }
        // The shell ends when told.
        ::close(report[1]);
        char c = 0;
        (void)::read(shellEnds[0], &c, 1);
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(shellEnds[0]);
    ::close(shellEnded[0]);
    pid_t test = -1;
    pollfd p{report[0], POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0 || ::read(report[0], &test, sizeof test) != static_cast<ssize_t>(sizeof test)) test = -1;
    const char held = ReadWithin(report[0], 20000);
    // The system sends its signals as the shell ends, before the shell can be reaped.
    (void)::write(shellEnds[1], "x", 1);
    ::waitpid(shell, nullptr, 0);
    (void)::write(shellEnded[1], "x", 1);
    const char after = ReadWithin(report[0], 20000);
    // The test's stand-in ends once it has said.
    if (test > 0) ::waitpid(test, nullptr, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    for (const int fd : {report[0], shellEnds[1], shellEnded[1]}) ::close(fd);
    return held == 'T' ? after : held == 0 ? 0 : '?';
}

TEST(HeldStill, AStoppedProcessStaysStoppedWhenTheGroupThatStartedTheTestLosesItsParent)
{
    struct Row {
        const char* what;
        Started started;
        bool staysStill;
    };
    const Row rows[] = {
        {"started plainly, in the test's group", Started::Plainly, false},
        {"started in a group of its own", Started::InAGroupOfItsOwn, true},
        {"the child of one started in a group of its own", Started::AsTheChildOfOneInAGroupOfItsOwn, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const char state = StateOnceTheShellHasEnded(row.started);
        ASSERT_NE(state, 0) << "the play of a suite and the shell that started it broke down";
        ASSERT_NE(state, '?') << "the process did not stop";
        if (!row.staysStill && state == 'T')
            GTEST_SKIP() << "this system does not continue a stopped process when its group loses its last parent "
                            "outside it: the fault that groups of their own guard against cannot show here";
        EXPECT_EQ(state == 'T', row.staysStill) << "its state once the shell had ended: " << state;
    }
}

TEST(HeldStill, OnlyAProcessOutsideTheTestsOwnGroupIsHeldStill)
{
    for (const bool ownGroup : {false, true}) {
        SCOPED_TRACE(ownGroup ? "in a group of its own" : "in the test's group");
        const pid_t child = ::fork();
        if (child == 0) {
            if (ownGroup) GroupOfItsOwn();
            PauseForever();
        }
        ASSERT_GT(child, 0);
        // The child's own setpgid may not have run yet: the parent's makes it so either way.
        if (ownGroup) ::setpgid(child, child);
        bool held = false;
        if (ownGroup) {
            held = HoldStill(child);
        } else {
            EXPECT_NONFATAL_FAILURE(held = HoldStill(child), "in the test's own process group");
        }
        EXPECT_EQ(held, ownGroup);
        int status = 0;
        if (held) {
            EXPECT_EQ(::waitpid(child, &status, WUNTRACED), child);
            EXPECT_TRUE(WIFSTOPPED(status));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
}

}  // namespace
}  // namespace vyn::test
