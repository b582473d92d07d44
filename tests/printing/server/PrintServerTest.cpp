// Printing to real printers through a print server of the test's own (PrintServer.h): a job the
// server refuses or loses is told and not counted as printed; a job is laid out on the paper of
// the printer it goes to and comes out on it; the print dialog's page range follows whatever
// decides the page.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CommandOutput.h"
#include "Patience.h"
#include "PrintServer.h"
#include "ServerProxy.h"
#include "platform/core/Environment.h"
#include "platform/core/StringTable.h"
#include "platform/core/TypedNumbers.h"
#include "platform/gui/Application.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/GadgetWindow.h"
#include "platform/gui/PrintServer.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "printing/APrintOutLines.h"
#include "printing/PageSettings.h"
#include "printing/TRwPreview.h"
#include "reports/RPObjectTextBox.h"
#include "reports/RPReport.h"
#include "reports/paint/APrintOutReport.h"

namespace vyn {
namespace {

using test::CommandOutput;
using test::PrintServer;
using test::ServerProxy;

static auto* const gPrintServer = test::AddPrintServerEnvironment();

// Numbered lines, "line 1" to "line n", in the printer's default font with half-inch margins;
// its page count depends on the page it is laid out on.
class NumberedLines : public APrintOutLines {
public:
    explicit NumberedLines(int n) : n_(n) {}
    void LoadMargins() override { gCurPageMargins = PageMargins{50, 50, 50, 50}; }
    void StoreMargins() override {}
    void LoadFont() override { gCurPageFont = NoPageFont(); }
    void PrintBody() override
    {
        for (int i = 1; i <= n_; ++i) {
            const std::string text = "line " + std::to_string(i) + "\n";
            PrintLines(text.c_str(), -1);
        }
    }
    int Pages()
    {
        int lo = 1, hi = 1, from = 0, to = 0;
        GetDialogInfo(lo, hi, from, to);
        return hi;
    }

private:
    int n_;
};

struct PdfPages {
    int count = 0;
    double width = 0, height = 0;  // points, of the first page
};

PdfPages ReadPdf(const std::string& pdf)
{
    PdfPages p;
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>&1");
    std::smatch m;
    if (std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) p.count = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+))"))) {
        p.width = std::stod(m[1]);
        p.height = std::stod(m[2]);
    }
    return p;
}

// The numbered lines of the PDF in their order, of all its pages or of those from first to last.
std::vector<std::string> PrintedLines(const std::string& pdf, int first = 0, int last = 0)
{
    std::vector<std::string> lines;
    const std::string pages = first > 0 ? " -f " + std::to_string(first) + " -l " + std::to_string(last) : "";
    const std::string text = CommandOutput("pdftotext -layout" + pages + " '" + pdf + "' -");
    const std::regex line(R"(line \d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        lines.push_back(it->str());
    return lines;
}

// The lowest bottom edge of any word on the PDF's pages, in points from the top of its page.
double LowestWordBottom(const std::string& pdf)
{
    const std::string boxes = CommandOutput("pdftotext -bbox '" + pdf + "' -");
    const std::regex word(R"re(<word xMin="[\d.]+" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)")re");
    double lowest = 0;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it)
        lowest = std::max(lowest, std::stod((*it)[1]));
    return lowest;
}

TWindow& Item(TDialog& d, int id) { return *d.GetDlgItem(id); }

std::string Shown(TDialog& d, int id)
{
    TWindow* item = d.GetDlgItem(id);
    if (!item) return "<no control " + std::to_string(id) + ">";
    std::string s;
    for (const TShownText& t : ShownTexts(*item)) s += t.text;
    return s;
}

// A text of the string table with its "%s" and "%d" filled in order, as the program fills it.
std::string Filled(int id, std::initializer_list<std::string> args)
{
    std::string text = GetResStringStd(id);
    std::size_t from = 0;
    for (const std::string& a : args) {
        const std::size_t at = std::min(text.find("%s", from), text.find("%d", from));
        if (at == std::string::npos) break;
        text.replace(at, 2, a);
        from = at + a.size();
    }
    return text;
}

bool Checked(TDialog& d, int id) { return static_cast<TCheckBox&>(Item(d, id)).GetCheck() == TCheckBox::BF_CHECKED; }

// The printer the dialog's list shows.
std::string ShownPrinter(TDialog& d)
{
    const std::vector<std::string> lines = ShownLines(Item(d, TPrintDialog::kPrinter).Widget());
    return lines.empty() ? std::string() : lines.front();
}

// The printer chosen in the dialog's list as a user does: a click opens the list, a click on the
// printer's row chooses it.
void ChoosePrinter(TDialog& d, const std::string& name)
{
    ClickAt(ScreenPoint(Item(d, TPrintDialog::kPrinter)));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the list opens";
    auto* view = popup->findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    const QModelIndexList rows = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                      QString::fromStdString(name), 1, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << name << " is offered";
    ClickAt(view->viewport()->mapToGlobal(view->visualRect(rows.front()).center()));
    EXPECT_TRUE(WaitUntil([&] { return ShownPrinter(d) == name; })) << ShownPrinter(d);
}

void SetToFile(TDialog& d, bool toFile)
{
    if (Checked(d, TPrintDialog::kToFile) != toFile) ClickAt(ScreenPoint(Item(d, TPrintDialog::kToFile)));
}

// The application as the window system tells it that settings changed: the sections it was told of.
struct ToldApp : TApplication {
    std::vector<std::string> sections;
    void EvWinIniChange(const std::string& section) override { sections.push_back(section); }
};

// What happens to the print server while the user is in another program, and whether the
// program is to be told of the server's settings when the user comes back.
struct AwayStep {
    const char* what;
    std::function<void()> change;
    bool told;
};

// The user turns to another program, and back to this one, as the window system tells it. The
// program asks the print server in the background; the step ends when its answer has come.
void TurnAway() { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive); }
void TurnBack()
{
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(WaitUntil([] { return !TPrintServer::Shared().AskingInBackground(); }, 3 * TPrintServer::kAnswerWaitMs));
}

// Each step: the user turns to another program, the server changes, the user comes back; the
// program is told of the server's settings (the "windows" section) only where the step says.
void WalkAwayAndBack(ToldApp& app, const std::vector<AwayStep>& steps)
{
    for (const AwayStep& step : steps) {
        SCOPED_TRACE(step.what);
        app.sections.clear();
        TurnAway();
        if (step.change) step.change();
        TurnBack();
        EXPECT_EQ(app.sections, step.told ? std::vector<std::string>{"windows"} : std::vector<std::string>{});
    }
}

// A report of a line for each simulated sample, which shows its page: its pages depend on the paper.
void LineEachSample(RPReport& report)
{
    auto box = std::make_unique<RPObjectTextBox>();
    box->PlaceTwips(100, 0, 3000, 240);
    box->StoreContents("=page");
    report.Detail().AddObject(std::move(box));
    report.Detail().StoreHeight(240);
}

class PrintingToTheServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start()) << server.Error();
        server.ResetPrinters();
        dir = std::filesystem::temp_directory_path() / ("vyn-print-server-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        EXPECT_EQ(hook.UnansweredBoxes(), 0);
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    // The printer's paper set on the server, as its default and its page size.
    void SetPaperOn(const std::string& printer, const std::string& paper) const
    {
        server.Command("lpadmin -p " + printer + " -o PageSize=" + paper + " -o media-default=" + paper);
    }

    PrintServer& server = PrintServer::Shared();
    TTestHook hook;
    std::filesystem::path dir;
};

