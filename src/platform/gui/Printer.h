#pragma once
// TPrinter: the printer object of the window framework. It stands for the default printer of
// the system (CUPS through Qt) or, when there is none or the user asks for it, for a PDF file.
// Print() runs a printout as a job: print dialog (when asked), abort dialog, the printout's
// calls in the framework's order, one device page per printout page. The job is a modal run
// (ModalLoop.h): only its abort window takes input until it ends, and no second job starts. A PDF file is written
// beside its final name and renamed over it only when the job ends well, so a failed or
// cancelled job never leaves half a file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

namespace vyn {

class TDC;
class TPrintout;
class TWindow;

// What the print dialog shows and returns.
struct TPrintDialogData {
    int minPage = 1;
    int maxPage = 1;
    int fromPage = 1;
    int toPage = 1;
    bool pageRange = false;  // false: all pages
    int copies = 1;          // for the printer; a file is written once
    bool landscape = false;  // paper turned: the printouts lay out on the wide page
    bool printToFile = false;
    // The file was taken because no printer could be offered (none on the server, or the server
    // not reachable), not chosen over one: once a printer is offered again it is not kept ticked.
    bool fileForced = false;
    std::string fileName;    // the PDF file when printing to a file
};

// What the print server says of its printers: the default one and the names it offers. A change
// of either is a change of the system's printer settings, which a program's printer follows. A
// server that cannot be reached says nothing of them: its settings are unknown, not empty.
struct TPrinterSettings {
    std::string defaultName;
    std::vector<std::string> names;
    bool reachable = true;
    bool operator==(const TPrinterSettings&) const = default;
};

// What decides the page a printout is laid out and printed on: the printer, whose paper it is,
// or a file, and the orientation.
struct TPageChoice {
    std::string printer;
    bool toFile = false;
    bool landscape = false;
    bool operator==(const TPageChoice&) const = default;
};

// The paper a choice is laid out and printed on, as the print server states it at the moment:
// its name and size, turned or not, the border the printer cannot print on, and the resolution.
// Not known for a printer the server does not offer (or cannot be asked about).
struct TPaper {
    bool known = false;
    std::string name;          // as the user knows it ("A4", "Legal")
    int widthPt = 0, heightPt = 0;  // upright, in points
    bool landscape = false;
    double left = 0, top = 0, right = 0, bottom = 0;  // the border, points
    int dpi = 0;
    // The printer names no paper: the page setup's paper (or the locale's usual one) is assumed.
    bool assumed = false;
    bool operator==(const TPaper&) const = default;
};

// The pages of a printout laid out for a choice, and the paper it was laid out on.
struct TPageCount {
    int lastPage = 1;
    TPaper paper;
};

// Errors of the printer object and of the last job.
enum TPrinterError : int {
    peNone = 0,
    peNoPrinter = 1,   // no printer and no file to print to
    peCannotOpen = 2,  // the device or the file could not be opened
    peWrite = 3,       // the file could not be completed
    peAborted = 4,     // cancelled by the user
    peNoPage = 5,      // the printout had no page in the range: nothing was printed or written
    peNotTaken = 6,    // the print server did not take the job whole: nothing was printed
    pePasswordRefused = 7,  // the printer did not take the password given for the job
    // The document went out whole and the server did not answer: the job may print. The program
    // looks it up once the server answers and tells what became of it.
    peOutcomeNotKnown = 8,
    // Given up by the user after the document went out whole: stopped at the server, printed
    // before it could be stopped, or not to be stopped now (looked up and stopped later).
    peStoppedAtServer = 9,
    pePrintedBeforeStop = 10,
    peMayStillPrint = 11,
};

class TPrinter {
public:
    // The system's default printer; without one the printer prints to a PDF file.
    TPrinter();
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names of the printers the system offers, and the default one (empty when none), as the
    // print server said them last: nothing here waits for the server.
    static std::vector<std::string> PrinterNames();
    static std::string DefaultPrinterName();
    // All three at once, with whether the server answered at all: without it the names and the
    // default are those of no server, not a change of its settings.
    static TPrinterSettings SystemSettings();
    // Asks the print server what it offers now, events running and the wait shown with Cancel
    // once it lasts; a server that does not answer within a bound is taken for one that cannot
    // be reached. False when the user gave up waiting.
    static bool AskServer(TWindow* parent);

    // After an answer of the server: a printer object the user has not pointed at a printer
    // takes the server's default now, and a file taken only for want of a printer gives way to
    // a printer once the server offers one.
    void FollowServerDefault();

