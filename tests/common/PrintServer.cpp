/*
 * Runs a CUPS scheduler of the test program's own under a temporary folder and drives it with the
 * CUPS command-line tools. MakeFolder writes the configuration once. Start forks cupsd into a
 * process group of its own, waits until its socket takes connections and makes the printers on the
 * first start. Stop, Freeze, Continue and Restart act on that same child through pid_. Command
 * runs each administration step as a shell line whose environment points at this server's socket,
 * configuration and home folder, so ResetPrinters, Jobs and WaitForJobsDone talk to it and not to
 * the machine's server.
 */
#include "PrintServer.h"

#include "CommandOutput.h"
#include "HeldStill.h"
#include "platform/core/Environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vyn::test {

namespace {

namespace fs = std::filesystem;

// The PDF driver of the Debian package cups-filters: its filter (pdftopdf) puts the job out as
// PDF on the printer's paper, and a file: device writes that into the file.
constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// The scheduler lives in sbin, which a user's PATH may lack.
std::string Tool(const char* name)
{
    // Tries the folders in this order and takes the first file this process may execute; empty
    // when none has it, which Start reports as cupsd missing.
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/usr/local/bin/", "/sbin/"}) {
        const std::string path = std::string(dir) + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// Wraps the text in single quotes for a shell, each quote inside closed, escaped and reopened:
// it's becomes 'it'\''s', so a path passes as one word whatever it holds.
std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// True once something accepts a connection on the socket; Start polls this to learn that cupsd
// listens.
bool Answers(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// False when the file could not be opened or the write failed, as the stream's state shows after
// writing.
bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path);
    f << text;
    return static_cast<bool>(f);
}

// Starts the shared server before the first test, failing with its Error() when it cannot, and
// removes it and its folder after the last.
class PrintServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        PrintServer& server = PrintServer::Shared();
        ASSERT_TRUE(server.Start()) << server.Error();
    }
    void TearDown() override { PrintServer::Shared().Remove(); }
};

}  // namespace

PrintServer& PrintServer::Shared()
{
    static PrintServer server;
    return server;
}

bool PrintServer::MakeFolder()
{
    // The folder is made once and reused by later starts; Remove clears dir_ so that the next
    // Start makes a new one.
    if (!dir_.empty()) return true;
    // mkdtemp replaces the six X in place with a unique suffix and creates the folder, so pattern
    // then names it.
    std::string pattern = (fs::temp_directory_path() / "vyn-cups-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error_ = "no temporary folder for the print server: " + std::string(std::strerror(errno));
        return false;
    }
    dir_ = pattern;
    // The filters run as cupsd's own user, which reads the spool below this folder.
    ::chmod(dir_.c_str(), 0755);
    for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out", "home"})
        fs::create_directories(fs::path(dir_) / sub);
    // Every path cupsd writes lies in the folder; FileDevice Yes lets printers use the file:
    // device URIs that AddPrinters gives them.
    const std::string files = "ServerRoot " + dir_ + "/conf\n" + "RequestRoot " + dir_ + "/spool\n" + "TempDir " + dir_ +
                              "/spool/tmp\n" + "CacheDir " + dir_ + "/cache\n" + "StateDir " + dir_ + "/state\n" +
                              "AccessLog " + dir_ + "/log/access_log\n" + "ErrorLog " + dir_ + "/log/error_log\n" +
                              "PageLog " + dir_ + "/log/page_log\n" + "Printcap " + dir_ + "/state/printcap\n" +
                              "FileDevice Yes\n";
    // Only the socket in this folder: no network, no browsing, no web interface.
    const std::string conf = "Listen " + Socket() +
                             "\n"
                             "Browsing Off\n"
                             "WebInterface No\n"
                             "LogLevel info\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /printers/" + std::string(kLocked) +
                             ">\n  AuthType Basic\n  Require valid-user\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // client.conf points CUPS clients reading CUPS_SERVERROOT at the same socket; in cupsd.conf
    // only kLocked's location asks for Basic authentication.
    if (!WriteFile(dir_ + "/conf/cups-files.conf", files) || !WriteFile(dir_ + "/conf/cupsd.conf", conf) ||
        !WriteFile(dir_ + "/conf/client.conf", "ServerName " + Socket() + "\n")) {
        error_ = "the print server's configuration could not be written in " + dir_;
        return false;
    }
    return true;
}