// A job the server does not take whole is no printout: the user is told, naming the printer, and
// the job is not counted as printed. The server refuses it at once (its queue rejects jobs), or
// it stops while the pages are drawn, before the job is handed over.
TEST_F(PrintingToTheServer, AJobTheServerRefusesOrLosesIsToldAndNotCountedAsPrinted)
{
    struct Case {
        const char* name;
        bool rejects;      // the queue rejects jobs
        int stopsAtPage;   // the server stops after this page is drawn (0: never)
    } const cases[] = {{"queue rejecting jobs", true, 0}, {"server stopped during the job", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.Start()) << server.Error();
        server.ResetPrinters();
        if (c.rejects) server.Command("cupsreject " + std::string(PrintServer::kA4));
        if (c.stopsAtPage > 0) hook.AtJobPage(c.stopsAtPage, [&](TWindow*) { server.Stop(); });
        const std::size_t before = hook.MessageTexts().size();
        const std::size_t jobsBefore = server.Jobs().size();
        hook.AnswerMessageBox(IDOK);
        TPrinter printer;
        NumberedLines printout(300);
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
            EXPECT_EQ(ShownPrinter(d), PrintServer::kA4);
            EXPECT_FALSE(Checked(d, TPrintDialog::kToFile));
        });
        EXPECT_FALSE(printer.Print(nullptr, printout, true)) << "not counted as printed";
        EXPECT_EQ(printer.GetLastJobError(), peNotTaken);
        const std::vector<std::string> messages = hook.MessageTexts();
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back(), FormatResString(23859, PrintServer::kA4));
        ASSERT_TRUE(server.Start()) << server.Error();
        EXPECT_EQ(server.Jobs().size(), jobsBefore) << "the server holds no job of it";
    }
    // The same queue accepting again takes the job, and nothing is said.
    server.ResetPrinters();
    TPrinter printer;
    NumberedLines printout(20);
    hook.AnswerDialog(TPrintDialog::kResId, IDOK);
    const std::size_t before = hook.MessageTexts().size();
    const std::size_t jobsBefore = server.Jobs().size();
    EXPECT_TRUE(printer.Print(nullptr, printout, true));
    EXPECT_EQ(hook.MessageTexts().size(), before);
    ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
    EXPECT_EQ(server.Jobs().size(), jobsBefore + 1);
    EXPECT_EQ(ReadPdf(server.OutputFile(PrintServer::kA4)).count, 1);
}

// A job is laid out on the paper of the printer it goes to and comes out on it: the printer's own
// default paper, or the one its options name. Its pages are those of the layout on that paper,
// inside the printer's unprintable border, so no line falls off the sheet; its text is that of
// the same printout into a file, which keeps its A4 page.
TEST_F(PrintingToTheServer, AJobComesOutOnThePaperOfItsPrinter)
{
    NumberedLines printout(300);
    const std::string file = Path("lines.pdf");
    {
        TPrinter printer;
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
            SetToFile(d, true);
            ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFileName), file));
        });
        ASSERT_TRUE(printer.Print(nullptr, printout, true));
    }
    const PdfPages filePages = ReadPdf(file);
    EXPECT_NEAR(filePages.width, 595.3, 1);
    EXPECT_NEAR(filePages.height, 841.9, 1);
    const std::vector<std::string> fileLines = PrintedLines(file);
    ASSERT_EQ(fileLines.size(), 300u);

    struct Case {
        const char* printer;
        const char* options;  // the printer's own settings, as lpoptions keeps them
        double width, height;
    } const cases[] = {{PrintServer::kLetter, "", 612, 792},
                       {PrintServer::kA4, "", 595, 842},
                       {PrintServer::kA4, "media=Letter", 612, 792}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.options);
        server.ResetPrinters();
        if (*c.options) server.Command("lpoptions -p " + std::string(c.printer) + " -o " + c.options);
        TPrinter printer;
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) { ChoosePrinter(d, c.printer); });
        ASSERT_TRUE(printer.Print(nullptr, printout, true));
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        const std::string out = server.OutputFile(c.printer);
        const PdfPages pages = ReadPdf(out);
        EXPECT_NEAR(pages.width, c.width, 1);
        EXPECT_NEAR(pages.height, c.height, 1);
        EXPECT_EQ(pages.count, printout.Pages()) << "the pages of the layout the job was printed with";
        // The driver's unprintable border is half an inch at the top and the bottom.
        EXPECT_LE(LowestWordBottom(out), c.height - 36) << "no line below the printable area";
        EXPECT_EQ(PrintedLines(out), fileLines);
    }
}

// Whatever decides the page in the print dialog (the printer and its paper, "Print to file",
// the orientation) lays the printout out again: the last page offered follows each change, and
// the job prints the pages the dialog showed, wherever the user ends.
TEST_F(PrintingToTheServer, ThePageRangeFollowsEveryChangeOfThePage)
{
    using Act = std::function<void(TDialog&)>;
    const Act letter = [](TDialog& d) { ChoosePrinter(d, PrintServer::kLetter); };
    const Act toFile = [](TDialog& d) { SetToFile(d, true); };
    const Act toPrinter = [](TDialog& d) { SetToFile(d, false); };
    const Act turned = [](TDialog& d) { ClickAt(ScreenPoint(Item(d, TPrintDialog::kLandscape))); };
    const Act upright = [](TDialog& d) { ClickAt(ScreenPoint(Item(d, TPrintDialog::kPortrait))); };
    struct Case {
        const char* name;
        bool opensToFile;  // "Print to file" ticked when the dialog opens
        std::vector<Act> steps;
        const char* printer;  // where the job goes; none: the file
    } const cases[] = {
        {"the A4 printer", false, {}, PrintServer::kA4},
        {"the Letter printer", false, {letter}, PrintServer::kLetter},
        {"a file after the Letter printer", false, {letter, toFile}, nullptr},
        {"the A4 printer, the dialog opened on a file", true, {toPrinter}, PrintServer::kA4},
        {"the Letter printer, after the file turned", false, {letter, toFile, turned, toPrinter}, PrintServer::kLetter},
        {"the Letter printer turned and back", false, {letter, turned, toFile, toPrinter, upright}, PrintServer::kLetter},
    };
    std::set<std::string> lastPages;
    std::string lastOnA4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetPrinters();
        const std::string file = Path("range.pdf");
        std::filesystem::remove(file);
        TPrinter printer;
        if (c.opensToFile) printer.SetOutputFile(file);
        NumberedLines printout(1000);
        std::vector<std::string> shown;
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
            shown.push_back(Shown(d, TPrintDialog::kTo));
            for (const Act& act : c.steps) {
                act(d);
                shown.push_back(Shown(d, TPrintDialog::kTo));
            }
            if (!c.printer) {
                ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFileName), file));
            }
        });
        ASSERT_TRUE(printer.Print(nullptr, printout, true));
        const std::string out = c.printer ? server.OutputFile(c.printer) : file;
        if (c.printer) {
            ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        }
        EXPECT_EQ(std::to_string(ReadPdf(out).count), shown.back()) << "the job prints the pages the dialog showed";
        lastPages.insert(shown.back());
        if (c.printer && std::string(c.printer) == PrintServer::kA4) {
            if (lastOnA4.empty()) lastOnA4 = shown.back();
            EXPECT_EQ(shown.back(), lastOnA4);
        }
    }
    // The A4 printer, the Letter printer, a file and the paper turned each have their own count.
    EXPECT_EQ(lastPages.size(), 4u);
}

// The range a user types is checked against the page the dialog shows: the printer's last page
// is past the end of the same printout into a file, whose page has no unprintable border.
// A printer that is gone when the dialog opens is replaced by another one, with its own range.
TEST_F(PrintingToTheServer, TheRangeTypedIsCheckedAgainstThePageShown)
{
    NumberedLines printout(1000);
    TPrinter printer;
    const std::string file = Path("checked.pdf");
    std::string onPrinter, onFile;
    hook.AnswerMessageBox(IDOK);
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
        onPrinter = Shown(d, TPrintDialog::kTo);
        SetToFile(d, true);
        onFile = Shown(d, TPrintDialog::kTo);
        ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFileName), file));
        ClickAt(ScreenPoint(Item(d, TPrintDialog::kPages)));
        ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFrom), onPrinter));
        ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kTo), onPrinter));
        ClickAt(ScreenPoint(Item(d, IDOK)));
        EXPECT_FALSE(d.HasEnded()) << "the printer's last page is past the file's";
        ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFrom), onFile));
        ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kTo), onFile));
    });
    ASSERT_TRUE(printer.Print(nullptr, printout, true));
    ASSERT_LT(std::stoi(onFile), std::stoi(onPrinter));
    ASSERT_EQ(hook.MessageTexts().size(), 1u);
    EXPECT_EQ(hook.MessageTexts()[0], NotAWholeNumberText(onPrinter, {1, std::stoi(onFile)}));
    EXPECT_EQ(PrintedLines(file).back(), "line 1000") << "the last page of the file is the one typed";

    // The Letter printer chosen last is deleted: the dialog shows the A4 printer and its range.
    printer.SelectPrinter(PrintServer::kLetter);
    server.Command("lpadmin -x " + std::string(PrintServer::kLetter));
    std::string shownPrinter, shownLast;
    hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL, [&](TDialog& d) {
        shownPrinter = ShownPrinter(d);
        shownLast = Shown(d, TPrintDialog::kTo);
    });
    EXPECT_FALSE(printer.Print(nullptr, printout, true));
    EXPECT_EQ(shownPrinter, PrintServer::kA4);
    EXPECT_EQ(shownLast, onPrinter);
}

