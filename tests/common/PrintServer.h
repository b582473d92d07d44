#pragma once
// A print server of the test program's own: a CUPS scheduler (cupsd) listening on a socket in a
// temporary folder, with its own configuration, spool and logs there, never the machine's. It
// has two printers that write PDF files through the PDF driver: kA4 (A4 paper, the default
// printer) and kLetter (Letter paper). The program finds it through CUPS_SERVER, which is set,
// with CUPS_SERVERROOT and HOME (so that no client.conf or lpoptions of the machine or of its
// user is read, and none is written outside the folder), before the first test runs, and so
// before Qt's print support first asks for printers.
//
// A test program registers it once, at namespace scope:
//     static auto* const gPrintServer = vyn::test::AddPrintServerEnvironment();
// and each test then uses PrintServer::Shared(). The server starts before the first test and
// stops after the last; a test that stops it may start it again.
#include <string>
#include <vector>

namespace testing {
class Environment;
}

namespace vyn::test {

class PrintServer {
public:
    static constexpr const char* kA4 = "VynA4";
    static constexpr const char* kLetter = "VynLetter";
    // A queue that asks for a user's password (AuthType Basic) over the network, made by
    // AddLockedPrinter; a password this server never takes (no user has one for it).
    static constexpr const char* kLocked = "VynLocked";

    // The one server of the test program.
    static PrintServer& Shared();

    // Starts cupsd (the folder and the two printers are made at the first start); false, with
    // the reason in Error(), when cupsd is missing or does not answer.
    bool Start();
    // Stops cupsd, as a shutdown of the print server does; the folder stays for a next start.
    void Stop();
    bool Running() const { return pid_ > 0; }
    // Stops the scheduler where it stands (SIGSTOP): connections are taken and never answered
    // until Continue(). True when it was stopped.
    [[nodiscard]] bool Freeze() const;
    void Continue() const;
    // Stops it and starts it again, its history of jobs kept or wiped (its spool and job cache
    // gone, so its job numbers start again at 1); the printers stay.
    bool Restart(bool wipeHistory);
    // Stops it and removes its folder.
    void Remove();
    const std::string& Error() const { return error_; }

    const std::string& Folder() const { return dir_; }
    std::string Socket() const { return dir_ + "/cups.sock"; }
    // The home folder of the test program while the server runs (where lpoptions keeps a
    // user's printer options).
    std::string Home() const { return dir_ + "/home"; }
    // The PDF file the printer's last job was written into.
    std::string OutputFile(const std::string& printer) const { return dir_ + "/out/" + printer + ".pdf"; }

    // Runs a CUPS command (lpadmin, cupsreject, lpoptions, lpstat ..., found in sbin too)
    // against this server; its standard output and error, and its exit status in *status
    // when given.
    std::string Command(const std::string& command, int* status = nullptr) const;
    // Both printers as made (again, when a test deleted one): accepting jobs, enabled, their
    // own default paper (also when a test set another on the server), no options and no output
    // file.
    void ResetPrinters();
    // Makes the printer kLocked (A4, a PDF file like the others); RemoveLockedPrinter deletes it.
    bool AddLockedPrinter();
    void RemoveLockedPrinter();
    // The jobs the server knows, done or not ("lpstat -W all -o"), one line each.
    std::vector<std::string> Jobs() const;
    // Waits until the server has no job that is not completed; false after waitMs.
    bool WaitForJobsDone(int waitMs = 30000) const;
    // The scheduler's log.
    std::string Log() const;

private:
    PrintServer() = default;
    bool MakeFolder();
    bool AddPrinters();

    std::string dir_;
    std::string error_;
    int pid_ = 0;
    bool printersMade_ = false;
};

// Registers the environment that starts the shared server before the first test (setting
// CUPS_SERVER and CUPS_SERVERROOT) and removes it after the last. A server that cannot start
// fails the program: the tests never skip for want of it.
::testing::Environment* AddPrintServerEnvironment();

}  // namespace vyn::test