bool PrintServer::Start()
{
    if (Running()) return true;
    const std::string cupsd = Tool("cupsd");
    if (cupsd.empty()) {
        error_ = "cupsd is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    if (::access(kPdfDriver, R_OK) != 0) {
        error_ = std::string("the PDF printer driver ") + kPdfDriver + " is not installed (cups-filters)";
        return false;
    }
    // The environment is set in this process before the fork, so cupsd, the commands and the
    // program's own CUPS clients all see the same server.
    if (!MakeFolder()) return false;
    SetEnvironment("CUPS_SERVER", Socket());
    SetEnvironment("CUPS_SERVERROOT", dir_ + "/conf");
    // A user's printer options (lpoptions) live in the home folder: the server's own, so that
    // the options a test sets stay in its folder and the machine user's are not read.
    SetEnvironment("HOME", Home());

    const std::string conf = dir_ + "/conf/cupsd.conf", files = dir_ + "/conf/cups-files.conf";
    const std::string out = dir_ + "/log/cupsd.out";
    // -f keeps cupsd in the foreground, so the forked child stays the scheduler whose pid Stop,
    // Freeze and Continue signal; -c and -s name the two files MakeFolder wrote.
    const char* argv[] = {cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    const pid_t pid = ::fork();
    if (pid < 0) {
        error_ = "cupsd could not be started: " + std::string(std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        // The server ends with the test program, even one that crashed: no server of a test
        // outlives it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Frozen by tests (Freeze).
        vyn::test::GroupOfItsOwn();
        // Output and errors are appended to cupsd.out, which Log reads; when it cannot be opened
        // they go where the test's go.
        const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::close(0);
        ::execv(cupsd.c_str(), const_cast<char**>(argv));
        ::_exit(127);
    }
    pid_ = pid;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms for up to 20 s: a child that ended is reaped and pid_ reset so Running()
    // is false, one that never answers is stopped, and either way the log goes into the error.
    while (!Answers(Socket())) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            error_ = "cupsd ended at its start:\n" + Log();
            return false;
        }
        if (std::chrono::steady_clock::now() > until) {
            Stop();
            error_ = "cupsd does not answer on " + Socket() + ":\n" + Log();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The printers live in the folder's configuration, so a restart finds them and only the first
    // start makes them; Remove resets printersMade_.
    if (!printersMade_ && !AddPrinters()) return false;
    printersMade_ = true;
    return true;
}

bool PrintServer::AddPrinters()
{
    int status = 0;
    // -E enables each queue and lets it accept jobs, -v makes it write into its OutputFile, -P
    // gives it the PDF driver.
    for (const char* printer : {kA4, kLetter}) {
        // The driver's own default paper is Letter; the A4 printer is told its paper.
        const std::string paper = std::string(printer) == kA4 ? " -o PageSize=A4" : "";
        const std::string out = Command(std::string("lpadmin -p ") + printer + " -E -v " + Quoted("file://" + OutputFile(printer)) +
                                            " -P " + kPdfDriver + paper,
                                        &status);
        if (status != 0) {
            error_ = "the printer " + std::string(printer) + " could not be made: " + out;
            return false;
        }
    }
    // kA4 becomes the default printer; this command's status is the one returned.
    const std::string out = Command(std::string("lpadmin -d ") + kA4, &status);
    if (status != 0) error_ = "no default printer: " + out;
    return status == 0;
}

bool PrintServer::AddLockedPrinter()
{
    int status = 0;
    // Made like kA4 under the name whose location cupsd.conf guards with Basic authentication; the
    // output is dropped and only the status counts.
    Command(std::string("lpadmin -p ") + kLocked + " -E -v " + Quoted("file://" + OutputFile(kLocked)) + " -P " + kPdfDriver +
                " -o PageSize=A4",
            &status);
    return status == 0;
}

void PrintServer::RemoveLockedPrinter() { Command(std::string("lpadmin -x ") + kLocked); }

void PrintServer::Stop()
{
    // The scheduler is continued before SIGTERM, so that one held still by Freeze runs again and
    // can end.
    if (!Running()) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    // Waits up to 10 s in 20 ms steps; past that SIGKILL ends it, and either way it is reaped
    // before pid_ is cleared.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = 0;
}

bool PrintServer::Restart(bool wipeHistory)
{
    Stop();
    // Only regular files directly in spool are removed, not subfolders such as spool/tmp; errors
    // are kept in ec rather than thrown.
    if (wipeHistory) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::path(dir_) / "spool", ec))
            if (e.is_regular_file()) fs::remove(e.path(), ec);
        fs::remove(fs::path(dir_) / "cache" / "job.cache", ec);
    }
    return Start();
}