// A printer deleted on the server since the user chose it gives way to the server's default, in
// the print dialog as in the printer object, even when the default is not the first listed; and
// the program is told of the server's settings when they change, not at each return to it.
TEST_F(PrintingToTheServer, ADeletedPrinterGivesWayToTheDefaultAndOnlyChangesAreTold)
{
    ToldApp app;
    TurnBack();
    const std::string another = "VynAnother";  // listed between the A4 and the Letter printer
    const std::string a4 = PrintServer::kA4, letter = PrintServer::kLetter;
    WalkAwayAndBack(app, {
                             {"nothing changed", nullptr, false},
                             {"another default", [&] { server.Command("lpadmin -d " + letter); }, true},
                             {"a printer added", [&] { server.Command("lpadmin -p " + another + " -E -v file:///dev/null"); }, true},
                             {"nothing changed again", nullptr, false},
                         });

    TPrinter printer;
    ASSERT_TRUE(printer.SelectPrinter(a4));
    EXPECT_TRUE(printer.ChoiceOffered());
    server.Command("lpadmin -x " + a4);
    ASSERT_TRUE(TPrinter::AskServer(nullptr));
    EXPECT_FALSE(printer.ChoiceOffered());
    NumberedLines printout(10);
    std::string shownPrinter;
    hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL, [&](TDialog& d) { shownPrinter = ShownPrinter(d); });
    EXPECT_FALSE(printer.Print(nullptr, printout, true));
    EXPECT_EQ(shownPrinter, letter) << "the server's default, not the first printer listed";
    server.Command("lpadmin -x " + another);
}

// The printer's paper changed on the server while the print dialog stands: at OK the printout is
// counted again on the new paper, the user is told so with the new count, and a range typed is
// brought within it; the job then prints those pages of the layout on the new paper, as the
// dialog showed them. Paper changed and changed back, or not at all, is not told, and the job
// prints the range typed on the paper counted. A report run lays itself out again as well.
TEST_F(PrintingToTheServer, APaperChangedUnderThePrintDialogIsToldWithTheNewCount)
{
    const std::string a4 = PrintServer::kA4;
    RPReport report;
    LineEachSample(report);
    GetRPRunShell().fakeSamples = [](int& fixed, int& sequential) {
        fixed = 1;
        sequential = 150;
    };
    struct Case {
        const char* name;
        bool report;                     // a report run, else numbered lines
        int from, to;                    // the range typed; 0: all pages
        std::vector<std::string> papers;  // set on the server in turn while the dialog stands
        bool told;
    } const cases[] = {
        {"all pages, the paper changed", false, 0, 0, {"Legal"}, true},
        {"pages 4 to 6, the paper changed", false, 4, 6, {"Legal"}, true},
        {"pages 3 to 4, nothing changed", false, 3, 4, {}, false},
        {"pages 3 to 4, the paper changed and changed back", false, 3, 4, {"Legal", "A5"}, false},
        {"a report, all pages, the paper changed", true, 0, 0, {"Legal"}, true},
    };
    const std::string wholeOnLegal = Path("whole-on-legal.pdf");  // the first case's job
    int pagesOnLegal = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetPrinters();
        SetPaperOn(a4, "A5");
        TPrinter printer;
        NumberedLines lines(300);
        APrintOutReport run(report);
        TPrintout& printout = c.report ? static_cast<TPrintout&>(run) : lines;
        const std::size_t before = hook.MessageTexts().size();
        if (c.told) hook.AnswerMessageBox(IDOK);
        std::string countedTo, from, to;
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
            countedTo = Shown(d, TPrintDialog::kTo);
            if (c.from > 0) {
                ClickAt(ScreenPoint(Item(d, TPrintDialog::kPages)));
                ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFrom), std::to_string(c.from)));
                ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kTo), std::to_string(c.to)));
            }
            for (const std::string& paper : c.papers) SetPaperOn(a4, paper);
            from = Shown(d, TPrintDialog::kFrom);
            to = Shown(d, TPrintDialog::kTo);
            ClickAt(ScreenPoint(Item(d, IDOK)));
            ASSERT_EQ(d.HasEnded(), !c.told) << "the dialog stays while the change is told";
            if (c.told) {
                from = Shown(d, TPrintDialog::kFrom);
                to = Shown(d, TPrintDialog::kTo);
            }
        });
        ASSERT_TRUE(printer.Print(nullptr, printout, true));
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        const std::string out = server.OutputFile(a4);
        const PdfPages pages = ReadPdf(out);
        const bool onLegal = !c.papers.empty() && c.papers.back() == "Legal";
        EXPECT_NEAR(pages.width, onLegal ? 612 : 420, 1);
        EXPECT_NEAR(pages.height, onLegal ? 1008 : 595, 1);
        const std::vector<std::string> messages = hook.MessageTexts();
        ASSERT_EQ(messages.size(), before + (c.told ? 1 : 0));
        if (c.from == 0) {
            // All pages: the last page offered follows the paper, and the job prints it.
            EXPECT_EQ(std::to_string(pages.count), to);
            if (c.told) {
                EXPECT_NE(to, countedTo) << "the layouts on the two papers differ";
            }
        } else {
            EXPECT_EQ(pages.count, std::stoi(to) - std::stoi(from) + 1) << "the pages the dialog showed";
        }
        if (!c.report && c.from == 0 && c.told) {
            pagesOnLegal = pages.count;
            std::filesystem::copy_file(out, wholeOnLegal, std::filesystem::copy_options::overwrite_existing);
        }
        if (!c.report && c.from > 0 && c.told) {
            // The range is brought within the new count, and its pages are those of the new layout.
            ASSERT_GT(pagesOnLegal, 0);
            EXPECT_EQ(from, std::to_string(std::min(c.from, pagesOnLegal)));
            EXPECT_EQ(to, std::to_string(std::min(c.to, pagesOnLegal)));
            EXPECT_EQ(PrintedLines(out), PrintedLines(wholeOnLegal, std::stoi(from), std::stoi(to)));
        }
        if (c.told) {
            EXPECT_EQ(messages.back(), Filled(23861, {a4, "Legal", c.from == 0 ? to : std::to_string(pagesOnLegal)}));
        }
    }
    GetRPRunShell().fakeSamples = nullptr;
}

// A print server that cannot be reached is no change of its settings: the program is not told of
// it going away, nor of it coming back with the same printers; only settings that differ from
// those it gave before are news (and, to a program that started while it was away, its first
// answer). Meanwhile the print dialog says why only a file can be printed. Once the server
// answers, the printer chosen is shown again, turned as it was, and "Print to file", ticked for
// want of a printer, is not kept.
TEST_F(PrintingToTheServer, AServerOutageIsNoChangeOfItsSettings)
{
    const std::string a4 = PrintServer::kA4, letter = PrintServer::kLetter;
    auto stop = [&] { server.Stop(); };
    auto start = [&] { ASSERT_TRUE(server.Start()) << server.Error(); };
    {
        ToldApp app;
        TurnBack();
        WalkAwayAndBack(app, {
                                 {"the server stopped", stop, false},
                                 {"still away", nullptr, false},
                                 {"back with the same printers and default", start, false},
                                 {"stopped again", stop, false},
                                 {"back with another default",
                                  [&] {
                                      start();
                                      server.Command("lpadmin -d " + letter);
                                  },
                                  true},
                             });
        server.Command("lpadmin -d " + a4);
    }
    {
        stop();
        ToldApp app;
        TurnBack();
        WalkAwayAndBack(app, {{"the first answer of a server away at the start", start, true}, {"nothing changed", nullptr, false}});
    }

    // The printer chosen in the dialog, turned; then the server away.
    TPrinter printer;
    NumberedLines printout(20);
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
        ChoosePrinter(d, letter);
        ClickAt(ScreenPoint(Item(d, TPrintDialog::kLandscape)));
    });
    ASSERT_TRUE(printer.Print(nullptr, printout, true));
    ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
    stop();
    const std::string file = Path("outage.pdf");
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
        EXPECT_EQ(ShownPrinter(d), "");
        EXPECT_TRUE(Checked(d, TPrintDialog::kToFile));
        EXPECT_EQ(Shown(d, TPrintDialog::kServerNote), GetResStringStd(23860));
        EXPECT_TRUE(Checked(d, TPrintDialog::kLandscape));
        ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFileName), file));
    });
    ASSERT_TRUE(printer.Print(nullptr, printout, true)) << "a file can be printed";
    EXPECT_EQ(ReadPdf(file).count, printout.Pages());
    start();
    const std::size_t jobs = server.Jobs().size();
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
        EXPECT_EQ(ShownPrinter(d), letter);
        EXPECT_FALSE(Checked(d, TPrintDialog::kToFile)) << "ticked only for want of a printer";
        EXPECT_EQ(Shown(d, TPrintDialog::kServerNote), "");
        EXPECT_TRUE(Checked(d, TPrintDialog::kLandscape));
    });
    ASSERT_TRUE(printer.Print(nullptr, printout, true));
    ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
    ASSERT_EQ(server.Jobs().size(), jobs + 1);
    EXPECT_EQ(server.Jobs().back().rfind(letter + "-", 0), 0u) << server.Jobs().back();

    // A printer object made while the server is away prints to a file; once the server answers it
    // offers its default printer.
    stop();
    TPrinter madeAway;
    start();
    hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL, [&](TDialog& d) {
        EXPECT_EQ(ShownPrinter(d), a4);
        EXPECT_FALSE(Checked(d, TPrintDialog::kToFile));
    });
    EXPECT_FALSE(madeAway.Print(nullptr, printout, true));
}