    // Whether the system still offers the printer chosen (always for a file the user chose): a
    // printer deleted on the server cannot print.
    bool ChoiceOffered() const;

    // Chooses a printer by name; false (nothing changed) when the system has no such printer.
    bool SelectPrinter(const std::string& name);
    // Print to this PDF file instead of the printer; an empty name goes back to the printer.
    void SetOutputFile(const std::string& path);
    bool PrintsToFile() const { return data_.printToFile; }

    // Device (the printer's name, or "PDF"), driver and port ("FILE:" for a file), as the
    // abort dialog and the settings show them.
    std::string GetDevice() const;
    std::string GetDriver() const;
    std::string GetPort() const;
    // peNone while the printer object can print (a printer, or a file named to print to).
    int GetError() const;
    // The error of the last job; peNone when it printed every page.
    int GetLastJobError() const { return lastJobError_; }

    // Resolution in dots per inch of the jobs and of the measuring context; 600 for files,
    // the printer's own unless set.
    void SetResolution(int dpi) { resolution_ = dpi; }
    int GetResolution() const;
    // The paper of a print file in millimetres as it stands upright; A4 unless set. A printer
    // prints on its own paper: its default, or the one its own settings name. The print
    // dialog's orientation (GetData().landscape) turns either, for the measuring context and
    // the jobs alike.
    void SetPaperSize(double widthMm, double heightMm);

    // The printer (or file) and orientation chosen now.
    TPageChoice Choice() const { return {printerName_, data_.printToFile, data_.landscape}; }
    // A context with the printer's resolution and page for measuring and laying out (the
    // preview's printer context); nothing drawn on it reaches paper or file. The second form
    // is that of another choice, as the print dialog shows it.
    std::unique_ptr<TDC> MakeInfoDC() const;
    std::unique_ptr<TDC> MakeInfoDC(const TPageChoice& choice) const;
    // The paper of a choice as the server states it now.
    TPaper PaperOf(const TPageChoice& choice) const;
    // The printable page of the printer in device pixels (HORZRES, VERTRES).
    TSize PageSize() const;

    // Prints the printout; with prompt the print dialog comes first. False when the user
    // cancelled or the job failed (the reason is in GetLastJobError and was shown).
    bool Print(TWindow* parent, TPrintout& printout, bool prompt);
    // The print dialog alone (page range, copies, file); false on Cancel.
    bool ExecPrintDialog(TWindow* parent);
    // The help context that F1 in the print dialog asks for (0: that of the window behind it).
    void SetPrintDialogHelpId(int id) { printDialogHelpId_ = id; }

    // Whether a job is in progress (one at a time in the program); Print starts none meanwhile.
    static bool JobRunning();

    // The abort flag of the job in progress; the abort dialog's Cancel sets it.
    void Abort() { aborted_ = true; }
    bool Aborted() const { return aborted_; }

    TPrintDialogData& GetData() { return data_; }
    const TPrintDialogData& GetData() const { return data_; }

protected:
    // The modeless window shown while a job runs; the printer destroys it when the job ends.
    virtual TWindow* CreateAbortWindow(TWindow* parent, TPrintout& printout);
    // Reports a failed job; the default shows the message box.
    virtual void ReportError(TWindow* parent, int error);

private:
    struct Device;
    struct Page;
    // The page of a choice as the server states it now; the job is opened on the page its
    // printout was laid out and counted on.
    Page PageOf(const TPageChoice& choice) const;
    std::unique_ptr<Device> OpenDevice(const Page& page) const;
    static std::string JobBytes(const Device& dev);
    // The print dialog, its page range following the page chosen through pagesFor when given,
    // counted first on the paper counted.
    bool RunPrintDialog(TWindow* parent, const std::function<TPageCount(const TPageChoice&)>& pagesFor,
                        const TPaper& counted);

    std::string printerName_;
    bool chosen_ = false;  // the printer was chosen, not taken as the server's default
    TPrintDialogData data_;
    int resolution_ = 0;
    double paperW_ = 210.0, paperH_ = 297.0;
    bool paperSet_ = false;  // SetPaperSize was called: a printer that names no paper takes it too
    bool aborted_ = false;
    int printDialogHelpId_ = 0;
    int lastJobError_ = peNone;
    std::string lastTitle_;  // the title of the last job, as its messages name it
};

}  // namespace vyn