// HoldStill accepts the scheduler because Start put it in a group of its own; false when no server
// runs or it did not stop.
bool PrintServer::Freeze() const { return Running() && vyn::test::HoldStill(pid_); }

void PrintServer::Continue() const
{
    if (Running()) ::kill(pid_, SIGCONT);
}

void PrintServer::Remove()
{
    // Stopped first so no scheduler writes into the folder while it goes; printersMade_ is reset
    // because the printers go with it.
    Stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    dir_.clear();
    printersMade_ = false;
}

std::string PrintServer::Command(const std::string& command, int* status) const
{
    // The command talks to this server, whatever the process was told before; CUPS keeps its
    // administration tools in sbin, which a user's PATH may lack.
    const std::string line = "PATH=/usr/sbin:/sbin:$PATH CUPS_SERVER=" + Quoted(Socket()) + " CUPS_SERVERROOT=" + Quoted(dir_ + "/conf") +
                             " HOME=" + Quoted(Home()) + " " + command + " 2>&1";
    // The variables are set on the shell line itself, each path quoted, so they hold for that
    // command only; 2>&1 puts its errors into the returned text.
    return CommandOutput(line, status);
}

void PrintServer::ResetPrinters()
{
    // A printer a test deleted is made again.
    const std::string devices = Command("lpstat -v");
    // lpstat -v shows each printer as "device for NAME: URI", so a name with its colon missing
    // means a deleted printer, and both are made again.
    if (devices.find(std::string(kA4) + ":") == std::string::npos ||
        devices.find(std::string(kLetter) + ":") == std::string::npos)
        AddPrinters();
    for (const char* printer : {kA4, kLetter}) {
        // The paper the printer was made with, as a test may have set another on the server.
        const std::string paper = std::string(printer) == kA4 ? "A4" : "Letter";
        // Device, paper, media default and hold default are put back; cupsaccept and cupsenable
        // undo a rejected or disabled queue.
        Command(std::string("lpadmin -p ") + printer + " -v " + Quoted("file://" + OutputFile(printer)) + " -o PageSize=" + paper +
                " -o media-default=" + paper + " -o job-hold-until-default=no-hold");
        Command(std::string("cupsaccept ") + printer);
        Command(std::string("cupsenable ") + printer);
        std::error_code ec;
        // The old output file goes, so OutputFile afterwards holds only a job printed after the
        // reset.
        fs::remove(OutputFile(printer), ec);
    }
    // Options a test set for a printer (its paper) go with the options files.
    std::error_code ec;
    // The lpoptions files of the home folder and of the configuration folder go; ec keeps a
    // missing file from throwing.
    fs::remove(Home() + "/.cups/lpoptions", ec);
    fs::remove(dir_ + "/conf/lpoptions", ec);
}

std::vector<std::string> PrintServer::Jobs() const
{
    std::vector<std::string> jobs;
    std::istringstream lines(Command("lpstat -W all -o"));
    for (std::string l; std::getline(lines, l);)
        if (!l.empty()) jobs.push_back(l);
    return jobs;
}

bool PrintServer::WaitForJobsDone(int waitMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // lpstat prints nothing once no job is left uncompleted; checked every 50 ms until waitMs has
    // passed.
    while (!Command("lpstat -W not-completed -o").empty()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string PrintServer::Log() const
{
    std::ostringstream s;
    for (const char* name : {"/log/cupsd.out", "/log/error_log"}) {
        std::ifstream f(dir_ + name);
        s << f.rdbuf();
    }
    return s.str();
}

::testing::Environment* AddPrintServerEnvironment()
{
    // gtest takes ownership of the environment and runs its SetUp before the first test.
    return ::testing::AddGlobalTestEnvironment(new PrintServerEnvironment);
}

}  // namespace vyn::test