// Printed from the preview, a printout is counted on the paper the job goes to, not on the paper
// the preview showed: another printer chosen in the print dialog, or the printer's paper changed
// on the server since the preview laid it out. The job prints the pages the dialog counted, as
// many as the same printout printed straight away on that paper. A report run keeps the samples
// it was given for the preview.
TEST_F(PrintingToTheServer, PrintedFromThePreviewThePagesAreThoseOfTheJobsPaper)
{
    const std::string a4 = PrintServer::kA4, letter = PrintServer::kLetter;
    RPReport report;
    LineEachSample(report);
    int asked = 0;
    GetRPRunShell().fakeSamples = [&asked](int& fixed, int& sequential) {
        ++asked;
        fixed = 1;
        sequential = 150;
    };
    struct Case {
        const char* name;
        bool report;                // a report run, else numbered lines
        std::string chosen;         // the printer chosen in the dialog (the preview's is A4)
        std::string paperMovedTo;   // set on the A4 printer between the preview and Print
    } const cases[] = {
        {"a report, the A5 printer chosen", true, letter, ""},
        {"a report, the preview's printer on Legal since", true, a4, "Legal"},
        {"numbered lines, the A5 printer chosen", false, letter, ""},
        {"numbered lines, the preview's printer on Legal since", false, a4, "Legal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetPrinters();
        SetPaperOn(letter, "A5");
        ASSERT_TRUE(TPrinter::AskServer(nullptr));
        // The pages of the printout printed straight away on the paper the job goes to.
        auto straight = [&]() {
            TPrinter printer;
            EXPECT_TRUE(printer.SelectPrinter(c.chosen));
            NumberedLines lines(300);
            APrintOutReport run(report);
            TPrintout& printout = c.report ? static_cast<TPrintout&>(run) : lines;
            std::string to;
            hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL, [&](TDialog& d) { to = Shown(d, TPrintDialog::kTo); });
            EXPECT_FALSE(printer.Print(nullptr, printout, true));
            return to;
        };
        TPrinter printer;
        ASSERT_TRUE(printer.SelectPrinter(a4));
        NumberedLines lines(300);
        APrintOutReport run(report, true);
        APrintOut& printout = c.report ? static_cast<APrintOut&>(run) : lines;
        std::string onOpening, counted, expected;
        asked = 0;
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
            onOpening = Shown(d, TPrintDialog::kTo);
            if (c.chosen != a4) ChoosePrinter(d, c.chosen);
            counted = Shown(d, TPrintDialog::kTo);
        });
        const TModalAct modalAct = WhenModalWindowRuns([&](TWindow& w) {
            auto* preview = dynamic_cast<TRwPreview*>(&w);
            if (!preview) return;
            if (!c.paperMovedTo.empty()) SetPaperOn(a4, c.paperMovedTo);
            ClickGadget(preview->GetControlBar(), CM_PREVIEWPRINT);
            ClickGadget(preview->GetControlBar(), CM_PREVIEWCLOSE);
        });
        RunPrintPreview(nullptr, printout, &printer);
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        const PdfPages pages = ReadPdf(server.OutputFile(c.chosen));
        if (c.report) {
            EXPECT_EQ(asked, 1) << "the samples are asked for once";
        }
        expected = straight();
        EXPECT_EQ(counted, expected) << "the dialog counts the pages on the job's paper";
        EXPECT_EQ(std::to_string(pages.count), counted) << "the job prints the pages counted";
        if (!c.paperMovedTo.empty()) {
            EXPECT_EQ(onOpening, expected) << "counted on the paper of the server when the dialog opens";
        }
    }
    GetRPRunShell().fakeSamples = nullptr;
}

// The window in which the program shows that it waits for the print server, while it stands.
TWindow* ServerWaitWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && ShowsText(w, "Waiting for the print server", false)) return TWindow::FromWidget(w);
    return nullptr;
}

// The states of the print server the program meets through the test's own line to it.
struct ServerState {
    const char* name;
    int delayMs;    // each way
    bool silent;    // takes the connection and never answers
    bool frozen;    // the scheduler stopped (SIGSTOP)
    bool answers;   // within the program's bound
};
const ServerState kStates[] = {
    {"answering 0.3 s late each way", 300, false, false, true},
    {"taking connections and never answering", 0, true, false, false},
    {"stopped", 0, false, true, false},
    {"answering 3 s late each way", 3000, false, false, false},
};

// The test's print server behind a line of the test's own, in one of the states above; the
// server is itself again when the test ends.
class ThroughALine : public PrintingToTheServer {
protected:
    void Enter(const ServerState& state)
    {
        line = std::make_unique<ServerProxy>(server.Socket());
        line->SetDelayMs(state.delayMs);
        line->SetSilent(state.silent);
        line->PointAt();
        if (state.frozen) {
            ASSERT_TRUE(server.Freeze());
        }
    }
    void Leave()
    {
        server.Continue();
        line.reset();
    }
    void TearDown() override
    {
        Leave();
        PrintingToTheServer::TearDown();
    }
    std::unique_ptr<ServerProxy> line;
};

// How long the user's thread is held between a key typed into a window of the program and the
// key seen there (HeldMs): not at all when the thread takes it at once.
long long KeyHeldMs()
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    bool seen = false;
    const long long held = vyn::test::HeldMs([&] {
        TypeText("7");
        seen = WaitUntil([&] { return edit.text() == "7"; }, 5000);
    });
    return seen ? held : 99999;
}

// Half the shortest time a wait on the server in any of the states above would hold the user's
// thread (an answer 0.3 s late each way).
constexpr long long kHeldLimitMs = 300;

// At the start and at each return to the program, the print server is asked in the background:
// the window takes keys at once whatever the server does, and a server that does not answer in
// time is no change of its settings.
TEST_F(ThroughALine, TheStartAndEachReturnNeverWaitForTheServer)
{
    for (const ServerState& state : kStates) {
        SCOPED_TRACE(state.name);
        server.ResetPrinters();
        ASSERT_TRUE(TPrinter::AskServer(nullptr));
        ASSERT_NO_FATAL_FAILURE(Enter(state));
        const std::uint64_t before = TPrintServer::Shared().Answers();
        // Measured as the time the user's thread is held, not as its whole time: at 0.3 s each way
        // a wait on the server holds it 0.6 s, about as long as the start itself takes under the
        // sanitizers on a busy machine.
        std::unique_ptr<ToldApp> app;
        QElapsedTimer whole;
        whole.start();
        const long long startAndReturn = vyn::test::HeldMs([&] {
            app = std::make_unique<ToldApp>();  // the start asks the server
            TurnAway();
            Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        });
        EXPECT_LT(startAndReturn, kHeldLimitMs) << "the start and the return wait for nothing (they took "
                                                << whole.elapsed() << " ms in all)";
        EXPECT_LT(KeyHeldMs(), kHeldLimitMs) << "a key typed meanwhile is taken";
        ASSERT_TRUE(WaitUntil([&] { return TPrintServer::Shared().Answers() >= before + 2; }, TPrintServer::kAnswerWaitMs * 3));
        QCoreApplication::processEvents();
        EXPECT_EQ(TPrintServer::Shared().Known().reachable, state.answers);
        EXPECT_EQ(app->sections, std::vector<std::string>{}) << "nothing changed on the server";
        app.reset();
        Leave();
    }
}

