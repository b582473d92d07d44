// The built program on an X server of its own, driven with real key presses and clicks (xdotool):
// after each kind of window the program opens has closed (the preview, the Expression Wizard
// after an insert, a file dialog, a message box, a designer dialog) the keyboard is back in the
// program, so that Alt+F opens the File menu with no click; a plate opened from an empty main
// window has it too. Which window the window system gives the keyboard to is what the in-process
// tests cannot see: they post their keys to the widgets themselves.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "reports/QRepDoc.h"
#include "reports/RPObjectTextBox.h"
#include "reports/RPReport.h"
#include "reports/RPSection.h"

extern char** environ;

namespace keyboard_comes_back {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string InPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return {};
}

std::vector<char*> Pointers(std::vector<std::string>& v)
{
    std::vector<char*> p;
    for (std::string& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Polls the condition every 50 ms until it holds or the time is up.
bool Within(int ms, const std::function<bool()>& holds)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (holds()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Ends a process this test started, by its id: asked first, then made to.
void Stop(pid_t& pid)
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
        if (UnderWindowManager()) StartWindowManager();
    }

    void TearDown() override
    {
        Stop(vyn_);
        Stop(wm_);
        Stop(server_);
        // A sanitizer build of the program reports its faults into its output.
        std::ifstream log(dir_ + "/vyn.log");
        for (std::string line; std::getline(log, line);)
            if (line.find("AddressSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos)
                ADD_FAILURE() << "the program: " << line;
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    std::string Data(const std::string& name) const { return dir_ + "/data/" + name; }

    // The program as a user starts it, in its data folder, with these arguments; true once its
    // main window shows.
    bool StartProgram(const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv{VYN_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = Environment();
        const std::string log = dir_ + "/vyn.log";
        vyn_ = ::fork();
        if (vyn_ == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            if (::chdir((dir_ + "/data").c_str()) != 0) ::_exit(126);
            ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
            ::_exit(127);
        }
        main_ = WaitForWindow("^Vyn32$", 60000);
        if (main_.empty()) {
            std::ifstream said(log);
            std::stringstream all;
            all << said.rdbuf();
            ADD_FAILURE() << "no main window; the program said:\n" << all.str();
        }
        return !main_.empty();
    }

    // xdotool with the arguments, on this test's display; what it printed, blanks trimmed.
    std::string X(std::vector<std::string> args) const
    {
        args.insert(args.begin(), xdotool_);
        return Run(std::move(args));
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

    // Returns once the program has handled every key and click before: the File menu that Alt+F
    // opens comes up only then. Escape closes the menu, a second one leaves the menu bar, and
    // the keyboard is where it was.
    void HandledSoFar()
    {
        const std::set<std::string> before = Shown();
        Keys({"alt+f"});
        const std::string menu = NewWindowSince(before);
        ASSERT_FALSE(menu.empty()) << "Alt+F opened no menu";
        Keys({"Escape", "Escape"});
        ASSERT_TRUE(Gone(menu, 10000)) << "Escape left the menu open";
    }

    // A window of the program shown since then, with that title when one is given, within ten
    // seconds; empty if none.
    std::string NewWindowSince(const std::set<std::string>& before, const std::string& title = "") const
    {
        std::string found;
        Within(10000, [&] {
            for (const std::string& id : Shown())
                if (!before.count(id) && (title.empty() || X({"getwindowname", id}) == title)) found = id;
            return !found.empty();
        });
        return found;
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

    // The window manager's close of a window, as its close button or Alt+F4 gives it: the
    // window manager sends the window WM_DELETE_WINDOW. Only under a window manager.
    void WindowManagerClose(const std::string& window) const
    {
        ASSERT_TRUE(UnderWindowManager()) << "no window manager to close a window";
        Run({wmctrl_, "-i", "-c", window});
    }

    // A program with the arguments, on this test's display; what it printed, blanks trimmed.
    std::string Run(std::vector<std::string> args) const
    {
        std::vector<std::string> env = Environment();
        int fds[2];
        if (::pipe(fds) != 0) return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execve(args[0].c_str(), Pointers(args).data(), Pointers(env).data());
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string out;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
        return out;
    }

    std::string main_;

private:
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
        vars["VYN_CONFIG_DIR"] = dir_ + "/config";
        vars["VYN_DATA_DIR"] = dir_ + "/data";
        vars["XDG_RUNTIME_DIR"] = dir_ + "/run";
        vars["QT_QPA_PLATFORM"] = "xcb";
        std::vector<std::string> env;
        for (const auto& [k, v] : vars) env.push_back(k + "=" + v);
        return env;
    }

    // Xvfb on the first free display, which it names on a pipe once it takes connections.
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
            std::vector<std::string> argv{xvfb_, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
            ::execv(argv[0].c_str(), Pointers(argv).data());
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        const auto end = Clock::now() + std::chrono::seconds(20);
        for (char c = 0; c != '\n' && Clock::now() < end;) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            if (::read(fds[0], &c, 1) != 1) break;
            if (c != '\n') number += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb named no display";
        display_ = ":" + number;
    }

    // The window manager on this test's display, once it manages the screen.
    void StartWindowManager()
    {
        std::vector<std::string> argv{wmName_};
        std::vector<std::string> env = Environment();
        wm_ = ::fork();
        if (wm_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            ::execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
            ::_exit(127);
        }
        ASSERT_TRUE(Within(20000, [&] { return !Run({wmctrl_, "-m"}).empty(); })) << GetParam() << " did not start";
    }

    std::string xvfb_, xdotool_, xwininfo_, wmctrl_, wmName_, dir_, display_;
    pid_t server_ = -1, wm_ = -1, vyn_ = -1;
};

TEST_P(KeyboardComesBack, AfterThePreviewClosesByEscapeOrByItsCloseButton)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    for (const bool byButton : {false, true}) {
        // File > Preview...: its letter is the second "e" of the menu.
        Keys({"alt+f", "e", "e", "Return"});
        const std::string preview = WaitForWindow("^Preview$", 20000);
        ASSERT_FALSE(preview.empty()) << "no preview; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(preview));
        if (byButton) {
            // The close button is the first of the preview's bar, at its top left.
            const Place at = Where(preview);
            X({"mousemove", std::to_string(at.x + 12), std::to_string(at.y + 12), "click", "1"});
        } else {
            Keys({"Escape"});
        }
        ASSERT_TRUE(Gone(preview)) << (byButton ? "the close button" : "Escape") << " left the preview open";
        ExpectAltFOpensTheFileMenu(byButton ? "the preview closed by its button" : "the preview closed by Escape");
    }
}

TEST_P(KeyboardComesBack, AfterTheExpressionWizardInserted)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    // Definition > Advanced calculations..., the Calculations page, its list, its edit.
    Keys({"alt+d", "v"});
    const std::string sheet = WaitForWindow("^Calculation Definition$", 20000);
    ASSERT_FALSE(sheet.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(sheet));
    Keys({"ctrl+Tab", "ctrl+Tab", "Tab", "F2", "shift+F10"});
    const std::string wizard = WaitForWindow("^Expression Wizard$", 20000);
    ASSERT_FALSE(wizard.empty()) << "Shift+F10 in the edit opened no Expression Wizard; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(wizard));
    // An item of the first category, inserted with Return, then Close with Escape. The insertion
    // focuses the sheet's edit behind the wizard, which hands the keyboard straight back to the
    // wizard; Escape follows once it has.
    Keys({"Tab", "Down", "Return"});
    ASSERT_TRUE(HasKeyboard(wizard));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(wizard));
    EXPECT_TRUE(HasKeyboard(sheet)) << "the sheet has not got the keyboard back";
    // Escape leaves the edit, Escape again cancels the sheet.
    Keys({"Escape", "Escape"});
    ASSERT_TRUE(Gone(sheet)) << "the keys after the wizard reached nothing";
    ExpectAltFOpensTheFileMenu("the method sheet closed after the wizard");
}

TEST_P(KeyboardComesBack, AfterAFileDialogIsCancelled)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    Keys({"ctrl+o"});
    const std::string open = WaitForWindow("^Open a plate$", 20000);
    ASSERT_FALSE(open.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(open));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(open));
    ExpectAltFOpensTheFileMenu("the file dialog cancelled");
}

TEST_P(KeyboardComesBack, AfterAMessageBox)
{
    std::ofstream(Data("Bad.plt")) << "not a plate\r\n";
    ASSERT_TRUE(StartProgram());
    const std::set<std::string> before = Shown();
    OpenPlate("Bad.plt");
    // The message names the file's fault; its caption is the program's, as the main window's.
    std::string box;
    ASSERT_TRUE(Within(20000, [&] {
        for (const std::string& id : Shown())
            if (!before.count(id) && X({"getwindowname", id}) == "Vyn32") box = id;
        return !box.empty();
    })) << "no message box";
    ASSERT_TRUE(HasKeyboard(box));
    Keys({"Return"});
    ASSERT_TRUE(Gone(box));
    ExpectAltFOpensTheFileMenu("the message box answered");
}

TEST_P(KeyboardComesBack, AfterADesignerDialog)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    // Definition > Reports ... ("r" also marks Results presentation), New, OK: the designer.
    Keys({"alt+d", "r", "r", "Return"});
    const std::string list = WaitForWindow("^Report List Manipulation$", 20000);
    ASSERT_FALSE(list.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(list));
    Keys({"alt+n"});
    const std::string sections = WaitForWindow("^Report Sections$", 20000);
    ASSERT_FALSE(sections.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(sections));
    Keys({"Return"});
    ASSERT_TRUE(Gone(sections));
    ASSERT_TRUE(Gone(list));
    ExpectAltFOpensTheFileMenu("the designer opened");
    // Tools > Set sections layout ..., the item below Pointer, closed with Escape.
    const std::set<std::string> before = Shown();
    Keys({"alt+t"});
    ASSERT_TRUE(Within(10000, [&] { return Shown().size() > before.size(); })) << "Alt+T opened no menu";
    Keys({"Down", "Return"});
    const std::string layout = WaitForWindow("^Report Sections$", 20000);
    ASSERT_FALSE(layout.empty()) << "no sections dialog from the designer; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(layout));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(layout));
    ExpectAltFOpensTheFileMenu("the designer's sections dialog cancelled");
}

