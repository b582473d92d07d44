// The fixture of the window-system journeys: the built program on an X server of its own,
// driven with real key presses and clicks (xdotool), bare and under a window manager.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../../reports/ReportFixtures.h"
#include "../../reports/WmfFixture.h"
#include "reports/CRepList.h"
#include "reports/QRepDoc.h"
#include "reports/RPObjectTextBox.h"
#include "reports/RPReport.h"
#include "reports/RPSection.h"
#include "reports/RPShapes.h"
#include "HeldStill.h"
#include "Patience.h"
#include "PrintServer.h"
#include "ReaderEmulator.h"

extern char** environ;

namespace keyboard_comes_back {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string InPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return {};
}

inline std::vector<char*> Pointers(std::vector<std::string>& v)
{
    std::vector<char*> p;
    for (std::string& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

using vyn::test::Patience;

// Polls the condition every 50 ms until it holds or the time, stretched by the machine's
// patience, is up.
inline bool Within(int ms, const std::function<bool()>& holds)
{
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long long>(ms * Patience()));
    for (;;) {
        if (holds()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// How a process ended, from its wait status, as a failure says it.
inline std::string HowItEnded(int status)
{
    return WIFEXITED(status) ? "it ended with status " + std::to_string(WEXITSTATUS(status))
                             : "it ended by signal " + std::to_string(WTERMSIG(status));
}

// Ends a process this test started, by its id: asked first, then made to.
inline void Stop(pid_t& pid)
{
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!Within(3000, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
}

// Every journey runs twice: on a bare X server, and under a window manager as every user has one.
// A window manager reparents the program's windows into frames of its own, moves and activates
// them, and sends its close as WM_DELETE_WINDOW; none of it happens on a bare server.
class KeyboardComesBack : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        xvfb_ = InPath("Xvfb");
        xdotool_ = InPath("xdotool");
        xwininfo_ = InPath("xwininfo");
        if (xvfb_.empty() || xdotool_.empty() || xwininfo_.empty())
            GTEST_SKIP() << "Xvfb, xdotool and xwininfo are needed (scripts/install-deps.sh)";
        if (UnderWindowManager()) {
            wmName_ = InPath(GetParam());
            wmctrl_ = InPath("wmctrl");
            if (wmName_.empty() || wmctrl_.empty())
                GTEST_SKIP() << GetParam() << " and wmctrl are needed (scripts/install-deps.sh)";
        }
        char pattern[] = "/tmp/vyn-keyboard.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        for (const char* sub : {"home", "config", "data", "run"}) fs::create_directories(dir_ + "/" + sub);
        ::chmod((dir_ + "/run").c_str(), 0700);
        StartServer();
        // Named now: gtest holds its own lock while it tells a failure, so nothing of gtest's can
        // be asked then.
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name_ = std::string(info->test_suite_name()) + "." + info->name();
        watch_ = new FirstFailure([this] { KeepEvidence(); });
        ::testing::UnitTest::GetInstance()->listeners().Append(watch_);
        ASSERT_TRUE(Within(10000, [&] { return !X({"getdisplaygeometry"}).empty(); }))
            << "the X server on " << display_ << " takes no client";
        if (UnderWindowManager()) StartWindowManager();
    }

    void TearDown() override
    {
        if (watch_) {
            delete ::testing::UnitTest::GetInstance()->listeners().Release(watch_);
            watch_ = nullptr;
        }
        StopOwner();
        StopOwner(asideOwner_);
        // A journey that failed while the program stood leaves it stopped: it is ended as it is.
        if (vyn_ > 0) ::kill(vyn_, SIGCONT);
        Stop(vyn_);
        Stop(vyn2_);
        Stop(wm2_);
        Stop(server2_);
        reader_.reset();
        Stop(wm_);
        Stop(server_);
        ExpectNoSanitizerReport();
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    // A sanitizer build of the program reports its faults into its output, the leaks found at its
    // end among them. Read before a later start of the program writes its own output over it.
    void ExpectNoSanitizerReport() const
    {
        std::ifstream log(dir_ + "/vyn.log");
        for (std::string line; std::getline(log, line);)
            if (line.find("AddressSanitizer") != std::string::npos || line.find("LeakSanitizer") != std::string::npos ||
                line.find("runtime error:") != std::string::npos)
                ADD_FAILURE() << "the program: " << line;
    }

    // The first failure of a journey, heard as it happens: the screen then is the evidence, not
    // the screen after the journey went on or ended.
    class FirstFailure : public ::testing::EmptyTestEventListener {
    public:
        explicit FirstFailure(std::function<void()> keep) : keep_(std::move(keep)) {}
        void OnTestPartResult(const ::testing::TestPartResult& result) override
        {
            if (!result.failed() || kept_) return;
            kept_ = true;
            keep_();
        }

    private:
        std::function<void()> keep_;
        bool kept_ = false;
    };
    FirstFailure* watch_ = nullptr;
    std::string name_ = "journey";

    // A journey that failed leaves what the user would have seen: the screen as it stood, the
    // windows the program showed, and the last of what the program wrote, in the test's output,
    // and the screen and the whole output in a folder that outlives the test.
    void KeepEvidence() const
    {
        std::string name = name_;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
        const std::string kept = "/tmp/vyn-failed-journeys/" + name + "-" + std::to_string(::getpid());
        std::error_code ec;
        fs::create_directories(kept, ec);
        fs::copy_file(dir_ + "/vyn.log", kept + "/vyn.log", fs::copy_options::overwrite_existing, ec);
        if (const std::string import = InPath("import"); !import.empty())
            Run({import, "-display", display_, "-window", "root", kept + "/screen.png"});
        // Where each of the program's threads stood: a program that shows nothing or does not
        // answer tells no more in its output than one that is slow.
        // A thread stuck in the kernel on a folder that does not answer never stops for the
        // debugger, which then waits on it for ever, deaf to the polite end: it is killed a few
        // seconds after that, so that a failing journey ends.
        const std::string gdb = InPath("gdb"), timeout = InPath("timeout");
        if (!gdb.empty() && !timeout.empty() && vyn_ > 0 && ::kill(vyn_, 0) == 0) {
            std::ofstream(kept + "/stacks.txt") << Run({timeout, "-k", "5", "30", gdb, "-p", std::to_string(vyn_), "-batch", "-nx", "-ex",
                                                        "thread apply all bt 30"},
                                                       false);
        }
        std::ifstream log(dir_ + "/vyn.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        std::string tail;
        for (std::size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i) tail += "\n  " + lines[i];
        std::cout << "[ evidence ] shown:" << ShownTitles() << "; the main window " << main_ << "; the keyboard with " << X({"getwindowfocus"}) << " \""
                  << X({"getwindowfocus", "getwindowname"}) << "\"; kept in " << kept << "; the program wrote:"
                  << (tail.empty() ? std::string(" nothing") : tail) << std::endl;
    }

    std::string Data(const std::string& name) const { return dir_ + "/data/" + name; }
    // A file in the home folder the program is given.
    std::string Home(const std::string& name) const { return dir_ + "/home/" + name; }
    std::string Config(const std::string& name) const { return dir_ + "/config/" + name; }
    // The folder the port's lock files go to (the settings OwnReader writes name it).
    std::string LockFolder() const { return dir_ + "/run"; }
    // The home folder the program runs with (its HOME).
    std::string Home() const { return dir_ + "/home"; }

    // Who starts the program: the test's own user, or one without privileges, for whom file
    // modes hold as they do not for root.
    enum class User { Own, Unprivileged };

    // The program as a user starts it, in its data folder (or in startFolder, when given: a data
    // folder that does not answer holds whoever changes into it), with these arguments; true once
    // its main window shows. Started by an unprivileged user, the test's folders become that
    // user's; a test that is no root runs it as itself, for whom the modes hold already.
    bool StartProgram(const std::vector<std::string>& args = {}, User user = User::Own, const std::string& startFolder = {})
    {
        const std::string folder = startFolder.empty() ? dir_ + "/data" : startFolder;
        std::vector<std::string> argv{VYN_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = Environment();
        const std::string log = dir_ + "/vyn.log";
        // A journey that starts the program again (each row of a table) would lose what the one
        // before said at its end.
        ExpectNoSanitizerReport();
        uid_t uid = 0;
        gid_t gid = 0;
        const bool drop = user == User::Unprivileged && ::geteuid() == 0;
        if (drop) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) {
                ADD_FAILURE() << "no user \"nobody\" to start the program as";
                return false;
            }
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
            ::chmod(dir_.c_str(), 0755);
            for (const auto& e : fs::recursive_directory_iterator(dir_))
                if (::lchown(e.path().c_str(), uid, gid) != 0) ADD_FAILURE() << "cannot hand over " << e.path();
        }
        vyn_ = ::fork();
        if (vyn_ == 0) {
            // Journeys hold it still.
            vyn::test::GroupOfItsOwn();
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
                ::close(out);
            }
            for (const int fd : closedStreams_) ::close(fd);
            int pipeFds[2];
            if (errorToGonePipe_ && ::pipe(pipeFds) == 0) {
                ::dup2(pipeFds[1], 2);
                ::close(pipeFds[1]);
                ::close(pipeFds[0]);  // nobody reads it: a write into it meets a gone reader
            }
            // As the foreground job of a terminal has them, whatever this test's runner set.
            for (const int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE}) std::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(125);
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
            ::_exit(127);
        }
        // A program that ended before its window showed is told at once, and how it ended: it is
        // no slow start. It is left to be reaped by the tear-down.
        std::string ended;
        Within(60000, [&] {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(vyn_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == vyn_) {
                ended = info.si_code == CLD_EXITED ? "it ended with status " + std::to_string(info.si_status)
                                                   : "it ended by signal " + std::to_string(info.si_status);
                return true;
            }
            std::stringstream lines(X({"search", "--onlyvisible", "--name", "^Vyn32$"}));
            std::getline(lines, main_);
            return !main_.empty() && Shown().count(main_) > 0;
        });
        if (!ended.empty()) main_.clear();
        // A user types once the window has the keyboard: on a busy machine a window manager gives
        // it a while after the window shows, and keys typed before go to no window of the program.
        if (!main_.empty()) Within(10000, [&] { return !Focus().empty(); });
        if (main_.empty()) {
            std::ifstream said(log);
            std::stringstream all;
            all << said.rdbuf();
            ADD_FAILURE() << "no main window" << (ended.empty() ? "" : " (" + ended + ")") << "; the program said:\n" << all.str();
        }
        return !main_.empty();
    }

    // xdotool with the arguments, on this test's display; what it printed, blanks trimmed.
    std::string X(std::vector<std::string> args) const
    {
        args.insert(args.begin(), xdotool_);
        // xdotool ends on the first error the X server sends back, having printed nothing: a
        // search meets one when a window it is looking at goes meanwhile (a menu closing, a
        // window of the program destroyed as another opens), a question about the window with the
        // keyboard when that window goes. Such a reading tells nothing of the screen, least of all
        // that no window is shown, and is taken again; a window that is gone for good, or a
        // keyboard with no window, keeps failing and reads as nothing, as it always did. Only
        // readings are taken again: a key or a click sent twice would be another input.
        const bool reading = args.size() > 1 && (args[1] == "search" || args[1].rfind("get", 0) == 0);
        std::string out, errors;
        for (int attempt = 0; attempt < 4; ++attempt) {
            out = Run(args, true, reading ? &errors : nullptr);
            if (!reading || errors.find("X Error") == std::string::npos) break;
        }
        return out;
    }

    // Keys pressed as a user presses them, to whatever window has the keyboard.
    void Keys(const std::vector<std::string>& keys) const
    {
        std::vector<std::string> args{"key", "--delay", "60"};
        args.insert(args.end(), keys.begin(), keys.end());
        X(args);
    }

    // The program's windows on the screen, menus and lists included.
    std::set<std::string> Shown() const
    {
        std::set<std::string> ids;
        std::stringstream lines(X({"search", "--onlyvisible", "--class", "vyn"}));
        for (std::string id; std::getline(lines, id);)
            if (!id.empty()) ids.insert(id);
        return ids;
    }

    // The first shown window of the program whose title matches, within the time; empty if none.
    std::string WaitForWindow(const std::string& title, int ms) const
    {
        std::string found;
        Within(ms, [&] {
            std::stringstream lines(X({"search", "--onlyvisible", "--name", title}));
            std::getline(lines, found);
            return !found.empty() && Shown().count(found) > 0;
        });
        return found;
    }

    // The first shown window of another program, within the time: by its class name (as
    // "-name" gives it), or with byTitle by a title matching the pattern; empty if none.
    std::string OtherProgramsWindow(const std::string& name, bool byTitle = false, int ms = 20000) const
    {
        std::string found;
        Within(ms, [&] {
            std::stringstream ids(X({"search", "--onlyvisible", byTitle ? "--name" : "--classname", name}));
            return static_cast<bool>(std::getline(ids, found)) && !found.empty();
        });
        return found;
    }

    // The message line of the Measure dialog, at its foot, shows a failure ("Aborted.") in pure
    // red, within the time.
    bool ShowsRed(const std::string& dialog, int ms) const
    {
        return Within(ms, [&] {
            const Strip s = ShownStrip(dialog, Where(dialog).height);
            int red = 0;
            for (int y = s.height * 3 / 4; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) {
                    const unsigned char* p = s.At(x, y);
                    red += p[0] > 200 && p[1] < 60 && p[2] < 60;
                }
            return red > 10;
        });
    }

    // Whether the window has the keyboard, within the time: keys typed before would go elsewhere.
    bool HasKeyboard(const std::string& window) const
    {
        return Within(10000, [&] { return Focus() == window; });
    }

    bool Gone(const std::string& window, int ms = 20000) const
    {
        return Within(ms, [&] { return Shown().count(window) == 0; });
    }

    // The titles of the program's windows on the screen, for a failure's message.
    std::string ShownTitles() const
    {
        std::string all;
        for (const std::string& id : Shown()) all += " \"" + X({"getwindowname", id}) + "\"";
        return all.empty() ? " none" : all;
    }

    // The window that has the keyboard; empty when it is none of the program's.
    std::string Focus() const
    {
        const std::string id = X({"getwindowfocus"});
        return Shown().count(id) ? id : std::string();
    }

    // After a window closed: the keyboard comes back to a window of the program, and Alt+F, with
    // no click, opens the File menu, which Escape closes again.
    void ExpectAltFOpensTheFileMenu(const std::string& after)
    {
        SCOPED_TRACE(after);
        EXPECT_TRUE(HasKeyboard(main_))
            << "the main window has not got the keyboard back; it is with window " << X({"getwindowfocus"});
        const std::set<std::string> before = Shown();
        Keys({"alt+f"});
        std::string menu;
        const bool opened = Within(10000, [&] {
            for (const std::string& id : Shown())
                if (!before.count(id)) menu = id;
            return !menu.empty();
        });
        EXPECT_TRUE(opened) << "Alt+F opened no menu";
        if (!opened) return;
        Keys({"Escape"});
        EXPECT_TRUE(Gone(menu, 10000)) << "Escape left the menu open";
    }

    // File > Open of the demo plate, typed into the file dialog.
    void OpenPlate(const std::string& name)
    {
        Keys({"ctrl+o"});
        const std::string open = WaitForWindow("^Open a plate$", 20000);
        ASSERT_FALSE(open.empty()) << "Ctrl+O showed no file dialog; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(open)) << "the file dialog has not got the keyboard";
        X({"type", "--delay", "20", name});
        Keys({"Return"});
        ASSERT_TRUE(Gone(open)) << "the file dialog stayed";
    }

    bool UnderWindowManager() const { return GetParam() != "bare"; }

    // Where a window's inside stands on the screen and how large it is, read from the server:
    // under a window manager the window's own position is relative to the frame it put it in.
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Place&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Place& p)
        {
            return out << "(" << p.x << "," << p.y << ") " << p.width << "x" << p.height;
        }
    };
    Place Where(const std::string& window) const
    {
        std::stringstream info(Run({xwininfo_, "-id", window}));
        Place at;
        for (std::string line; std::getline(info, line);) {
            const auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            const int value = std::atoi(line.c_str() + colon + 1);
            if (line.find("Absolute upper-left X") != std::string::npos) at.x = value;
            else if (line.find("Absolute upper-left Y") != std::string::npos) at.y = value;
            else if (line.find("Width") != std::string::npos) at.width = value;
            else if (line.find("Height") != std::string::npos) at.height = value;
        }
        return at;
    }

    // Whether the file comes to hold the text within the time: what a journey typed, saved.
    bool FileHolds(const std::string& path, const std::string& text) const
    {
        return Within(10000, [&] {
            std::ifstream in(path, std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            return all.str().find(text) != std::string::npos;
        });
    }

    // A click on the Expression Wizard's Close button, at its bottom right.
    void ClickWizardClose(const std::string& wizard) const
    {
        const Place at = Where(wizard);
        X({"mousemove", std::to_string(at.x + at.width - 47), std::to_string(at.y + at.height - 17), "click", "1"});
    }

    // The window's ancestor that is a child of the root window: a window manager's frame, or
    // the window itself on a bare server.
    std::string Outermost(std::string window) const
    {
        for (int depth = 0; depth < 8; ++depth) {
            std::stringstream tree(Run({xwininfo_, "-id", window, "-tree"}));
            std::string root, parent;
            for (std::string line; std::getline(tree, line);) {
                std::stringstream words(line);
                std::string a, b, c, id;
                words >> a >> b >> c >> id;
                if (b == "window" && c == "id:" && a == "Root") root = id;
                if (b == "window" && c == "id:" && a == "Parent") parent = id;
            }
            if (parent.empty() || parent == root || parent == "0x0") break;
            window = std::to_string(std::stoul(parent, nullptr, 16));
        }
        return window;
    }

    // A reader of this test's own, played by the reader emulator on a pseudo-terminal named as
    // COM1, with the port's lock file in this test's folder; the program uses it from its next
    // start. The reader holds its plate's data until the test lets it go, so a measurement stays
    // open however slowly the test looks at it.
    vyn::emu::ReaderEmulator& OwnReader()
    {
        vyn::emu::Script script;
        script.family = vyn::emu::Family::Mul;  // every well reads 0.000
        return OwnReader(script, "reader_type=5\n");
    }
    // The same with the reader the script plays, the program set to drive it as the settings'
    // lines of the application section say.
    vyn::emu::ReaderEmulator& OwnReader(const vyn::emu::Script& script, const std::string& readerSettings)
    {
        reader_ = std::make_unique<vyn::emu::ReaderEmulator>(script);
        EXPECT_TRUE(reader_->Ok()) << "no pseudo-terminal for the reader";
        reader_->HoldPlate();
        reader_->Start();
        std::ofstream(dir_ + "/config/VYN.INI") << "[application]\n" << readerSettings << "[filters]\nF01=405\nF02=620\n"
                                                << "[ports]\nCOM1=" << reader_->SlavePath() << "\nlock_folder=" << dir_
                                                << "/run\n";
        return *reader_;
    }

    // Action > Measure..., the filter typed, Start: the Measure dialog, and the progress window
    // in front of it with the keyboard (unless something it shows at once takes it).
    struct Measuring {
        std::string measure, progress;
    };
    void StartMeasuring(Measuring& out, const std::string& filter = "405", bool progressTakesKeyboard = true)
    {
        Keys({"alt+a", "m"});
        out.measure = WaitForWindow("^Measure - ", 20000);
        ASSERT_FALSE(out.measure.empty()) << "no Measure dialog; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(out.measure));
        X({"type", filter});
        Keys({"Return"});
        out.progress = WaitForWindow("^Progress", 20000);
        ASSERT_FALSE(out.progress.empty()) << "Start showed no progress; shown:" << ShownTitles();
        if (progressTakesKeyboard) {
            ASSERT_TRUE(HasKeyboard(out.progress));
        }
    }

    // A report in the data folder whose every sample fills a band with text: over the many
    // samples the user asks for, printing it takes seconds.
    std::string LongReport() const
    {
        using namespace vyn;
        RPReport r;
        r.SetName("Long");
        r.Detail().StoreHeight(1000);
        for (int i = 0; i < 32; ++i)
            test::Add<RPObjectTextBox>(r, bandDetail, 100 + (i % 8) * 1200, 20 + (i / 8) * 240, 1100, 220)
                ->StoreContents("Sample text");
        test::WriteAll(Data("Long.qrp"), QRepDoc::FileBytes(r));
        return "Long.qrp";
    }

    // From the active designer: File > Report preview... over 9999 simulated samples. The
    // preview, once its long layout is done and it has the keyboard; empty when it did not come.
    std::string PreviewLongReport()
    {
        Keys({"alt+f", "v"});
        // With a plate open, the report is printed as a definition, the first choice.
        std::string mode = WaitForWindow("^Report Printout Mode$|^Sample Simulation$", 20000);
        if (!mode.empty() && X({"getwindowname", mode}) == "Report Printout Mode") {
            EXPECT_TRUE(HasKeyboard(mode));
            Keys({"Return"});
            mode = WaitForWindow("^Sample Simulation$", 20000);
        }
        EXPECT_FALSE(mode.empty()) << "no Sample Simulation; shown:" << ShownTitles();
        if (mode.empty() || !HasKeyboard(mode)) return {};
        Keys({"Tab"});
        X({"type", "9999"});
        Keys({"Return"});
        const std::string preview = WaitForWindow("^Preview$", 20000);
        EXPECT_FALSE(preview.empty()) << "no preview; shown:" << ShownTitles();
        if (preview.empty() || !Gone(mode, 60000) || !HasKeyboard(preview)) return {};
        return preview;
    }

    // The preview of the long report, then its Print to job.pdf in the data folder. The preview
    // and the job's abort window.
    struct Job {
        std::string preview, abort;
    };
    Job PrintLongReport()
    {
        Job job;
        const std::string preview = PreviewLongReport();
        if (preview.empty()) return job;
        // The print button, the eighth of the preview's bar.
        const Place at = Where(preview);
        X({"mousemove", std::to_string(at.x + 237), std::to_string(at.y + 12), "click", "1"});
        const std::string print = WaitForWindow("^Print$", 20000);
        EXPECT_FALSE(print.empty()) << "the preview's print button showed no print dialog; shown:" << ShownTitles();
        if (print.empty() || !HasKeyboard(print)) return job;
        Keys({"alt+n"});
        X({"type", Data("job.pdf")});
        Keys({"Return"});
        job.abort = WaitForWindow("^Printing$", 20000);
        EXPECT_FALSE(job.abort.empty()) << "no abort window; shown:" << ShownTitles();
        job.preview = preview;
        return job;
    }

    // The top strip of a window as the screen shows it, `height` pixels high: rows of RGB pixels.
    struct Strip {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;
        const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    };
    Strip ShownStrip(const std::string& window, int height) const
    {
        const Place at = Where(window);
        const std::string file = dir_ + "/strip.ppm";
        fs::remove(file);
        Run({InPath("import"), "-window", "root", "-crop",
             std::to_string(at.width) + "x" + std::to_string(height) + "+" + std::to_string(at.x) + "+" + std::to_string(at.y),
             "-depth", "8", file});
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int max = 0;
        Strip s;
        in >> magic >> s.width >> s.height >> max;
        in.get();
        if (magic != "P6" || max != 255 || s.width <= 0 || s.height <= 0) return {};
        s.rgb.resize(static_cast<std::size_t>(s.width) * s.height * 3);
        in.read(reinterpret_cast<char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
        return in ? s : Strip{};
    }

    // The job's files in the data folder: its PDF and any temporary file beside it.
    std::vector<std::string> JobFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ + "/data"))
            if (e.path().filename().string().rfind("job", 0) == 0) names.push_back(e.path().filename().string());
        return names;
    }

    // Another client destroys the window (xdotool windowclose). The window of that title the
    // program shows in its place within the time; empty if none.
    std::string DestroyedAndShownAgain(const std::string& window, const std::string& title) const
    {
        X({"windowclose", window});
        std::string again;
        Within(10000, [&] {
            again = WaitForWindow(title, 0);
            return !again.empty() && again != window;
        });
        return again == window ? std::string() : again;
    }

    // A click at a point of a window's inside, given in parts of its width and height.
    void ClickAt(const std::string& window, double across, double down) const
    {
        const Place at = Where(window);
        X({"mousemove", std::to_string(at.x + static_cast<int>(at.width * across)),
           std::to_string(at.y + static_cast<int>(at.height * down)), "click", "1"});
    }

    // Whether the window lies in front at its middle: the window the pointer finds there is
    // the window itself, or under a window manager its frame.
    bool InFront(const std::string& window) const
    {
        const Place at = Where(window);
        X({"mousemove", std::to_string(at.x + at.width / 2), std::to_string(at.y + at.height / 2)});
        std::stringstream shell(X({"getmouselocation", "--shell"}));
        for (std::string line; std::getline(shell, line);)
            if (line.rfind("WINDOW=", 0) == 0) return Outermost(line.substr(7)) == Outermost(window);
        return false;
    }

    // Whether window a stands above window b in the window system's stacking order: the
    // children of the root window (a window manager's frames, or the windows themselves on a
    // bare server), as xwininfo lists them, top first.
    bool Above(const std::string& a, const std::string& b) const
    {
        const unsigned long top = std::stoul(Outermost(a)), below = std::stoul(Outermost(b));
        std::stringstream tree(Run({xwininfo_, "-root", "-children"}));
        int at = -1, bt = -1, i = 0;
        for (std::string line; std::getline(tree, line);) {
            const auto hex = line.find("0x");
            if (hex == std::string::npos || line.find("children") != std::string::npos || line.find("window id") != std::string::npos) continue;
            const unsigned long id = std::stoul(line.substr(hex), nullptr, 16);
            if (id == top) at = i;
            if (id == below) bt = i;
            ++i;
        }
        return at >= 0 && bt >= 0 && at < bt;
    }

    // Rests the pointer on a point of the screen, coming from a little aside as a hand does,
    // and answers the place of the tool-tip window the program then shows: a window of its own,
    // not on the screen before, that tells the window system it is a tool tip. The place has no
    // size when none came within the seconds a user waits.
    Place ToolTipAfterRestingOn(int x, int y)
    {
        X({"mousemove", std::to_string(x + 40), std::to_string(y + 40)});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::set<std::string> before = Shown();
        X({"mousemove", std::to_string(x - 3), std::to_string(y - 2)});
        X({"mousemove", std::to_string(x), std::to_string(y)});
        std::string tip;
        Within(5000, [&] {
            for (const std::string& id : Shown())
                if (!before.count(id) && Run({xwininfo_, "-id", id, "-wm"}).find("Tooltip") != std::string::npos) tip = id;
            return !tip.empty();
        });
        return tip.empty() ? Place{} : Where(tip);
    }

    // Whether the window tells the window system it is a dialog, as a message box does and a menu
    // does not.
    bool IsDialog(const std::string& window) const
    {
        return Run({xwininfo_, "-id", window, "-wm"}).find("Dialog") != std::string::npos;
    }

    // Whether the program has ended on its own within the time, with success: the end a user
    // asks for. A sanitizer build checks for leaks on this way out and reports into its output.
    // How it ended is kept for a failure's message.
    bool Ended(int ms)
    {
        int status = -1;
        if (!Within(ms, [&] { return ::waitpid(vyn_, &status, WNOHANG) == vyn_; })) {
            endedHow_ = "it has not ended";
            return false;
        }
        vyn_ = -1;
        endedHow_ = HowItEnded(status);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string endedHow_;

    // Returns once the program has handled every key and click before: the File menu that Alt+F
    // opens comes up only then. Escape closes the menu, a second one leaves the menu bar, and
    // the keyboard is where it was.
    void HandledSoFar()
    {
        const std::set<std::string> before = Shown();
        Keys({"alt+f"});
        const std::string menu = NewWindowSince(before);
        ASSERT_FALSE(menu.empty()) << "Alt+F opened no menu";
        // The second Escape only once the menu is gone: sent sooner, it may reach the menu as it
        // closes, and the menu bar keeps the keyboard.
        Keys({"Escape"});
        ASSERT_TRUE(Gone(menu, 10000)) << "Escape left the menu open";
        Keys({"Escape"});
    }

    // Tools > Data simulation on the plate in front: 0.5 into the first well, typed once the menu
    // has gone (keys typed ahead into a closing menu are another matter), then the text typed
    // into the next well, without Return.
    void FirstWellThenTyped(const std::string& text)
    {
        Keys({"alt+t", "Return"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        X({"type", "--delay", "20", "0.5"});
        Keys({"Return"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        X({"type", "--delay", "20", text});
    }

    // The program started on the demo plate: its main window shows within 30 s on a busy machine
    // and has the keyboard, and the value typed into the plate's first well, over the value given
    // to it first, is saved with Ctrl+S: every key arrived.
    void StartsAndTakesATypedValue(const std::string& value)
    {
        const auto started = Clock::now();
        const bool shown = StartProgram({"Demo.plt"});
        const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        ASSERT_TRUE(shown) << "the program never showed its main window";
        EXPECT_LT(took, 30) << "the main window took " << took << " s";
        ASSERT_TRUE(HasKeyboard(main_));
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        ASSERT_NO_FATAL_FAILURE(FirstWellThenTyped(value));
        Keys({"Return", "ctrl+s"});
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        std::ifstream saved(Data("Demo.plt"));
        std::string line;
        while (std::getline(saved, line) && line.rfind("DT96 ", 0) != 0) {
        }
        EXPECT_EQ(line.substr(0, 5 + value.size() + 1), "DT96 " + value + ";") << "the keys typed did not all arrive";
    }

    // A window of the program shown since then, with that title when one is given, within ten
    // seconds; empty if none. Asked for a dialog, a menu shown meanwhile is passed over: a menu
    // the keys opened may show for a moment before the box that closes it.
    enum class Kind { Any, Dialog };
    std::string NewWindowSince(const std::set<std::string>& before, const std::string& title = "",
                               Kind kind = Kind::Any, int ms = 10000) const
    {
        std::string found;
        unseenAt_ = Clock::time_point::min();
        Within(ms, [&] {
            const auto asked = Clock::now();
            for (const std::string& id : Shown())
                if (!before.count(id) && (title.empty() || X({"getwindowname", id}) == title) &&
                    (kind == Kind::Any || IsDialog(id)))
                    found = id;
            if (found.empty()) unseenAt_ = asked;
            return !found.empty();
        });
        return found;
    }

    // Keys pressed; the moment they had all reached the X server.
    Clock::time_point KeysSent(const std::vector<std::string>& keys) const
    {
        Keys(keys);
        return Clock::now();
    }

    // How long the program took, in ms, to show the window NewWindowSince last found, after the
    // input sent then: the time the screen was last seen without it. Never what the test's own
    // tools took: on a busy machine an xdotool starts seconds late, and a poll that sees the
    // window may begin long after it came, but a poll that began then and did not see it proves
    // the program had not answered yet. So a slow program fails however busy the machine; a
    // program that answered at once passes however slow the tools run.
    long long ShownAfter(Clock::time_point sent) const
    {
        if (unseenAt_ <= sent) return 0;
        return std::chrono::duration_cast<std::chrono::milliseconds>(unseenAt_ - sent).count();
    }
    mutable Clock::time_point unseenAt_ = Clock::time_point::min();

    // How long the program took, in ms, to take the window off the screen after the input sent
    // then, measured as ShownAfter measures: up to the start of the last poll that still saw it.
    // -1 when it has not gone within the time.
    long long GoneAfter(const std::string& window, Clock::time_point sent, int ms = 20000) const
    {
        Clock::time_point seenAt = Clock::time_point::min();
        const bool gone = Within(ms, [&] {
            const auto asked = Clock::now();
            if (Shown().count(window) == 0) return true;
            seenAt = asked;
            return false;
        });
        if (!gone) return -1;
        return seenAt <= sent ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(seenAt - sent).count();
    }

    // The keys bring up a message box of the program, with that title when one is given,
    // within ten seconds; it has the keyboard and the answer key closes it. False when none came.
    // The time the box took to come, as ShownAfter measures it, when asked for.
    bool BoxAfterAnswered(const std::vector<std::string>& keys, const std::string& answer, const std::string& title = "",
                          long long* took = nullptr)
    {
        const std::set<std::string> before = Shown();
        const auto sent = KeysSent(keys);
        const std::string box = NewWindowSince(before, title, Kind::Dialog);
        if (took) *took = ShownAfter(sent);
        if (box.empty()) return false;
        EXPECT_TRUE(HasKeyboard(box));
        Keys({answer});
        EXPECT_TRUE(Gone(box));
        return true;
    }

    // A whole plate as another program's text offers it: 8 rows of 12 values from the first on,
    // tab between the values, CR LF after each row.
    static std::string WholePlateText(int first)
    {
        std::string text;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 12; ++c) text += (c ? "\t" : "") + std::to_string(first + r * 12 + c);
            text += "\r\n";
        }
        return text;
    }

    // What the paste journeys paste into: the demo plate, from a whole plate's text, and a
    // report of one text box, from a picture; the files written and the program started. Each
    // with the type it pastes, the file that holds it, and whether it came, read from the
    // document saved afterwards.
    struct PasteTarget {
        const char* document;
        const char* type;
        const char* file;
        std::function<bool()> pasted;
    };
    std::vector<PasteTarget> StartForPastes()
    {
        StartWithWhatThePastesOffer();
        if (HasFatalFailure()) return {};
        return {
            {"Demo.plt", "UTF8_STRING", "whole.txt", [this] { return FileHolds(Data("Demo.plt"), "95;96"); }},
            {"Keys.qrp", "image/x-wmf", "green.wmf",
             [this] { return Within(10000, [this] { return ReportObjects("Keys.qrp") == 2; }); }},
        };
    }

    // Alt+F, typed while a paste's message was coming, opens the File menu once the message has
    // gone; Escape closes it, a second one leaves the menu bar.
    void TheFileMenuOpensAfterTheMessage(const std::set<std::string>& before, const std::string& typed)
    {
        const std::string menu = NewWindowSince(before);
        ASSERT_FALSE(menu.empty()) << "Alt+F, typed " << typed << ", was lost";
        EXPECT_FALSE(IsDialog(menu)) << "not the File menu: " << X({"getwindowname", menu});
        Keys({"Escape"});
        ASSERT_TRUE(Gone(menu, 10000)) << "Escape left the menu open";
        Keys({"Escape"});
    }

    // The steps of a paste journey in each of them, opened in turn; what they paste into.
    std::vector<PasteTarget> InEachPasteTarget(const std::function<void(const PasteTarget&)>& steps)
    {
        std::vector<PasteTarget> rows = StartForPastes();
        for (const PasteTarget& row : rows) {
            SCOPED_TRACE(row.document);
            OpenPlate(row.document);
            if (!HasFatalFailure()) steps(row);
            if (HasFatalFailure()) break;
        }
        return rows;
    }

    // A report file of one text box in the detail band, in the data folder.
    void WriteReport(const std::string& name) const
    {
        vyn::RPReport report;
        report.SetName("Keys");
        auto box = std::make_unique<vyn::RPObjectTextBox>();
        box->PlaceTwips(100, 50, 3000, 400);
        box->StoreContents("Sample");
        report.Band(vyn::bandDetail).AddObject(std::move(box));
        const std::vector<std::uint8_t> bytes = vyn::QRepDoc::FileBytes(report);
        std::ofstream(Data(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }

    // What the other programs offer on the clipboard in the paste journeys (text, a whole plate, a
    // picture) and the report the designer opens, in the data folder; then the program started.
    void StartWithWhatThePastesOffer()
    {
        std::ofstream(Data("words.txt")) << "words";
        std::ofstream(Data("whole.txt")) << WholePlateText(1);
        vyn::test::WriteAll(Data("green.wmf"), vyn::test::GreenRectangleWmf());
        WriteReport("Keys.qrp");
        ASSERT_TRUE(StartProgram());
    }

    // The objects of the report file, in all its bands; -1 when it cannot be read.
    int ReportObjects(const std::string& name) const
    {
        vyn::QRepDoc doc;
        doc.SetDocPath(Data(name));
        if (!doc.ReadFile()) return -1;
        std::size_t n = 0;
        for (int band = vyn::bandPageHeader; band <= vyn::bandPageFooter; ++band)
            n += doc.Report().Band(band).Objects().size();
        return static_cast<int>(n);
    }

    // A new report in the designer: Definition > Reports ..., New, OK in its sections dialog.
    void NewReport()
    {
        Keys({"alt+d", "r", "r", "Return"});
        ASSERT_FALSE(WaitForWindow("^Report List Manipulation$", 20000).empty()) << "shown:" << ShownTitles();
        Keys({"alt+n"});
        const std::string sections = WaitForWindow("^Report Sections$", 20000);
        ASSERT_FALSE(sections.empty()) << "shown:" << ShownTitles();
        Keys({"Return"});
        ASSERT_TRUE(Gone(sections));
    }

    // The program with Demo.plt, and a new report with a text box in its Page Header, which the
    // designer, the second child window, shows at the top of its view (Tools > Text Box, a drag);
    // then Tools > Attributes: the attribute window, captioned with the report's title, has the
    // keyboard and edits the box's Contents.
    void TextBoxWithAttributes(std::string& attributes)
    {
        ASSERT_TRUE(StartProgram());
        OpenPlate("Demo.plt");
        ASSERT_NO_FATAL_FAILURE(NewReport());
        ASSERT_TRUE(HasKeyboard(main_));
        const Place mainAt = Where(main_);
        const auto x = [&](int dx) { return std::to_string(mainAt.x + dx); };
        const auto y = [&](int dy) { return std::to_string(mainAt.y + dy); };
        Keys({"alt+t", "t"});
        X({"mousemove", x(406), y(305), "mousedown", "1"});
        X({"mousemove", x(480), y(320)});
        X({"mousemove", x(580), y(340), "mouseup", "1"});
        Keys({"alt+t", "a"});
        attributes = WaitForWindow("^Report1$", 20000);
        ASSERT_FALSE(attributes.empty()) << "no attribute window; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(attributes));
    }

    // The window manager's close of a window, as its close button or Alt+F4 gives it: the
    // window manager sends the window WM_DELETE_WINDOW. Only under a window manager.
    void WindowManagerClose(const std::string& window) const
    {
        ASSERT_TRUE(UnderWindowManager()) << "no window manager to close a window";
        Run({wmctrl_, "-i", "-c", window});
    }

    // A program with the arguments, on this test's display; what it printed, blanks trimmed.
    // What it wrote to its error stream goes to `errors` when asked for, else nowhere.
    std::string Run(std::vector<std::string> args, bool trim = true, std::string* errors = nullptr) const
    {
        std::vector<std::string> env = Environment();
        int fds[2], errFds[2] = {-1, -1};
        if (::pipe(fds) != 0) return {};
        if (errors && ::pipe(errFds) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return {};
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            if (errors) ::dup2(errFds[1], 2);
            else if (null >= 0) ::dup2(null, 2);
            ::close(fds[0]);
            ::close(fds[1]);
            if (errors) {
                ::close(errFds[0]);
                ::close(errFds[1]);
            }
            ::execve(args[0].c_str(), Pointers(args).data(), Pointers(env).data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (errors) ::close(errFds[1]);
        const auto readAll = [](int fd) {
            std::string text;
            char buf[512];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) break;
                text.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fd);
            return text;
        };
        // The error stream is read after the output: the tools asked for it write a few lines.
        std::string out = readAll(fds[0]);
        if (errors) *errors = readAll(errFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (trim && !out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
        return out;
    }

    // Another program that takes the clipboard and offers the file's bytes under the type, on
    // this test's display (xclip, in the foreground); empty when it has not taken it within the
    // time. Ended with the test.
    bool OtherProgramOffers(const std::string& type, const std::string& file)
    {
        xclip_ = InPath("xclip");
        if (xclip_.empty()) {
            ADD_FAILURE() << "xclip is needed (scripts/install-deps.sh)";
            return false;
        }
        // xclip ends on the error its late answer brings back when the asker of a question has
        // given up and gone: on a busy machine the program's own bounded question about the new
        // holder may be answered after the program stopped waiting. The clipboard is then without
        // a holder, as after a copying program ended; it is taken afresh, as the user would copy
        // again. An xclip that ended well had the clipboard taken from it by another client: that
        // fails at once.
        std::string types;
        std::string xclip;
        for (int tries = 0; tries < 3; ++tries) {
            StopOwner();
            owner_ = StartInBackground({xclip_, "-selection", "clipboard", "-quiet", "-t", type, file});
            int status = 0;
            bool ended = false;
            const bool offered = Within(10000, [&] {
                if ((types = ClipboardTypes()).find(type) != std::string::npos) return true;
                ended = owner_ > 0 && ::waitpid(owner_, &status, WNOHANG) == owner_;
                return ended;
            }) && !ended;
            if (offered) return true;
            if (!ended) {
                const char state = ProcessState(owner_);
                xclip = state == 0 ? "gone" : std::string("running, state ") + state;
                break;
            }
            owner_ = -1;
            xclip = HowItEnded(status);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) break;
        }
        // What a failure needs to be read: whether xclip still runs or how it ended, and what the
        // clipboard offered when last asked.
        std::cout << "[ evidence ] xclip, offering " << type << ": " << xclip << "; the clipboard offered when last asked: \""
                  << types << "\"" << std::endl;
        return false;
    }

    // The test's own program on the clipboard, offering the file's bytes under the type and
    // answering the request for them as the mode says (tests/app/windowsystem/ClipboardOwner.cpp):
    // late, in pieces, never, or by ending. False when it has not taken the clipboard in time.
    // With PRIMARY as the selection it holds the X selection instead, what the middle button pastes.
    // A log file, when named, gets a line for each question what it offers.
    bool HolderAnswers(const std::string& mode, const std::string& type, const std::string& file,
                       const std::string& selection = "CLIPBOARD", const std::string& log = "")
    {
#ifdef VYN_CLIPBOARD_OWNER
        xclip_ = InPath("xclip");
        if (xclip_.empty()) {
            ADD_FAILURE() << "xclip is needed (scripts/install-deps.sh)";
            return false;
        }
        StopOwner();
        holderFile_ = file;
        std::vector<std::string> argv{VYN_CLIPBOARD_OWNER, mode, type, file, selection};
        if (!log.empty()) argv.push_back(log);
        owner_ = StartInBackground(argv);
        const std::string which = selection == "PRIMARY" ? "primary" : "clipboard";
        // Until the new holder has taken the selection the question goes to the one before,
        // which may be stopped: each question is cut after two seconds and asked again.
        const std::string timeout = InPath("timeout");
        return Within(10000, [&] {
            return Run({timeout, "-s", "KILL", "2", xclip_, "-selection", which, "-t", "TARGETS", "-o"}).find(type) !=
                   std::string::npos;
        });
#else
        (void)mode, (void)type, (void)file, (void)selection, (void)log;
        ADD_FAILURE() << "the test's clipboard holder was not built (no libxcb)";
        return false;
#endif
    }

    // The types the clipboard's holder offers, one a line, as another program asks for them.
    std::string ClipboardTypes() const { return Run({xclip_, "-selection", "clipboard", "-t", "TARGETS", "-o"}); }

    // The clipboard's bytes under the type, as another program reads them.
    std::string ClipboardBytes(const std::string& type) const
    {
        return Run({xclip_, "-selection", "clipboard", "-t", type, "-o"}, false);
    }

    // The reads of its data the test's last holder (HolderAnswers) has seen end so far, in the
    // order they ended: how long each waited on the holder, in milliseconds of its own clock.
    std::vector<long long> HolderReadTimes() const
    {
        std::ifstream in(holderFile_ + ".reads");
        std::vector<long long> waited;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) waited.push_back(std::atoll(line.c_str()));
        return waited;
    }

    // How many reads of its data the test's last holder has seen end so far.
    std::size_t HolderReads() const { return HolderReadTimes().size(); }

    // The read of the holder's data that ended after the first `before`: it waited on the test's
    // holder no longer than the program's own bound for each of the holder's answers (a second),
    // as the holder timed it on its own clock (ClipboardOwner.cpp), so that neither the program's
    // work before and after the read nor the test's own slowness counts. The margin is for the
    // program's user thread, which runs its timers and paints meanwhile, on a busy machine. A read
    // that waits on a holder that never answers never ends; one through the toolkit's own read
    // asks from a window that stays, and the holder sees no read end either.
    void ExpectTheReadKeptItsBound(std::size_t before) const
    {
        long long waited = -1;
        const bool ended = Within(10000, [&] {
            const std::vector<long long> reads = HolderReadTimes();
            if (reads.size() > before) waited = reads[before];
            return waited >= 0;
        });
        ASSERT_TRUE(ended) << "the holder saw no read of its data end";
        EXPECT_LT(waited, vyn::test::OwnBoundLimitMs(kPasteAnswerMs, 2000, vyn::test::kNeverAnswers))
            << "the read waited on the holder";
    }
    // How long a paste waits for each answer of the clipboard's holder.
    static constexpr long long kPasteAnswerMs = 1000;

    // The other program holding the clipboard stops answering, as a hung program does; true once
    // it stands stopped, false when it had ended.
    [[nodiscard]] bool OwnerHangs() const { return vyn::test::HoldStill(owner_); }

    // Another program holds the clipboard as OtherProgramOffers has it, and hangs. xclip ends on
    // the error its late answer brings back when the asker of a question has given up and gone
    // (on a busy machine the holder may not run for a while): stopped just then, it has ended
    // already and the clipboard has no holder at all. It is taken afresh until it is stopped
    // while it still holds the clipboard.
    bool OtherProgramOffersAndHangs(const std::string& type, const std::string& file)
    {
        for (int tries = 0; tries < 3; ++tries) {
            if (!OtherProgramOffers(type, file)) return false;
            if (OwnerHangs()) return true;
        }
        return false;
    }

    // The state letter of a process of the test's (T stopped, Z ended), 0 when there is none.
    static char ProcessState(pid_t pid) { return vyn::test::ProcessState(pid); }

    // The clipboard's holder as it stands, set aside: the next holder takes the clipboard from
    // it, as another program's copy does, instead of ending it first. The caller may go on with
    // it and see it end; whatever the journey does, it is continued and ended with the others.
    pid_t& SetOwnerAside()
    {
        StopOwner(asideOwner_);
        asideOwner_ = owner_;
        owner_ = -1;
        return asideOwner_;
    }

    void StopOwner() { StopOwner(owner_); }
    static void StopOwner(pid_t& owner)
    {
        if (owner > 0) ::kill(owner, SIGCONT);
        Stop(owner);
    }

    // The window system stops answering for a while, as a swamped X server does, and then
    // answers again: every program on the display is held up at its next question to it.
    void WindowSystemStalled(int ms)
    {
        ASSERT_GT(server_, 0);
        ::kill(server_, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(server_, SIGCONT);
    }

    // Another program with its window on this test's display (xmessage), as a user has beside
    // this one; ended by the caller.
    pid_t OtherProgramWindow(const std::string& text) const
    {
        const std::string xmessage = InPath("xmessage");
        if (xmessage.empty()) return -1;
        return StartInBackground({xmessage, "-geometry", "+5+5", text});
    }

    std::string main_;
    std::string holderFile_;  // the data of the test's last clipboard holder
    // The standard descriptors the program is started without, as some launchers start it.
    std::vector<int> closedStreams_;
    // The program's standard error is a pipe whose reader has gone (a pager or a log reader
    // that ended before it).
    bool errorToGonePipe_ = false;
    // Variables of the program's environment beyond the fixture's own, and those it goes without.
    std::map<std::string, std::string> extraEnv_;
    std::set<std::string> removedEnv_;
    pid_t Program() const { return vyn_; }
    // Whether the process has written on a local connection what the other end has not read
    // yet (as ss shows it): a request on its way to a program held still has arrived.
    bool SentUnread(pid_t writer) const
    {
        static const std::string ss = InPath("ss");
        if (ss.empty()) {
            ADD_FAILURE() << "ss is needed (scripts/install-deps.sh)";
            return false;
        }
        const std::string by = "pid=" + std::to_string(writer) + ",";
        std::stringstream lines(Run({ss, "-x", "-p", "-H"}));
        for (std::string line; std::getline(lines, line);) {
            if (line.find(by) == std::string::npos) continue;
            std::istringstream fields(line);
            std::string netid, state;
            long received = 0, sent = 0;
            if (fields >> netid >> state >> received >> sent && sent > 0) return true;
        }
        return false;
    }
    // The X display the program is started on.
    const std::string& Display() const { return display_; }
    // Ends the program as it stands, for a journey that starts it again.
    void StopProgram() { Stop(vyn_); }

    // Another program on this test's display, as a user starts it beside this one; its process id.
    pid_t StartOther(std::vector<std::string> argv) const
    {
        std::vector<std::string> env = Environment();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // As a desktop starts a program; and held still by some journeys.
            vyn::test::GroupOfItsOwn();
            ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
            ::_exit(127);
        }
        return pid;
    }

    // A session bus of the test's own, as a desktop starts one: the daemon forks away and names
    // its address and its process, which the caller ends. No address (and the test failed) when
    // none came up.
    struct SessionBus {
        std::string address;
        pid_t pid = -1;
    };
    SessionBus StartSessionBus() const
    {
        const std::string dbus = InPath("dbus-daemon");
        if (dbus.empty()) {
            ADD_FAILURE() << "dbus-daemon is needed (scripts/install-deps.sh)";
            return {};
        }
        const std::string said = Run({dbus, "--session", "--fork", "--print-address=1", "--print-pid=1"});
        std::stringstream lines(said);
        std::string address, pid;
        std::getline(lines, address);
        std::getline(lines, pid);
        if (address.empty() || pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
            ADD_FAILURE() << "no session bus: \"" << said << "\"";
            return {};
        }
        return {address, static_cast<pid_t>(std::stol(pid))};
    }

    // A second workstation: the program with settings of its own on the same data folder, on an
    // X server of its own (under a window manager of its own in that variant); its main window,
    // or empty. OnOther runs steps on that server with the helpers above.
    std::string StartOtherWorkstation()
    {
        fs::create_directories(dir_ + "/config2");
        std::string found;
        OnOther([&] {
            StartServer();
            if (!Within(10000, [&] { return !X({"getdisplaygeometry"}).empty(); })) return;
            if (UnderWindowManager()) {
                wm2_ = StartInBackground({wmName_});
                if (!Within(20000, [&] { return !Run({wmctrl_, "-m"}).empty(); })) return;
            }
            config_ = "config2";
            std::vector<std::string> env = Environment();
            config_ = "config";
            std::vector<std::string> argv{VYN_PROGRAM};
            vyn2_ = ::fork();
            if (vyn2_ == 0) {
                vyn::test::GroupOfItsOwn();  // as the first program
                const int out = ::open((dir_ + "/vyn2.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (out >= 0) {
                    ::dup2(out, 1);
                    ::dup2(out, 2);
                }
                if (::chdir((dir_ + "/data").c_str()) != 0) ::_exit(126);
                ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
                ::_exit(127);
            }
            found = WaitForWindow("^Vyn32$", 60000);
        });
        return found;
    }

    void OnOther(const std::function<void()>& steps)
    {
        std::swap(display_, display2_);
        std::swap(server_, server2_);
        steps();
        std::swap(display_, display2_);
        std::swap(server_, server2_);
    }

    pid_t vyn2_ = -1, wm2_ = -1, server2_ = -1;
    std::string display2_;

private:
    std::string config_ = "config";
    std::unique_ptr<vyn::emu::ReaderEmulator> reader_;
    pid_t owner_ = -1, asideOwner_ = -1;
    std::string xclip_;
    std::vector<std::string> Environment() const
    {
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const auto eq = kv.find('=');
            if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        vars["DISPLAY"] = display_;
        vars["HOME"] = dir_ + "/home";
        vars["VYN_CONFIG_DIR"] = dir_ + "/" + config_;
        vars["VYN_DATA_DIR"] = dir_ + "/data";
        vars["XDG_RUNTIME_DIR"] = dir_ + "/run";
        vars["QT_QPA_PLATFORM"] = "xcb";
        for (const auto& [k, v] : extraEnv_) vars[k] = v;
        for (const std::string& k : removedEnv_) vars.erase(k);
        std::vector<std::string> env;
        for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
        return env;
    }

    // Xvfb on the first free display, which it names on a pipe once it takes connections. It
    // never resets: a server resets when its last client leaves and refuses whoever connects
    // meanwhile, and the fixture's own short-lived checks (xdotool, wmctrl) are such clients,
    // so on a busy machine the program or the window manager would be refused at random. It
    // repeats no key: xdotool presses and releases each key at once, but a busy machine can hold
    // it (or the server) between the two for longer than the repeat's delay, and the key would
    // then be typed several times, as if the user had held it down.
    void StartServer()
    {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        server_ = ::fork();
        if (server_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            std::vector<std::string> argv{xvfb_, "-displayfd", std::to_string(fds[1]), "-noreset", "-r", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
            ::execv(argv[0].c_str(), Pointers(argv).data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // Waited for as long as Xvfb runs: it names the display once it takes connections, and
        // the pipe closes if it ends first. A busy machine starts it late, so no fixed time
        // short of the test's own limit is the bound; only a server that neither answers nor
        // ends within minutes is given up.
        std::string number;
        std::string how = "it still ran after two minutes";
        const auto end = Clock::now() + std::chrono::minutes(2);
        for (char c = 0; c != '\n' && Clock::now() < end;) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            if (::read(fds[0], &c, 1) != 1) {
                int status = 0;
                if (Within(2000, [&] { return ::waitpid(server_, &status, WNOHANG) == server_; })) {
                    how = HowItEnded(status);
                    server_ = -1;
                }
                break;
            }
            if (c != '\n') number += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb named no display: " << how;
        display_ = ":" + number;
    }

    // A program on this test's display, in the background, with nothing to read and its output
    // dropped.
    pid_t StartInBackground(std::vector<std::string> argv) const
    {
        std::vector<std::string> env = Environment();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The clipboard's holder started so is held still by some journeys.
            vyn::test::GroupOfItsOwn();
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
            ::_exit(127);
        }
        return pid;
    }

    // The window manager on this test's display, once it manages the screen.
    void StartWindowManager()
    {
        wm_ = StartInBackground({wmName_});
        ASSERT_TRUE(Within(20000, [&] { return !Run({wmctrl_, "-m"}).empty(); })) << GetParam() << " did not start";
    }

    std::string xvfb_, xdotool_, xwininfo_, wmctrl_, wmName_, dir_, display_;
    pid_t server_ = -1, wm_ = -1, vyn_ = -1;

protected:
    // ---- printing while the user turns to another program

    // The shared print server, for one journey: the server's settings reach this test's programs
    // through its environment, which is as it was again, with the server removed, at the end.
    struct JourneyPrintServer {
        vyn::test::PrintServer& server = vyn::test::PrintServer::Shared();
        std::map<std::string, std::optional<std::string>> kept;
        JourneyPrintServer()
        {
            for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME"})
                kept[name] = std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt;
        }
        ~JourneyPrintServer()
        {
            server.Remove();
            for (const auto& [name, value] : kept)
                value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        JourneyPrintServer(const JourneyPrintServer&) = delete;
        JourneyPrintServer& operator=(const JourneyPrintServer&) = delete;
    };

    // The jobs the server has printed on the printer.
    static int JobsOn(const vyn::test::PrintServer& server, const std::string& printer)
    {
        int n = 0;
        for (const std::string& job : server.Jobs())
            if (job.rfind(printer + "-", 0) == 0) ++n;
        return n;
    }

    // The paper of a printout as the printer printed it, "landscape" or "portrait": the print
    // server's filter fits a turned page onto the printer's upright paper, so the words of a
    // printout printed turned stand on their side, taller than wide.
    std::string PaperOfPrintout(const std::string& pdf) const
    {
        const std::string words = Run({"/bin/sh", "-c", "pdftotext -bbox '" + pdf + "' - | grep -m1 '>Method<'"}, false);
        auto at = [&](const char* name) {
            const std::size_t i = words.find(std::string(name) + "=\"");
            return i == std::string::npos ? 0.0 : std::atof(words.c_str() + i + std::strlen(name) + 2);
        };
        return at("yMax") - at("yMin") > at("xMax") - at("xMin") ? "landscape" : "portrait";
    }

    // File > Print: the keys given in the print dialog, which has the keyboard, the text typed
    // after them, then OK.
    void PrintFromTheMenu(const std::vector<std::string>& keys, const std::string& typed = "")
    {
        Keys({"alt+f", "p"});
        const std::string dialog = WaitForWindow("^Print$", 20000);
        ASSERT_FALSE(dialog.empty()) << "File > Print showed no print dialog; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(dialog));
        if (!keys.empty()) Keys(keys);
        if (!typed.empty()) X({"type", "--delay", "20", typed});
        Keys({"Return"});
        ASSERT_TRUE(Gone(dialog)) << "shown:" << ShownTitles();
    }

    // Another program's window that the user turns to (xmessage); the program ends with the object.
    struct OtherProgram {
        pid_t pid = -1;
        std::string window;
        ~OtherProgram() { Stop(pid); }
    };

    // The start of a journey that prints while the user turns to another program and back: the
    // print server with both printers as made and the A4 one the default; the other program's
    // window, there before the program starts; the program with the plate, active beside it.
    // beforeStart runs once the server stands, before the program starts (to put a line between).
    void StartPrintingBesideAnotherProgram(vyn::test::PrintServer& server, OtherProgram& other, const std::string& plate,
                                           const std::function<void()>& beforeStart = nullptr)
    {
        ASSERT_TRUE(server.Start()) << server.Error();
        server.ResetPrinters();
        server.Command(std::string("lpadmin -d ") + vyn::test::PrintServer::kA4);
        if (beforeStart) beforeStart();
        other.pid = StartOther({InPath("xmessage"), "-name", "vynother", "-geometry", "+600+500", "elsewhere"});
        other.window = OtherProgramsWindow("vynother");
        ASSERT_FALSE(other.window.empty()) << "the other program showed no window";
        ASSERT_TRUE(StartProgram({plate}));
        ASSERT_TRUE(HasKeyboard(main_));
        HandledSoFar();  // the plate is open
        ASSERT_GT(ActiveCaptionBlue(), 2000) << "the active plate window's caption is not where it is looked for";
    }

    // The program shows whether it is active in the caption of its plate window, below its tool
    // bar: blue while active, pale while another program is. The pixels of that blue shown.
    int ActiveCaptionBlue() const
    {
        const Strip top = ShownStrip(main_, 120);
        int blue = 0;
        for (int y = 0; y < top.height; ++y)
            for (int x = 0; x < top.width; ++x) {
                const unsigned char* p = top.At(x, y);
                blue += p[0] < 90 && p[1] >= 120 && p[1] <= 175 && p[2] > 180;
            }
        return blue;
    }

    // The user turns to the other program until the program shows itself inactive (the window
    // system tells it only once the keyboard has stayed away a moment), what happens meanwhile
    // happens, and the user comes back until it shows itself active again. Activation moves
    // between programs only under a window manager.
    void AwayAndBack(const OtherProgram& other, const std::function<void()>& meanwhile = nullptr)
    {
        X({"windowactivate", other.window});
        ASSERT_TRUE(Within(10000, [&] { return Focus().empty(); })) << "the other program did not get the keyboard";
        ASSERT_TRUE(Within(10000, [&] { return ActiveCaptionBlue() < 500; })) << "the program does not show itself inactive";
        if (meanwhile) meanwhile();
        X({"windowactivate", main_});
        ASSERT_TRUE(HasKeyboard(main_)) << "the program did not get the keyboard back";
        ASSERT_TRUE(Within(10000, [&] { return ActiveCaptionBlue() > 2000; })) << "the program does not show itself active";
        HandledSoFar();
    }

    // ---- the lists that take composed characters

    // Definition > Advanced calculations...: the method sheet, which has the keyboard, is given
    // the keys, the last of them Return, which ends the edit and then the sheet.
    void TypedIntoTheMethodSheet(const std::vector<std::string>& keys)
    {
        TypedIntoTheMethodSheet(keys, [] {});
    }
    // The same, typed into as `typing` types first.
    void TypedIntoTheMethodSheet(const std::vector<std::string>& keys, const std::function<void()>& typing)
    {
        Keys({"alt+d", "v"});
        const std::string sheet = WaitForWindow("^Calculation Definition$", 20000);
        ASSERT_FALSE(sheet.empty()) << "shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(sheet));
        typing();
        if (HasFatalFailure()) return;
        if (!keys.empty()) Keys(keys);
        ASSERT_TRUE(Gone(sheet)) << "Return did not end the edit and then the sheet; shown:" << ShownTitles();
    }

    // Definition > Names...: the Sample Names dialog, which has the keyboard, is typed into as
    // `typing` types, and its OK is clicked.
    void TypedIntoSampleNames(const std::function<void()>& typing)
    {
        Keys({"alt+d", "n"});
        const std::string names = WaitForWindow("^Sample Names$", 20000);
        ASSERT_FALSE(names.empty()) << "shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(names));
        typing();
        if (HasFatalFailure()) return;
        ClickAt(names, 0.53, 0.92);
        ASSERT_TRUE(Gone(names)) << "OK did not end the dialog; shown:" << ShownTitles();
    }

    // What the program has written on its output and error so far.
    std::string ProgramSaid() const
    {
        std::ifstream in(dir_ + "/vyn.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // ---- a line of the test's own before a bus or a daemon

    // The unix socket a D-Bus address names first ("unix:path=..." or "unix:abstract=..."); false
    // when it names none.
    static bool SocketOfAddress(const std::string& address, sockaddr_un& at, socklen_t& length)
    {
        at = {};
        at.sun_family = AF_UNIX;
        length = 0;
        for (const std::string key : {"path=", "abstract="}) {
            const auto k = address.find(key);
            if (address.rfind("unix:", 0) != 0 || k == std::string::npos) continue;
            std::string name = address.substr(k + key.size());
            name = name.substr(0, name.find_first_of(",;"));
            const std::size_t from = key[0] == 'a' ? 1 : 0;  // an abstract name after a zero
            if (name.empty() || from + name.size() >= sizeof at.sun_path) return false;
            std::memcpy(at.sun_path + from, name.data(), name.size());
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + from + name.size() + (from ? 0 : 1));
            return true;
        }
        return false;
    }

    // A line of the test's own before the bus or daemon at the address, standing in for one that
    // answers late or not at all: each piece read on either side is passed on `delayMs` after it
    // was read, and while the delay is kStuck nothing passes (what was held passes once the delay
    // is changed). The program is pointed at LineAddress() instead. A process of its own that
    // sleeps while it holds the pieces: to the program, which looks at the process at the other
    // end of its line, it is a daemon waiting on something, not one at work. Ended with EndLine.
    static constexpr int kStuck = -1;
    bool LineBefore(const std::string& address, int delayMs)
    {
        sockaddr_un daemon{};
        socklen_t daemonLength = 0;
        char folder[] = "/tmp/vyn-line.XXXXXX";
        if (!SocketOfAddress(address, daemon, daemonLength) || !::mkdtemp(folder)) {
            ADD_FAILURE() << "no address to stand before: \"" << address << "\"";
            return false;
        }
        lineFolder_ = folder;
        sockaddr_un own{};
        own.sun_family = AF_UNIX;
        std::snprintf(own.sun_path, sizeof own.sun_path, "%s/line", folder);
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int control[2], ready[2];
        if (listening < 0 || ::bind(listening, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 ||
            ::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(ready, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no line before " << address << ": " << std::strerror(errno);
            if (listening >= 0) ::close(listening);
            return false;
        }
        line_ = ::fork();
        if (line_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(control[1]);
            ::close(ready[0]);
            // Listened on here: the system names the process that listens as the other end of
            // each connection, and the program looks at that process to tell slow from hung. It
            // only waits, as a daemon waiting on something does; the bytes are passed on by a
            // process of its own, whose work would now and then read as a daemon at work.
            pid_t passer = ::listen(listening, 16) == 0 ? ::fork() : -1;
            if (passer == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::close(ready[1]);
                PassOn(listening, control[0], daemon, daemonLength, delayMs);
            }
            if (::write(ready[1], &passer, sizeof passer) != sizeof passer || passer < 0) ::_exit(1);
            ::close(ready[1]);
            ::close(listening);
            ::close(control[0]);
            int status = 0;
            while (::waitpid(passer, &status, 0) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(listening);
        ::close(control[0]);
        ::close(ready[1]);
        lineControl_ = control[1];
        pid_t passer = -1;
        const bool told = ::read(ready[0], &passer, sizeof passer) == sizeof passer;
        ::close(ready[0]);
        if (!told || passer <= 0) {
            ADD_FAILURE() << "the line before " << address << " does not listen";
            return false;
        }
        linePasser_ = passer;
        return true;
    }
    std::string LineAddress() const { return "unix:path=" + lineFolder_ + "/line"; }
    // The line's delay from now on: the pieces it holds pass that long after they were read.
    void LineDelays(int delayMs) const
    {
        EXPECT_EQ(::write(lineControl_, &delayMs, sizeof delayMs), static_cast<ssize_t>(sizeof delayMs));
    }
    void EndLine()
    {
        if (lineControl_ >= 0) ::close(lineControl_);
        lineControl_ = -1;
        Stop(line_);
        linePasser_ = -1;
        std::error_code ec;
        if (!lineFolder_.empty()) std::filesystem::remove_all(lineFolder_, ec);
        lineFolder_.clear();
    }

    // The line's passer: accepts on `listening`, connects each connection to the daemon, and
    // passes what either side sends to the other as the delay says; a new delay comes on
    // `control`. It sleeps until a piece is due or something arrives.
    [[noreturn]] static void PassOn(int listening, int control, const sockaddr_un& daemon, socklen_t daemonLength, int delayMs)
    {
        struct Piece {
            Clock::time_point read;
            std::string bytes;  // none: the side it was read from has ended
        };
        struct Way {
            int from, to;
            std::deque<Piece> held;
            bool ended = false;  // nothing more comes from `from`
        };
        std::deque<Way> ways;
        for (;;) {
            // What is due passes; a side that takes no more for now is waited for.
            auto wake = Clock::time_point::max();
            for (Way& w : ways) {
                while (delayMs != kStuck && !w.held.empty()) {
                    Piece& p = w.held.front();
                    const auto due = p.read + std::chrono::milliseconds(delayMs);
                    if (Clock::now() < due) {
                        wake = std::min(wake, due);
                        break;
                    }
                    if (p.bytes.empty()) {
                        ::shutdown(w.to, SHUT_WR);
                        w.held.pop_front();
                        continue;
                    }
                    const ssize_t n = ::send(w.to, p.bytes.data(), p.bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                        wake = std::min(wake, Clock::now() + std::chrono::milliseconds(10));
                        break;
                    }
                    if (n < 0) {
                        w.held.clear();  // the other side has gone
                        break;
                    }
                    p.bytes.erase(0, static_cast<std::size_t>(n));
                    if (p.bytes.empty()) w.held.pop_front();
                }
            }
            std::vector<pollfd> looks{{listening, POLLIN, 0}, {control, POLLIN, 0}};
            for (const Way& w : ways) looks.push_back({w.ended ? -1 : w.from, POLLIN, 0});
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
            ::poll(looks.data(), looks.size(), wake == Clock::time_point::max() ? -1 : static_cast<int>(std::max<long long>(left, 0)));
            if (looks[1].revents) {
                int next = 0;
                if (::read(control, &next, sizeof next) != sizeof next) ::_exit(0);  // the test has gone
                delayMs = next;
            }
            for (std::size_t i = 0; i < ways.size(); ++i) {
                Way& w = ways[i];
                if (w.ended || looks[i + 2].revents == 0) continue;
                char buf[65536];
                const ssize_t n = ::recv(w.from, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) {
                    w.held.push_back({Clock::now(), std::string(buf, static_cast<std::size_t>(n))});
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    w.ended = true;
                    w.held.push_back({Clock::now(), {}});
                }
            }
            if (looks[0].revents & POLLIN) {
                const int program = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
                const int toDaemon = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (program >= 0 && toDaemon >= 0 &&
                    ::connect(toDaemon, reinterpret_cast<const sockaddr*>(&daemon), daemonLength) == 0) {
                    ways.push_back({program, toDaemon, {}});
                    ways.push_back({toDaemon, program, {}});
                } else {
                    if (program >= 0) ::close(program);
                    if (toDaemon >= 0) ::close(toDaemon);
                }
            }
        }
    }

    // The line: its process, the one that passes its bytes on (which holds its connections),
    // the end its delays are written to, its folder.
    pid_t line_ = -1, linePasser_ = -1;
    int lineControl_ = -1;
    std::string lineFolder_;

    // ---- the desktop's global-menu registrar

    // The registrar's line to the bus: messages written and read, little-endian.
    struct RegistrarLine {
        int fd = -1;
        std::uint32_t serial = 0;
        std::string in;

        static void Pad(std::string& m, std::size_t to)
        {
            while (m.size() % to) m.push_back('\0');
        }
        static void U32(std::string& m, std::uint32_t v)
        {
            Pad(m, 4);
            m.append(reinterpret_cast<const char*>(&v), 4);  // little-endian, as the header says
        }
        static void Field(std::string& m, char code, char type, const std::string& value)
        {
            Pad(m, 8);
            m += {code, 1, type, '\0'};
            if (type == 'g') {
                m.push_back(static_cast<char>(value.size()));
            } else {
                U32(m, static_cast<std::uint32_t>(value.size()));
            }
            m += value;
            m.push_back('\0');
        }
        // A message of the type: a call when member is given, else a reply to replyTo for `to`.
        std::string Message(char type, const std::string& member, std::uint32_t replyTo, const std::string& to,
                            const std::string& signature = {}, const std::string& body = {})
        {
            std::string m{'l', type, 0, 1};
            U32(m, static_cast<std::uint32_t>(body.size()));
            U32(m, ++serial);
            U32(m, 0);
            if (!member.empty()) {
                Field(m, 1, 'o', "/org/freedesktop/DBus");
                Field(m, 2, 's', "org.freedesktop.DBus");
                Field(m, 3, 's', member);
                Field(m, 6, 's', "org.freedesktop.DBus");
            } else {
                Pad(m, 8);
                m += {5, 1, 'u', '\0'};
                U32(m, replyTo);
                if (!to.empty()) Field(m, 6, 's', to);
            }
            if (!signature.empty()) Field(m, 8, 'g', signature);
            const auto fields = static_cast<std::uint32_t>(m.size() - 16);
            std::memcpy(&m[12], &fields, 4);
            Pad(m, 8);
            return m + body;
        }
        bool Send(const std::string& bytes) const
        {
            return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
        }
        // The next whole message: its type, flags, serial, sender and member; false when the line ended.
        bool Next(char& type, char& flags, std::uint32_t& at, std::string& sender, std::string& member)
        {
            for (;;) {
                if (in.size() >= 16 && in[0] == 'l') {
                    std::uint32_t body = 0, fields = 0;
                    std::memcpy(&body, &in[4], 4);
                    std::memcpy(&at, &in[8], 4);
                    std::memcpy(&fields, &in[12], 4);
                    const std::size_t size = 16 + ((fields + 7) & ~std::size_t{7}) + body;
                    if (in.size() >= size) {
                        type = in[1];
                        flags = in[2];
                        sender.clear();
                        member.clear();
                        for (std::size_t f = 16; f + 4 <= 16 + fields;) {
                            f = (f + 7) & ~std::size_t{7};
                            if (f + 4 > 16 + fields) break;
                            const char code = in[f], kind = in[f + 2];
                            f += 4;
                            if (kind == 's' || kind == 'o') {
                                f = (f + 3) & ~std::size_t{3};
                                std::uint32_t n = 0;
                                std::memcpy(&n, &in[f], 4);
                                if (code == 7) sender = in.substr(f + 4, n);
                                if (code == 3) member = in.substr(f + 4, n);
                                f += 4 + n + 1;
                            } else if (kind == 'u') {
                                f = ((f + 3) & ~std::size_t{3}) + 4;
                            } else if (kind == 'g') {
                                f += 1 + static_cast<unsigned char>(in[f]) + 1;
                            } else {
                                break;
                            }
                        }
                        in.erase(0, size);
                        return true;
                    }
                }
                char buf[4096];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) return false;
                in.append(buf, static_cast<std::size_t>(n));
            }
        }
    };

    // A stand-in for the desktop's global-menu registrar, in a process of its own: it owns the
    // registrar's name on the session bus at the address and answers every call made to it at
    // once, with nothing. The log gets "(owned)" once the name is its, then each call's member,
    // one a line, as it comes. It ends when the bus closes the line, or with the test.
    [[noreturn]] static void ServeAsMenuRegistrar(const std::string& address, const std::string& log)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        RegistrarLine line;
        line.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un at{};
        socklen_t length = 0;
        if (line.fd < 0 || !SocketOfAddress(address, at, length) ||
            ::connect(line.fd, reinterpret_cast<const sockaddr*>(&at), length) != 0)
            ::_exit(1);
        std::string uid;
        for (const char c : std::to_string(::getuid())) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
            uid += hex;
        }
        if (!line.Send(std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n")) ::_exit(1);
        std::string said;
        while (said.find("\r\n") == std::string::npos) {
            char c = 0;
            if (::recv(line.fd, &c, 1, 0) != 1) ::_exit(1);
            said += c;
        }
        if (said.rfind("OK ", 0) != 0) ::_exit(1);
        // Hello, then the registrar's name, taken from no one and given to no one.
        std::string name = "com.canonical.AppMenu.Registrar", body;
        RegistrarLine::U32(body, static_cast<std::uint32_t>(name.size()));
        body += name;
        body.push_back('\0');
        RegistrarLine::U32(body, 4);
        if (!line.Send("BEGIN\r\n" + line.Message(1, "Hello", 0, {}) + line.Message(1, "RequestName", 0, {}, "su", body))) ::_exit(1);
        std::ofstream out(log, std::ios::app);
        // The bus answers in the order asked: Hello first, then the name.
        int returns = 0;
        for (;;) {
            char type = 0, flags = 0;
            std::uint32_t serial = 0;
            std::string sender, member;
            if (!line.Next(type, flags, serial, sender, member)) ::_exit(0);
            if (type == 2 && ++returns == 2) out << "(owned)" << std::endl;
            if (type != 1) continue;
            out << member << std::endl;
            if ((flags & 1) == 0) line.Send(line.Message(2, {}, serial, sender));
        }
    }
};

}  // namespace keyboard_comes_back