// Every step that needs the server's answer (File > Print, its OK, the preview) waits at most a
// bound, shows the wait with Cancel, and takes a key meanwhile: Escape gives the wait up at once.
// A server that does not answer within the bound is told as one that cannot be reached, and only
// a file is offered. At 0.3 s each way the print dialog opens within about a second and the job
// is taken.
TEST_F(ThroughALine, EveryPrintStepWaitsABoundedTimeAndCanBeGivenUp)
{
    NumberedLines printout(20);
    for (const ServerState& state : kStates) {
        SCOPED_TRACE(state.name);
        server.ResetPrinters();
        ASSERT_TRUE(TPrinter::AskServer(nullptr));
        const std::size_t jobs = server.Jobs().size();
        ASSERT_NO_FATAL_FAILURE(Enter(state));
        TPrinter printer;

        // The dialog opens after the answer, or after the bound as for a server out of reach.
        QElapsedTimer t;
        t.start();
        qint64 opened = -1;
        int exchangesToOpen = -1;
        const int exchangesBefore = line->Exchanges();
        // The wait's end is the last time it was seen, not when the dialog a busy machine builds
        // late is up.
        qint64 waitLastSeen = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (opened < 0 && ServerWaitWindow()) waitLastSeen = t.elapsed();
        });
        watch.start(10);
        const std::string file = Path("slow.pdf");
        std::filesystem::remove(file);
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
            opened = t.elapsed();
            exchangesToOpen = line->Exchanges() - exchangesBefore;
            EXPECT_EQ(ShownPrinter(d), state.answers ? PrintServer::kA4 : "");
            EXPECT_EQ(Shown(d, TPrintDialog::kServerNote), state.answers ? "" : GetResStringStd(23860));
            if (!state.answers) {
                ASSERT_TRUE(TypeIntoField(Item(d, TPrintDialog::kFileName), file));
            }
            t.restart();
        });
        EXPECT_TRUE(printer.Print(nullptr, printout, true)) << (hook.MessageTexts().empty() ? "" : hook.MessageTexts().back());
        const qint64 okToEnd = t.elapsed();
        watch.stop();
        if (state.answers) {
            // Counted in round trips, which the program makes, not in time, which a busy machine
            // stretches: at 0.6 s a round trip, about a second is two, and the job one or two more.
            EXPECT_LE(exchangesToOpen, 2) << "the print dialog opens within about a second (" << opened << " ms)";
            EXPECT_LE(line->Exchanges() - exchangesBefore, 6) << "OK to the job taken (" << okToEnd << " ms)";
            Leave();
            ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
            EXPECT_EQ(server.Jobs().size(), jobs + 1);
            continue;
        }
        EXPECT_GE(waitLastSeen, 0) << "the wait is shown";
        // The server never answers here: the margin for a busy machine never reaches a wait on it.
        EXPECT_LT(waitLastSeen, vyn::test::OwnBoundLimitMs(TPrintServer::kAnswerWaitMs, 1000, vyn::test::kNeverAnswers))
            << "no longer than the bound (the dialog at " << opened << " ms)";
        EXPECT_EQ(ReadPdf(file).count, printout.Pages()) << "a file can be printed";

        // Given up: Escape on the wait window ends the step at once, and nothing more is said.
        const std::size_t messages = hook.MessageTexts().size();
        for (const char* step : {"File > Print", "the preview"}) {
            SCOPED_TRACE(step);
            qint64 shown = -1, escaped = -1;
            QElapsedTimer w;
            w.start();
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (auto* preview = dynamic_cast<TRwPreview*>(ActiveModalWindow())) {
                    ADD_FAILURE() << "the preview opened without the server's answer";
                    ClickGadget(preview->GetControlBar(), CM_PREVIEWCLOSE);
                }
                TWindow* wait = ServerWaitWindow();
                if (!wait || shown >= 0) return;
                shown = w.elapsed();
                // The wait window has the keyboard, as the window system gives it to a new window.
                QApplication::setActiveWindow(wait->Widget());
                PressQtKey(Qt::Key_Escape);
                escaped = w.elapsed();
            });
            poll.start(10);
            if (std::string(step) == "File > Print") {
                EXPECT_FALSE(printer.Print(nullptr, printout, true));
                EXPECT_EQ(printer.GetLastJobError(), peAborted);
            } else {
                RunPrintPreview(nullptr, printout, &printer);
            }
            const qint64 ended = w.elapsed();
            poll.stop();
            ASSERT_GE(shown, 0) << "the wait is shown";
            EXPECT_LT(shown, vyn::test::OwnBoundLimitMs(TPrintServer::kQuietWaitMs, 1000, vyn::test::kNeverAnswers));
            EXPECT_LT(ended - escaped, vyn::test::OwnBoundLimitMs(0, 500, vyn::test::kNeverAnswers)) << "Escape ends the wait at once";
            EXPECT_EQ(ServerWaitWindow(), nullptr);
        }
        EXPECT_EQ(hook.MessageTexts().size(), messages);
        Leave();
    }
}

// A printer that asks for a password is asked for it once for the job, and a password it refuses
// is said once; the user who gives none hears nothing more. Choosing the printer asks nothing.
TEST_F(ThroughALine, APasswordIsAskedOnceForAJobAndARefusedOneIsSaid)
{
    ASSERT_TRUE(server.AddLockedPrinter()) << server.Log();
    Enter(kStates[0]);
    line->SetDelayMs(0);
    NumberedLines printout(5);
    struct Case {
        const char* name;
        int answer;  // to the password question
        int error;
    } const cases[] = {{"a password given", IDOK, pePasswordRefused}, {"none given", IDCANCEL, peAborted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrinter printer;
        int asked = 0;
        hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) { ChoosePrinter(d, PrintServer::kLocked); });
        const std::size_t before = hook.MessageTexts().size();
        hook.AnswerDialog(19997, c.answer, [&](TDialog& d) {
            ++asked;
            ASSERT_TRUE(TypeIntoField(Item(d, 102), "not-the-password"));
        });
        if (c.answer == IDOK) hook.AnswerMessageBox(IDOK);
        EXPECT_FALSE(printer.Print(nullptr, printout, true));
        EXPECT_EQ(asked, 1) << "asked once for the job";
        EXPECT_EQ(printer.GetLastJobError(), c.error);
        const std::vector<std::string> messages = hook.MessageTexts();
        ASSERT_EQ(messages.size(), before + (c.answer == IDOK ? 1 : 0));
        if (c.answer == IDOK) {
            EXPECT_EQ(messages.back(), FormatResString(23862, PrintServer::kLocked));
        }
    }
    Leave();
    server.RemoveLockedPrinter();
}

// libcups reads the environment on the server's thread at every question, while the program's
// other threads may change it (the program as it starts, a test at any time); the C library
// moves its table as it grows, under a read. A question waits for a change under way, and
// questions asked all the while the environment grows and shrinks all end.
TEST_F(PrintingToTheServer, QuestionsAndChangesOfTheEnvironmentTakeTurns)
{
    TPrintServer& asker = TPrintServer::Shared();
    asker.AskInBackground();
    ASSERT_TRUE(WaitUntil([&] { return !asker.AskingInBackground(); }, 3 * TPrintServer::kAnswerWaitMs));
    ServerProxy line(server.Socket());
    line.PointAt();
    const std::uint64_t before = asker.Answers();
    {
        std::lock_guard changing(EnvironmentLock());
        asker.AskInBackground();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(line.Exchanges(), 0) << "the server's thread asked while the environment was being changed";
    }
    EXPECT_TRUE(WaitUntil([&] { return asker.Answers() > before; }, 3 * TPrintServer::kAnswerWaitMs));
    EXPECT_GT(line.Exchanges(), 0);

    QElapsedTimer churn;
    churn.start();
    int asked = 0;
    for (int i = 0; churn.elapsed() < 1500; ++i) {
        if (!asker.AskingInBackground()) {
            asker.AskInBackground();
            ++asked;
        }
        SetEnvironment("VYN_CHURN_" + std::to_string(i % 400), std::string(i % 97, 'x'));
        if (i % 400 == 399)
            for (int k = 0; k < 400; ++k) SetEnvironment("VYN_CHURN_" + std::to_string(k), nullptr);
        QCoreApplication::processEvents();
    }
    for (int k = 0; k < 400; ++k) SetEnvironment("VYN_CHURN_" + std::to_string(k), nullptr);
    EXPECT_GT(asked, 1);
    EXPECT_TRUE(WaitUntil([&] { return !asker.AskingInBackground(); }, 3 * TPrintServer::kAnswerWaitMs));
}

