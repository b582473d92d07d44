#pragma once
// TPrintServer: the program's one line to the print server (CUPS). Every question goes to the
// server from a thread of its own, each with a bounded wait, so that the user's thread never
// waits on the server: a server that answers late, accepts and never answers, or is stopped
// holds nothing but that thread, and only for the bound. What the server said last is kept and
// shown meanwhile.
//
// One question fetches all the program needs to offer printers: their names, the default, and
// each printer's paper (size, the border it cannot print on, resolution). A job is handed over
// in one request. Where a step needs the answer (the print dialog, a job's hand-over) the user's
// thread runs events while it waits, shows the wait in a window of its own with Cancel once it
// lasts, and takes a server that does not answer within the bound for one that cannot be
// reached.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vyn {

class TWindow;

// A printer as the server offers it, with the paper it prints on by default (the user's own
// options for it taken into account) in hundredths of a millimetre, upright.
struct TServerPrinter {
    std::string name;
    std::string media;  // the paper's name for the server ("iso_a4_210x297mm"); empty: not known
    int width = 0, height = 0;
    int left = 0, bottom = 0, right = 0, top = 0;  // the border it cannot print on
    int dpi = 0;                                    // 0: not known
    bool operator==(const TServerPrinter&) const = default;
};

// What the server said: whether it answered at all, its printers and the default one.
struct TServerAnswer {
    bool reachable = false;
    std::string defaultName;
    std::vector<TServerPrinter> printers;
    // The user's print settings files that were passed over, each said in one sentence (one that
    // is not a plain file, or that did not answer in time, as on a folder that stalls).
    std::vector<std::string> notes;
    const TServerPrinter* Find(const std::string& name) const;
    std::vector<std::string> Names() const;
};

// How a job's hand-over ended. Only the first kinds are certain that nothing was printed: the
// document never went out whole (a server takes no job of a part), or the server said so.
enum class TJobHandOver {
    Taken,           // the server took the job whole
    Refused,         // the server answered and did not take it (a queue rejecting jobs, ...)
    Unreachable,     // the document did not go out whole: nothing was printed
    PasswordNeeded,  // the printer asks for a password and none was given
    PasswordRefused, // the password given was not taken
    Cancelled,       // the user gave up before the document went out whole: nothing was printed
    NotKnown,        // the document went out and no answer came: the server may print it
    Stopped,         // given up after the document went out, and cancelled at the server
    AlreadyPrinted,  // given up after the document went out, but the server had printed it
    MayStillPrint,   // given up after the document went out, and the server could not be told
};

// A job whose outcome is not known at the end of its hand-over, looked up on the server once it
// answers again. It is known by what identifies it there: the document name the program gave it
// (unique to the hand-over), its number where the server gave one, and, for a server that tells
// neither, as the user's one job of its title made since the hand-over above every job the server
// held before. Whether the server's history still covers the hand-over (no restart that wiped it,
// no numbers begun again) is told by the job the server held last before it: its number and UUID.
struct TJobLookUp {
    std::string printer, title, user;
    std::string document;  // the document name the job was handed over with
    long long since = 0;   // seconds, the server's clock
    int floor = -1;        // no job the server held before the hand-over has a higher number; -1: not known
    std::string floorUuid; // the UUID of the job numbered floor; empty: not known (or no job at all)
    int jobId = 0;
    bool cancel = false;  // the user gave the job up: it is stopped when found unfinished
};

class TPrintServer {
public:
    // The longest the program waits for one answer of the server.
    static constexpr int kAnswerWaitMs = 4000;
    // A wait shorter than this shows no window of its own.
    static constexpr int kQuietWaitMs = 400;
    // The longest the program's end waits for the server's thread; past it, the thread is left
    // to end with the process (it may stand in a file on a folder that stalls).
    static constexpr int kEndWaitMs = 1500;
    // The longest a settings file of the user's is waited for before it is passed over.
    static constexpr int kFileWaitMs = 1000;
    // How often a job whose outcome is not known is looked up while the server does not answer.
    static constexpr int kLookUpEveryMs = 2000;
    // How long a job is followed that stands unfinished at the server without any change (held,
    // waiting for a paused printer, stopped at it): past it the user is told where to look.
    static constexpr int kFollowStillMs = 10 * 60 * 1000;

    static TPrintServer& Shared();
    ~TPrintServer();

    // What the server said last (unreachable before its first answer); never waits.
    TServerAnswer Known() const;
    // How many answers (or silences past the bound) have come in: a new one after each question.
    std::uint64_t Answers() const;

    // Asks the server in the background; done runs on the user's thread with the answer, or
    // with an unreachable one when none came within the bound. Questions asked while one is
    // under way are answered by the next one.
    void AskInBackground(std::function<void(const TServerAnswer&)> done = {});
    // Whether a question asked in the background has not been answered yet.
    bool AskingInBackground() const;

    // Asks and waits for the answer, events running; the wait is shown over parent with Cancel
    // once it lasts. False when the user cancelled; Known() then still holds the earlier answer.
    bool Ask(TWindow* parent);

    // Hands a PDF job over to a printer. cancelled is asked while the user's thread waits (a job
    // window's Cancel); without it the wait shows a window of its own. A password given is sent
    // once: a printer asking again has refused it.
    TJobHandOver SendJob(TWindow* parent, const std::string& printer, const std::string& title, const std::string& pdf,
                         int copies, const std::string& media, const std::string& password,
                         const std::function<bool()>& cancelled);

    // Looks the job up in the background until the server answers, then tells the user what
    // became of it over parent's main window (a message of the string table), stopping it first
    // when the user gave it up.
    void LookUpLater(const TJobLookUp& job);
    // Jobs whose outcome is not told yet.
    std::size_t LookUpsPending() const;
    // The jobs whose end is not told yet, one line each (title, printer, the user's jobs to look
    // at); the program's end tells them (a message box, or the terminal) and follows them no more.
    std::vector<std::string> OutcomesNotKnown() const;
    void TellOutcomesNotKnownAtEnd(TWindow* parent, bool box);
    // How often a job is looked up, and how long one standing unchanged is followed; tests
    // shorten them. 0: the default.
    static void SetFollowTimes(int everyMs, int stillMs);
    // The job the last hand-over left: what it is known by, for LookUpLater.
    TJobLookUp LastJob() const;

    // The user the server knows the program's jobs by, and the server's name, as the server's
    // thread found them at its last question: neither reads a file on the user's thread.
    static std::string UserName();
    static std::string ServerName();

private:
    TPrintServer();
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace vyn