TEST_P(KeyboardComesBack, WhenAPlateOpensFromAnEmptyMainWindow)
{
    ASSERT_TRUE(StartProgram());
    ExpectAltFOpensTheFileMenu("the program started");
    OpenPlate("Demo.plt");
    ExpectAltFOpensTheFileMenu("the plate opened");
}

// ---- designer: a window opened inside the main window takes the keys at once

// A report opened by File > Open: Tab goes through the three bands above its text box and then
// selects it, Ctrl+C and Ctrl+V copy it, Ctrl+S saves two boxes, with no click into the
// designer first.
TEST_P(KeyboardComesBack, ADesignerOpenedByFileOpenTakesTheKeysAtOnce)
{
    WriteReport("Keys.qrp");
    ASSERT_TRUE(StartProgram());
    OpenPlate("Keys.qrp");
    HandledSoFar();
    Keys({"Tab", "Tab", "Tab", "Tab", "ctrl+c", "ctrl+v", "ctrl+s"});
    EXPECT_TRUE(Within(10000, [&] { return ReportObjects("Keys.qrp") == 2; }))
        << "the keys did not reach the designer; the file holds " << ReportObjects("Keys.qrp") << " objects";
}

// A plate opened by File > Open copies its values with Ctrl+C; a plate without values handed
// over by a second start takes them with Ctrl+V, which changes it: closing it asks about it.
TEST_P(KeyboardComesBack, APlateOpenedByFileOpenOrHandedOverTakesTheKeysAtOnce)
{
    ASSERT_TRUE(StartProgram());
    {
        // The demo plate, which the first start installed, as it is before it is measured.
        std::ifstream in(Data("Demo.plt"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t from = text.find("DM96"), to = text.find("QEND");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
        text.erase(from, to - from);
        std::ofstream(Data("Empty.plt"), std::ios::binary) << text;
    }
    OpenPlate("Demo.plt");
    HandledSoFar();
    Keys({"ctrl+c"});
    EXPECT_EQ(Run({VYN_PROGRAM, Data("Empty.plt")}), "") << "the second start handed its name over";
    HandledSoFar();
    const std::set<std::string> before = Shown();
    Keys({"ctrl+v", "ctrl+F4"});
    const std::string box = NewWindowSince(before, "Vyn32");
    ASSERT_FALSE(box.empty()) << "closing the plate handed over asked nothing: Ctrl+C or Ctrl+V reached no plate";
    ASSERT_TRUE(HasKeyboard(box));
    Keys({"n"});
    ASSERT_TRUE(Gone(box));
    ExpectAltFOpensTheFileMenu("the plate handed over closed");
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, KeyboardComesBack, ::testing::Values("bare", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace keyboard_comes_back