// A text with its spaces left out, as a note wrapped over lines shows it.
std::string Unspaced(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The title every printout of the program gives its jobs.
constexpr const char* kJobTitle = "Vyn32 Print";

// The job's document went out whole and the server's answer did not come within the bound: the
// line slowed to 2.5 s each way once the dialog had opened, or the server stopped and continued
// only after the program had given up waiting. The user is never told "nothing was printed":
// the outcome is not known, and how to find it; once the server answers again the program looks
// the job up and tells what the server holds.
TEST_F(ThroughALine, AJobWhoseAnswerDidNotComeIsLookedUpNotToldAsNotPrinted)
{
    struct Case {
        const char* name;
        bool slowed;  // else stopped
    } const cases[] = {{"the line slowed to 2.5 s each way after the dialog opened", true},
                       {"the server stopped after the dialog opened and continued after the wait", false}};
    NumberedLines printout(5);
    const std::string a4 = PrintServer::kA4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetPrinters();
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        const std::string out = server.OutputFile(a4);
        std::filesystem::remove(out);
        const std::size_t jobs = server.Jobs().size();
        ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
        hook.AnswerDialog(TPrintDialog::kResId, IDOK);
        hook.AtJobPage(1, [&](TWindow*) {
            if (c.slowed) line->SetDelayMs(2500);
            else EXPECT_TRUE(server.Freeze());
        });
        hook.AnswerMessageBox(IDOK);
        hook.AnswerMessageBox(IDOK);
        const std::size_t before = hook.MessageTexts().size();
        TPrinter printer;
        EXPECT_FALSE(printer.Print(nullptr, printout, true));
        EXPECT_EQ(printer.GetLastJobError(), peOutcomeNotKnown);
        ASSERT_EQ(hook.MessageTexts().size(), before + 1);
        EXPECT_EQ(hook.MessageTexts().back(), Filled(23865, {kJobTitle, a4, TPrintServer::UserName()}));
        EXPECT_EQ(TPrintServer::Shared().LookUpsPending(), 1u);

        // The server answers again.
        if (c.slowed) {
            ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
            line->SetDelayMs(0);
        } else {
            server.Continue();
        }
        ASSERT_TRUE(WaitUntil([&] { return hook.MessageTexts().size() == before + 2; }, 40000)) << "what became of the job is told";
        EXPECT_EQ(TPrintServer::Shared().LookUpsPending(), 0u);
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        const std::string told = hook.MessageTexts().back();
        const bool received = server.Jobs().size() == jobs + 1;
        if (received) {
            EXPECT_TRUE(told == Filled(23869, {kJobTitle, a4}) || told == Filled(23870, {kJobTitle, a4})) << told;
            EXPECT_EQ(ReadPdf(out).count, 1) << "the server printed it";
        } else {
            EXPECT_EQ(told, Filled(23871, {kJobTitle, a4}));
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        if (c.slowed) {
            EXPECT_TRUE(received) << "a line that was only slow passed the whole document on";
            EXPECT_EQ(told, Filled(23869, {kJobTitle, a4}));
        }
        Leave();
    }
}

// The user gives up a job with the job window's Cancel once its document went out whole: the
// job is cancelled at the server, and the user is told it was stopped (also where the server's
// answer came before the program looked at the Cancel); with the server stopped
// at that moment, that it may still print, and once the server continues, that it was stopped
// there. Either way the printer never prints it. The queue holds its jobs (disabled), so that
// one not cancelled would print when it is enabled again.
TEST_F(ThroughALine, AJobGivenUpAfterItWentOutIsStoppedAtTheServerAndToldSo)
{
    struct Case {
        const char* name;
        bool stopped;  // the server stopped (else only the line held) while the user gives up
        int error;
        int told;
        int toldLater;  // 0: nothing more
        // The user's thread busy for a moment after the Cancel, so that the server's answer
        // reaches the program before the program looks at the Cancel: the two cross.
        bool crossed = false;
    } const cases[] = {{"the server answering", false, peStoppedAtServer, 23866, 0},
                       {"the server's answer crossing the Cancel", false, peStoppedAtServer, 23866, 0, true},
                       {"the server stopped, continued after the give-up", true, peMayStillPrint, 23868, 23872}};
    NumberedLines printout(5);
    const std::string a4 = PrintServer::kA4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetPrinters();
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        server.Command("cupsdisable " + a4);
        const std::string out = server.OutputFile(a4);
        std::filesystem::remove(out);
        ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
        line->SetDelayMs(0);
        hook.AnswerDialog(TPrintDialog::kResId, IDOK);
        TDialog* jobWindow = nullptr;
        int whole = -1;
        hook.AtJobPage(1, [&](TWindow* w) {
            jobWindow = dynamic_cast<TDialog*>(w);
            whole = line->WholeRequests();
            if (c.stopped) EXPECT_TRUE(server.Freeze());
            else line->SetHeld(true);
        });
        // The user presses Cancel once the document went out whole; a line only held then lets go.
        bool pressed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pressed || !jobWindow || line->WholeRequests() <= whole) return;
            pressed = true;
            ClickAt(ScreenPoint(*jobWindow->GetDlgItem(IDCANCEL)));
            line->SetHeld(false);
            if (c.crossed) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        });
        poll.start(10);
        hook.AnswerMessageBox(IDOK);
        hook.AnswerMessageBox(IDOK);
        const std::size_t before = hook.MessageTexts().size();
        TPrinter printer;
        EXPECT_FALSE(printer.Print(nullptr, printout, true));
        poll.stop();
        EXPECT_TRUE(pressed);
        EXPECT_EQ(printer.GetLastJobError(), c.error);
        ASSERT_EQ(hook.MessageTexts().size(), before + 1);
        EXPECT_EQ(hook.MessageTexts().back(), Filled(c.told, {kJobTitle, a4}));
        if (c.toldLater) {
            server.Continue();
            ASSERT_TRUE(WaitUntil([&] { return hook.MessageTexts().size() == before + 2; }, 40000));
            EXPECT_EQ(hook.MessageTexts().back(), Filled(c.toldLater, {kJobTitle, a4}));
        }
        EXPECT_EQ(TPrintServer::Shared().LookUpsPending(), 0u);
        Leave();
        server.ResetPrinters();
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        EXPECT_FALSE(std::filesystem::exists(out)) << "the job given up never prints";
    }
}

// The user's own print settings files as the server's thread meets them: one that is not a plain
// file (a FIFO, as a home folder on a network server that hangs holds a reader) is passed over
// and said where the print dialog tells of the server, and the server is asked as ever.
TEST_F(PrintingToTheServer, ASettingsFileThatIsNotAPlainFileIsPassedOverAndSaid)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    for (const char* name : {"lpoptions", "client.conf"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(home) + "/.cups/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const std::string note = Filled(23863, {path, GetResStringStd(21142)});
        ASSERT_TRUE(TPrinter::AskServer(nullptr));
        const TServerAnswer known = TPrintServer::Shared().Known();
        EXPECT_TRUE(known.reachable) << "the server answers";
        EXPECT_EQ(known.notes, std::vector<std::string>{note});
        TPrinter printer;
        NumberedLines printout(5);
        std::string shownNote, shownPrinter;
        hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL, [&](TDialog& d) {
            shownNote = Shown(d, TPrintDialog::kServerNote);
            shownPrinter = ShownPrinter(d);
        });
        EXPECT_FALSE(printer.Print(nullptr, printout, true));
        EXPECT_EQ(Unspaced(shownNote), Unspaced(note)) << "the note wraps at its spaces";
        EXPECT_EQ(shownPrinter, PrintServer::kA4);
        // Whoever stands in the FIFO is let go before it goes.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::filesystem::remove(path);
    }
    ASSERT_TRUE(TPrinter::AskServer(nullptr));
    EXPECT_TRUE(TPrintServer::Shared().Known().notes.empty());
}

// The user's thread changes the environment (the input method's and the session's settings)
// while a question to the server is under way and the server takes its time: the change is made
// at once, the server's thread holding no lock across its question.
TEST_F(ThroughALine, TheEnvironmentChangesAtOnceWhileTheServerTakesItsTime)
{
    ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
    line->SetDelayMs(0);
    ASSERT_TRUE(TPrinter::AskServer(nullptr));
    line->SetHeld(true);
    const int whole = line->WholeRequests();
    TPrintServer::Shared().AskInBackground();
    ASSERT_TRUE(WaitUntil([&] { return line->WholeRequests() > whole; }, 5000)) << "the question is out";
    QElapsedTimer t;
    t.start();
    SetEnvironment("VYN_CHANGED_WHILE_ASKED", "1");
    EXPECT_LT(t.elapsed(), vyn::test::OwnBoundLimitMs(0, 500, TPrintServer::kAnswerWaitMs)) << "the change waited for the server";
    line->SetHeld(false);
    EXPECT_TRUE(WaitUntil([] { return !TPrintServer::Shared().AskingInBackground(); }, 3 * TPrintServer::kAnswerWaitMs));
    SetEnvironment("VYN_CHANGED_WHILE_ASKED", nullptr);
}

