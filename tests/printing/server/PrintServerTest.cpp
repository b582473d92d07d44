// Printing to real printers through a print server of the test's own (PrintServer.h): a job the
// server refuses or loses is told and not counted as printed; a job is laid out on the paper of
// the printer it goes to and comes out on it; the print dialog's page range follows whatever
// decides the page.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "PrintServer.h"
#include "platform/core/StringTable.h"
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

using test::PrintServer;

static auto* const gPrintServer = test::AddPrintServerEnvironment();

// Numbered lines, "line 1" to "line n", in the default font with the margins of the Method kind
// of a new installation; its page count depends on the page it is laid out on.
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

std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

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
        EXPECT_TRUE(server.Jobs().empty()) << "the server holds no job of it";
    }
    // The same queue accepting again takes the job, and nothing is said.
    server.ResetPrinters();
    TPrinter printer;
    NumberedLines printout(20);
    hook.AnswerDialog(TPrintDialog::kResId, IDOK);
    const std::size_t before = hook.MessageTexts().size();
    EXPECT_TRUE(printer.Print(nullptr, printout, true));
    EXPECT_EQ(hook.MessageTexts().size(), before);
    ASSERT_TRUE(server.WaitForJobsDone()) << server.Log();
    EXPECT_EQ(server.Jobs().size(), 1u);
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

}  // namespace
}  // namespace vyn
