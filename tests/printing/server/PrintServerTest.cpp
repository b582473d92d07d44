// Printing to real printers through a print server of the test's own (PrintServer.h): a job the
// server refuses or loses is told and not counted as printed; a job is laid out on the paper of
// the printer it goes to and comes out on it; the print dialog's page range follows whatever
// decides the page.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>
#include <functional>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "CommandOutput.h"
#include "PrintServer.h"
#include "platform/core/StringTable.h"
#include "platform/core/TypedNumbers.h"
#include "platform/gui/Application.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "printing/APrintOutLines.h"
#include "printing/PageSettings.h"

namespace vyn {
namespace {

using test::CommandOutput;
using test::PrintServer;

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

// The numbered lines of the PDF in their order.
std::vector<std::string> PrintedLines(const std::string& pdf)
{
    std::vector<std::string> lines;
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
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
    std::string s;
    for (const TShownText& t : ShownTexts(Item(d, id))) s += t.text;
    return s;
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
    struct App : TApplication {
        std::vector<std::string> sections;
        void EvWinIniChange(const std::string& section) override { sections.push_back(section); }
    } app;
    auto away = [] { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive); };
    auto back = [] { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive); };
    back();
    const std::string another = "VynAnother";  // listed between the A4 and the Letter printer
    const std::string a4 = PrintServer::kA4, letter = PrintServer::kLetter;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool told;
    } const cases[] = {
        {"nothing changed", nullptr, false},
        {"another default", [&] { server.Command("lpadmin -d " + letter); }, true},
        {"a printer added", [&] { server.Command("lpadmin -p " + another + " -E -v file:///dev/null"); }, true},
        {"nothing changed again", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.sections.clear();
        away();
        if (c.change) c.change();
        back();
        EXPECT_EQ(app.sections, c.told ? std::vector<std::string>{"windows"} : std::vector<std::string>{});
    }

    TPrinter printer;
    ASSERT_TRUE(printer.SelectPrinter(a4));
    EXPECT_TRUE(printer.ChoiceOffered());
    server.Command("lpadmin -x " + a4);
    EXPECT_FALSE(printer.ChoiceOffered());
    NumberedLines printout(10);
    std::string shownPrinter;
    hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL, [&](TDialog& d) { shownPrinter = ShownPrinter(d); });
    EXPECT_FALSE(printer.Print(nullptr, printout, true));
    EXPECT_EQ(shownPrinter, letter) << "the server's default, not the first printer listed";
    server.Command("lpadmin -x " + another);
}

}  // namespace
}  // namespace vyn