// A queue that names no paper (a raw queue, as a network printer that prints the document itself
// is often set up) prints on the paper assumed for it, the locale's usual one here, and the print
// dialog says which paper it assumed.
TEST_F(PrintingToTheServer, AQueueThatNamesNoPaperPrintsOnThePaperAssumedAndSaysSo)
{
    const std::string raw = "VynRaw";
    server.Command("lpadmin -p " + raw + " -E -v file:///dev/null -m raw");
    TPrinter printer;
    NumberedLines printout(5);
    std::string note;
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) {
        ChoosePrinter(d, raw);
        note = Shown(d, TPrintDialog::kServerNote);
    });
    EXPECT_TRUE(printer.Print(nullptr, printout, true)) << (hook.MessageTexts().empty() ? "" : hook.MessageTexts().back());
    EXPECT_EQ(Unspaced(note), Unspaced(Filled(23873, {raw, "A4"})));
    ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
    // A raw queue passes the document on untouched: the server keeps it as it was received.
    const std::vector<std::string> jobs = server.Jobs();
    std::smatch number;
    ASSERT_FALSE(jobs.empty());
    ASSERT_TRUE(std::regex_search(jobs.back(), number, std::regex(raw + R"(-(\d+))"))) << jobs.back();
    char spooled[32];
    std::snprintf(spooled, sizeof spooled, "/spool/d%05d-001", std::stoi(number[1]));
    const PdfPages pages = ReadPdf(server.Folder() + spooled);
    EXPECT_EQ(pages.count, 1);
    EXPECT_NEAR(pages.width, 595.3, 1);
    EXPECT_NEAR(pages.height, 841.9, 1);
    server.Command("lpadmin -x " + raw);
}

// A server 1.5 s away each way answers every question within the bound, each costing one round
// trip on the line kept open: the print dialog offers its printers and the job is taken.
TEST_F(ThroughALine, AServerASecondAndAHalfAwayIsReachedAndTakesTheJob)
{
    ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
    line->SetDelayMs(1500);
    const std::size_t jobs = server.Jobs().size();
    NumberedLines printout(5);
    TPrinter printer;
    std::string shown;
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&](TDialog& d) { shown = ShownPrinter(d); });
    const std::size_t before = hook.MessageTexts().size();
    EXPECT_TRUE(printer.Print(nullptr, printout, true)) << (hook.MessageTexts().empty() ? "" : hook.MessageTexts().back());
    EXPECT_EQ(shown, PrintServer::kA4);
    EXPECT_EQ(hook.MessageTexts().size(), before);
    Leave();
    ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
    EXPECT_EQ(server.Jobs().size(), jobs + 1);
}

// The numbers of the server's jobs: all of them, or those not ended.
std::vector<int> JobNumbers(const PrintServer& server, bool unfinishedOnly = false)
{
    std::vector<int> ids;
    const std::string list = server.Command(unfinishedOnly ? "lpstat -W not-completed -o" : "lpstat -W all -o");
    const std::regex job(R"(^\S+-(\d+)\s)");
    std::istringstream lines(list);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_search(l, m, job)) ids.push_back(std::stoi(m[1]));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int NewestJob(const PrintServer& server)
{
    const std::vector<int> ids = JobNumbers(server);
    return ids.empty() ? 0 : ids.back();
}

bool Unfinished(const PrintServer& server, int id)
{
    const std::vector<int> ids = JobNumbers(server, true);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A job of another title on the other printer, so that the server's history is not empty.
void EarlierJob(const PrintServer& server, const std::string& dir)
{
    const std::string file = dir + "/earlier.txt";
    std::ofstream(file) << "earlier\n";
    server.Command(std::string("lp -d ") + PrintServer::kLetter + " -t earlier " + file);
}

// Another program's job of the user's with the title the program's jobs carry, held at the
// server when asked (so that a cancel sent to it would show); its number.
int OtherJobOfTheTitle(const PrintServer& server, const std::string& dir, bool held)
{
    const std::string file = dir + "/hello.txt";
    std::ofstream(file) << "hello\n";
    server.Command(std::string("lp -d ") + PrintServer::kA4 + " -t '" + kJobTitle + "'" + (held ? " -H indefinite " : " ") + file);
    return NewestJob(server);
}

// What became of a job whose answer was lost, as the server's job list and the printer's output
// give it, told as the server gives it and followed until it ends. Each row: the server's state
// before the hand-over, what happens after it and before the program looks the job up (or while
// the look-up waits on a line that does not answer), and the messages the user gets, in order,
// each with what the server's side does while it stands (a job released, a printer resumed). A
// job the user gave up is cancelled there only where it is the program's own: another job of
// the same title, or one with the same number on a server whose numbers began again, is left.
TEST_F(ThroughALine, AJobLookedUpIsToldByWhatIdentifiesItInTheStateTheServerGives)
{
    const std::string a4 = PrintServer::kA4;
    const std::string text = dir.string();
    auto told = [&](int id, std::initializer_list<std::string> more = {}) {
        std::vector<std::string> args{kJobTitle, a4};
        args.insert(args.end(), more.begin(), more.end());
        std::string t = GetResStringStd(id);
        std::size_t from = 0;
        for (const std::string& a : args) {
            const std::size_t at = t.find("%s", from);
            if (at == std::string::npos) break;
            t.replace(at, 2, a);
            from = at + a.size();
        }
        return t;
    };
    const std::string user = TPrintServer::UserName();
    struct Told {
        std::string text;
        std::function<void()> meanwhile;  // while the message stands
    };
    struct Row {
        const char* name;
        std::function<void()> before;                  // the server before the hand-over
        std::function<void(TJobLookUp&)> after;        // after it; the job as the program knows it
        bool whileLookedUp;                            // after() runs while the look-up waits on a held line
        std::vector<Told> messages;
        std::function<void()> check;                   // the server's side afterwards
    };
    int ours = 0, other = 0;
    const auto release = [&] { server.Command("lp -i " + std::to_string(ours) + " -H resume"); };
    const auto printed = [&] {
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        EXPECT_EQ(ReadPdf(server.OutputFile(a4)).count, 1) << "the printer printed it";
    };
    const auto otherLeft = [&] {
        EXPECT_TRUE(Unfinished(server, other)) << "the other job is left as it was";
        server.Command("cancel " + std::to_string(other));
    };
    const std::vector<Row> rows = {
        {"held at the server before the hand-over, released while told",
         [&] { server.Command("lpadmin -p " + a4 + " -o job-hold-until-default=indefinite"); }, {}, false,
         {{told(23875, {"indefinite"}), release}, {told(23869), {}}}, printed},
        {"the printer paused before the hand-over, resumed while told", [&] { server.Command("cupsdisable " + a4); }, {}, false,
         {{told(23876, {"Paused"}), [&] { server.Command("cupsenable " + a4); }}, {told(23869), {}}}, printed},
        {"its device failing (stopped at the printer), then cancelled at the server by someone else",
         [&] { server.Command("lpadmin -p " + a4 + " -v file:///nonexistent-vyn-folder/out.pdf"); }, {}, false,
         {{told(23877, {GetResStringStd(23886)}), [&] { server.Command("cancel " + std::to_string(ours)); }}, {told(23878), {}}},
         [&] { EXPECT_FALSE(Unfinished(server, ours)); }},
        {"held and never released: followed to the bound, then where to look is said",
         [&] { server.Command("lpadmin -p " + a4 + " -o job-hold-until-default=indefinite"); }, {}, false,
         {{told(23875, {"indefinite"}), {}}, {told(23882, {user}), {}}},
         [&] {
             EXPECT_TRUE(Unfinished(server, ours));
             server.Command("cancel " + std::to_string(ours));
         }},
        {"given up, held; another job of the same title held after the hand-over",
         [&] { server.Command("lpadmin -p " + a4 + " -o job-hold-until-default=indefinite"); },
         [&](TJobLookUp& job) {
             job.cancel = true;
             other = OtherJobOfTheTitle(server, text, true);
         },
         false, {{told(23872), {}}},
         [&] {
             EXPECT_FALSE(Unfinished(server, ours)) << "the program's job is stopped";
             otherLeft();
         }},
        {"given up; the server restarted with its history wiped, another job of the same title took the number",
         [&] { ASSERT_TRUE(server.Restart(true)) << server.Error(); },
         [&](TJobLookUp& job) {
             ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
             job.jobId = ours;
             job.cancel = true;
             ASSERT_TRUE(server.Restart(true)) << server.Error();
             other = OtherJobOfTheTitle(server, text, true);
             ASSERT_EQ(other, ours) << "numbers began again";
         },
         false, {{told(23880, {user}), {}}}, otherLeft},
        {"the server restarted with its history wiped while the look-up waits, another job of the same title",
         {},
         [&](TJobLookUp&) {
             ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
             ASSERT_TRUE(server.Restart(true)) << server.Error();
             other = OtherJobOfTheTitle(server, text, false);
         },
         true, {{told(23880, {user}), {}}}, {}},
        {"the server restarted with its history kept while the look-up waits, the job held", 
         [&] { server.Command("lpadmin -p " + a4 + " -o job-hold-until-default=indefinite"); },
         [&](TJobLookUp&) {
             ASSERT_TRUE(server.Restart(false)) << server.Error();
             other = OtherJobOfTheTitle(server, text, true);
         },
         true, {{told(23875, {"indefinite"}), release}, {told(23869), {}}},
         [&] {
             otherLeft();
             printed();
         }},
    };
    TPrintServer::SetFollowTimes(300, 3000);
    NumberedLines printout(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ResetPrinters();
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
        line->SetDelayMs(0);
        if (row.before) row.before();
        hook.AnswerDialog(TPrintDialog::kResId, IDOK);
        TPrinter printer;
        ASSERT_TRUE(printer.Print(nullptr, printout, true)) << (hook.MessageTexts().empty() ? "" : hook.MessageTexts().back());
        TJobLookUp job = TPrintServer::Shared().LastJob();
        ASSERT_GT(job.jobId, 0);
        ours = job.jobId;
        // The server's answer is lost: the program does not know the job's number.
        job.jobId = 0;
        const std::size_t before = hook.MessageTexts().size();
        for (const Told& t : row.messages) hook.AnswerMessageBox(IDOK, t.meanwhile);
        if (row.whileLookedUp) {
            line->SetHeld(true);
            TPrintServer::Shared().LookUpLater(job);
            if (row.after) row.after(job);
            line->SetHeld(false);
        } else {
            if (row.after) row.after(job);
            TPrintServer::Shared().LookUpLater(job);
        }
        EXPECT_TRUE(WaitUntil([&] { return TPrintServer::Shared().LookUpsPending() == 0; }, 30000)) << "the job's end is told";
        const std::vector<std::string> all = hook.MessageTexts();
        const std::vector<std::string> got(all.begin() + static_cast<long>(before), all.end());
        std::vector<std::string> want;
        for (const Told& t : row.messages) want.push_back(t.text);
        EXPECT_EQ(got, want);
        hook.ForgetBoxAnswers();
        if (row.check) row.check();
        Leave();
    }
    TPrintServer::SetFollowTimes(0, 0);
    server.ResetPrinters();
}

// The job's document went out whole and its answer was lost on the way: the line swallowed the
// request (it never reached the server), or held it while the server restarted with its history
// wiped. Meanwhile another job of the user's with the same title reached the server. The program
// says "not known" at once, and once the server answers, what its job list gives: no such job in
// a history that reaches back past the hand-over ("not received"), or a history that does not
// ("not known", where to look); never the other job's fate.
TEST_F(ThroughALine, AJobWhoseAnswerWasLostIsNeverTakenForAnotherOfTheSameTitle)
{
    struct Case {
        const char* name;
        bool swallowed;  // else held while the server restarts, its history wiped
        int toldLater;
    } const cases[] = {{"the line swallowed the request", true, 23871},
                       {"the line held it while the server restarted with its history wiped", false, 23880}};
    const std::string a4 = PrintServer::kA4;
    const std::string user = TPrintServer::UserName();
    NumberedLines printout(1);
    TPrintServer::SetFollowTimes(300, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ResetPrinters();
        // The server's history holds a job from before, by which the program knows it again.
        EarlierJob(server, dir.string());
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
        line->SetDelayMs(0);
        hook.AnswerDialog(TPrintDialog::kResId, IDOK);
        int whole = -1, other = 0;
        hook.AtJobPage(1, [&](TWindow*) {
            whole = line->WholeRequests();
            if (c.swallowed) line->SetSwallowing(true);
            else line->SetHeld(true);
        });
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (acted || whole < 0 || line->WholeRequests() <= whole) return;
            acted = true;
            if (!c.swallowed) {
                EXPECT_TRUE(server.Restart(true)) << server.Error();
            }
            other = OtherJobOfTheTitle(server, dir.string(), false);
        });
        poll.start(10);
        hook.AnswerMessageBox(IDOK);
        hook.AnswerMessageBox(IDOK);
        const std::size_t before = hook.MessageTexts().size();
        TPrinter printer;
        EXPECT_FALSE(printer.Print(nullptr, printout, true));
        poll.stop();
        EXPECT_TRUE(acted);
        EXPECT_EQ(printer.GetLastJobError(), peOutcomeNotKnown);
        line->SetSwallowing(false);
        line->SetHeld(false);
        QElapsedTimer waited;
        waited.start();
        ASSERT_TRUE(WaitUntil([&] { return hook.MessageTexts().size() == before + 2; }, 30000))
            << "what became of it is told; told: " << (hook.MessageTexts().size() > before ? hook.MessageTexts().back() : "");
        EXPECT_EQ(hook.MessageTexts()[before], Filled(23865, {kJobTitle, a4, user}));
        const std::string told = hook.MessageTexts().back();
        EXPECT_EQ(told, c.toldLater == 23871 ? Filled(23871, {kJobTitle, a4}) : Filled(23880, {kJobTitle, a4, user}));
        ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
        EXPECT_EQ(NewestJob(server), other) << "the server holds no job of the program's after the other one";
        Leave();
    }
    TPrintServer::SetFollowTimes(0, 0);
}

// Two jobs of the same document a second apart on a slow line, both answers lost: each is told
// by its own fate, the first printed, the second held at the server and then released.
TEST_F(ThroughALine, TwoJobsOfOneDocumentAreEachToldTheirOwnFate)
{
    const std::string a4 = PrintServer::kA4;
    ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
    NumberedLines printout(1);
    std::vector<TJobLookUp> jobs;
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            server.Command("lpadmin -p " + a4 + " -o job-hold-until-default=indefinite");
        }
        hook.AnswerDialog(TPrintDialog::kResId, IDOK);
        TPrinter printer;
        ASSERT_TRUE(printer.Print(nullptr, printout, true));
        jobs.push_back(TPrintServer::Shared().LastJob());
        jobs.back().jobId = 0;
    }
    const int second = NewestJob(server);
    TPrintServer::SetFollowTimes(300, 0);
    const std::size_t before = hook.MessageTexts().size();
    hook.AnswerMessageBox(IDOK);
    hook.AnswerMessageBox(IDOK, [&] { server.Command("lp -i " + std::to_string(second) + " -H resume"); });
    hook.AnswerMessageBox(IDOK);
    for (const TJobLookUp& job : jobs) TPrintServer::Shared().LookUpLater(job);
    EXPECT_TRUE(WaitUntil([&] { return TPrintServer::Shared().LookUpsPending() == 0; }, 30000));
    const std::vector<std::string> want = {Filled(23869, {kJobTitle, a4}), Filled(23875, {kJobTitle, a4, "indefinite"}),
                                           Filled(23869, {kJobTitle, a4})};
    const std::vector<std::string> all = hook.MessageTexts();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), want);
    hook.ForgetBoxAnswers();
    TPrintServer::SetFollowTimes(0, 0);
    Leave();
    server.ResetPrinters();
}

// The program's end while a job's fate is still not known: the user is told which jobs and where
// to look, and nothing is told of them after.
TEST_F(ThroughALine, TheEndSaysWhichJobsFateIsStillNotKnown)
{
    const std::string a4 = PrintServer::kA4;
    ASSERT_NO_FATAL_FAILURE(Enter(kStates[0]));
    line->SetDelayMs(0);
    NumberedLines printout(1);
    hook.AnswerDialog(TPrintDialog::kResId, IDOK);
    TPrinter printer;
    ASSERT_TRUE(printer.Print(nullptr, printout, true));
    TJobLookUp job = TPrintServer::Shared().LastJob();
    job.jobId = 0;
    TPrintServer::SetFollowTimes(300, 0);
    line->SetHeld(true);
    TPrintServer::Shared().LookUpLater(job);
    const std::size_t before = hook.MessageTexts().size();
    hook.AnswerMessageBox(IDOK);
    TPrintServer::Shared().TellOutcomesNotKnownAtEnd(nullptr, true);
    ASSERT_EQ(hook.MessageTexts().size(), before + 1);
    EXPECT_EQ(hook.MessageTexts().back(),
              Filled(23883, {"\n" + Filled(23884, {kJobTitle, a4, TPrintServer::UserName()})}));
    EXPECT_EQ(TPrintServer::Shared().LookUpsPending(), 0u);
    line->SetHeld(false);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1200) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(hook.MessageTexts().size(), before + 1) << "nothing is told after the end";
    TPrintServer::SetFollowTimes(0, 0);
    Leave();
}

}  // namespace
}  // namespace vyn
