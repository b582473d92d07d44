// Print jobs as the user meets them in the running program. While a long report print and a
// long plate printout run, every way of closing a document or the program is tried at a page of
// the job: the job's abort window is the one window that takes input, so nothing is closed from
// under the job, it prints every page, and the program goes on as before. Cancel in the abort
// window stops the job and leaves no file, and a file the job would have replaced stays as it
// was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../../reports/ReportFixtures.h"
#include "CaseName.h"
#include "ShellTestFixture.h"
#include "app/AppGlobals.h"
#include "app/FileHandOver.h"
#include "app/ReportCommands.h"
#include "app/vynwMDI.h"
#include "controls/QCalErrDlg.h"
#include "document/DocShell.h"
#include "platform/core/DocManager.h"
#include "platform/core/ProfileFile.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/HandOverChannel.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "plate/Profile.h"
#include "printing/PageSettings.h"
#include "printing/RWPrinter.h"
#include "report_designer/DesignerDialogs.h"
#include "report_designer/QRPMDIChild.h"
#include "report_designer/QRepView.h"
#include "report_designer/RPListDialogs.h"
#include "reports/QRepDoc.h"
#include "views/ViewCommands.h"

namespace print_job_journey_test {

using namespace vyn;
namespace fs = std::filesystem;

namespace {

using test::ReadAll;
using test::WriteAll;

// The jobs: a report of the designer over simulated samples, the same report over the open
// plate, and the plate's sample list.
enum class Job { Report, ReportOverPlate, PlateList };

// The user keeps wide top and bottom margins for sample lists.
void WideListMargins()
{
    ResetPrintSettings();
    std::ofstream(ProfileFile::ResolvePath(kProfileName)) << "[Pages]\nList=50 400 50 400\n";
}

// The demo plate with a sample in every two further wells: its sample list takes several pages.
std::string ManySamplesPlate(const std::string& demo)
{
    std::ifstream in(demo, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string more;
    for (int well = 32; well < 96; well += 2)
        more += "SMNS '';G;2;X;" + std::to_string(well) + ";0;X;" + std::to_string(well + 1) + ";0;\r\n";
    const std::size_t at = text.find("DMEA");
    if (at == std::string::npos) return text;
    return text.insert(at, more);
}

struct JobShell : ShellFixture {
    std::string report, plate, target;
    explicit JobShell(const std::string& handOverName) : ShellFixture(WideListMargins, "", handOverName)
    {
        app->GetMainFrame()->MoveWindow(0, 0, 1100, 800);
        app->ShowMainWindow();
        TTestHook::ProcessEvents();
        // A report of a tall band for every sample, with a text box in it.
        RPReport r;
        r.SetName("Long");
        r.Detail().StoreHeight(2880);
        r.Detail().SetDetailSamples(0);
        test::Add<RPObjectTextBox>(r, bandDetail, 100, 50, 2000, 300)->StoreContents("Sample");
        report = env.root + "/long.qrp";
        WriteAll(report, QRepDoc::FileBytes(r));
        plate = env.data + "/Many.plt";
        std::ofstream(plate, std::ios::binary) << ManySamplesPlate(env.data + "/Demo.plt");
        target = env.root + "/job.pdf";
    }
    int Documents() const { return static_cast<int>(app->GetDocManager().GetDocuments().size()); }
    std::vector<TMDIChild*> Frames() const { return app->GetMDIClient()->Children(); }
    TMDIChild* FrameOf(bool designer) const
    {
        for (TMDIChild* c : Frames())
            if ((dynamic_cast<QRPMDIChild*>(c) != nullptr) == designer) return c;
        return nullptr;
    }
};

// The print dialog sends the job to the file, its name typed.
void PrintToFile(TTestHook& hook, const std::string& path)
{
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [path](TDialog& d) {
        auto& toFile = dynamic_cast<TCheckBox&>(*d.GetDlgItem(TPrintDialog::kToFile));
        if (toFile.GetCheck() != TCheckBox::BF_CHECKED) ClickAt(ScreenPoint(toFile));
        EXPECT_TRUE(TypeIntoField(*d.GetDlgItem(TPrintDialog::kFileName), path));
    });
}

// Opens the documents of the job and starts it through the menu; it runs until it has ended.
void RunJob(JobShell& s, TTestHook& hook, Job job)
{
    if (job != Job::Report) {
        ASSERT_TRUE(s.OpenByMenu(s.plate));
    }
    if (job == Job::PlateList) {
        ASSERT_TRUE(s.Choose(CM_SHOWLIST));
        PrintToFile(hook, s.target);
        ASSERT_TRUE(s.Choose(CM_PRINT));
        return;
    }
    ASSERT_TRUE(s.OpenByMenu(s.report));
    ASSERT_NE(ActiveReportView(*s.app), nullptr);
    if (job == Job::Report) {
        // No plate: the report is laid out over as many simulated samples as the user asks for.
        // The question comes in the middle of the layout, which shows the wait cursor; over the
        // dialog the cursor is the normal one.
        hook.AnswerDialog(idQRFakeSmpls, IDOK, [](TDialog& d) {
            EXPECT_TRUE(TWaitRun::Busy());
            EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::ArrowCursor);
            EXPECT_TRUE(TypeIntoField(*d.GetDlgItem(102), "300"));
        });
    } else {
        hook.AnswerDialog(kDlgRepPrintMode, IDOK, [](TDialog& d) { ClickAt(ScreenPoint(*d.GetDlgItem(102))); });
    }
    PrintToFile(hook, s.target);
    ASSERT_TRUE(s.Choose(cmRepPrint));
}

// A click on the close button of a child frame's title bar.
void ClickCloseBox(TWindow& frame) { ASSERT_TRUE(ClickTitleBarButton(frame, TitleBarButton::Close)); }

int PdfPages(const std::vector<std::uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    int pages = 0;
    for (std::size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        if (at + 11 >= text.size() || text[at + 11] != 's') ++pages;
    return pages;
}

bool WholePdf(const std::vector<std::uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    return text.rfind("%PDF", 0) == 0 && text.find("%%EOF", text.size() > 16 ? text.size() - 16 : 0) != std::string::npos;
}

// The names in the folder of the target: no temporary file of the job stays beside it.
std::vector<std::string> PdfFolder(const std::string& target)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(target).parent_path()))
        if (const std::string name = e.path().filename().string(); name.rfind("job.pdf", 0) == 0 || name.rfind(".job.pdf", 0) == 0)
            names.push_back(name);
    return names;
}

// What the user tries while the job prints, and what it must leave.
struct Way {
    const char* name;
    std::vector<Job> jobs;
    std::function<void(JobShell&, TWindow& abortWindow)> act;
    bool aborts = false;
};

const std::vector<Way>& EveryWay()
{
    auto refusedItem = [](unsigned id) {
        return [id](JobShell& s, TWindow&) { EXPECT_FALSE(ChooseMenuItem(s.Main(), id)) << "the menu takes no input"; };
    };
    const std::vector<Job> all = {Job::Report, Job::PlateList};
    static const std::vector<Way> ways = {
        {"File > Close", all, refusedItem(CM_FILECLOSE)},
        {"Ctrl+F4", all, [](JobShell&, TWindow&) { PressShortcut("Ctrl+F4"); }},
        {"the frame's close box", all,
         [](JobShell& s, TWindow&) {
             TMDIChild* active = s.app->GetMDIClient()->GetActiveMDIChild();
             ASSERT_NE(active, nullptr);
             ClickCloseBox(*active);
         }},
        {"Windows > Close all", all, refusedItem(CM_CLOSECHILDREN)},
        {"File > Exit", all, refusedItem(CM_EXIT)},
        {"the main window's close box", all, [](JobShell& s, TWindow&) { RequestClose(s.Main()); }},
        {"the close box of the plate the report prints over", {Job::ReportOverPlate},
         [](JobShell& s, TWindow&) {
             TMDIChild* plate = s.FrameOf(false);
             ASSERT_NE(plate, nullptr);
             ClickCloseBox(*plate);
         }},
        {"a second print", all, refusedItem(CM_PRINT)},
        {"Cancel in the abort window", {Job::Report, Job::PlateList, Job::ReportOverPlate},
         [](JobShell&, TWindow& abort) {
             TWindow* cancel = dynamic_cast<TDialog&>(abort).GetDlgItem(IDCANCEL);
             ASSERT_NE(cancel, nullptr);
             ClickAt(ScreenPoint(*cancel));
         },
         true},
    };
    return ways;
}

const char* JobName(Job j)
{
    return j == Job::Report ? "report over simulated samples" : j == Job::ReportOverPlate ? "report over the plate" : "sample list";
}

// One way tried at the second page of one job.
void TryWhileItPrints(const Way& way, Job job, bool fileBefore)
{
    TTestHook hook;
    JobShell s("");
    const std::vector<std::uint8_t> older = {'o', 'l', 'd'};
    if (fileBefore) {
        WriteAll(s.target, older);
        hook.AnswerMessageBox(IDYES);  // replace it?
    }
    bool acted = false;
    int documents = -1;
    std::size_t frames = 0;
    hook.AtJobPage(2, [&](TWindow* abort) {
        ASSERT_NE(abort, nullptr);
        acted = true;
        documents = s.Documents();
        frames = s.Frames().size();
        // The abort window is the program's one modal window and tells how far the job is.
        EXPECT_EQ(ActiveModalWindow(), abort);
        EXPECT_EQ(gCurPrintout, abort);
        EXPECT_TRUE(ShownOnScreen(*abort));
        EXPECT_TRUE(TPrinter::JobRunning());
        EXPECT_FALSE(TakesInput(s.Main()));
        EXPECT_TRUE(ShowsText(abort->Widget(), "Page 2 of", false));
        // Until the job has ended nothing of it lies on the disk, so not even a crash leaves a
        // file behind.
        EXPECT_EQ(PdfFolder(s.target), fileBefore ? std::vector<std::string>{"job.pdf"} : std::vector<std::string>{});
        way.act(s, *abort);
    });
    RunJob(s, hook, job);
    ASSERT_TRUE(acted) << "the job reached its second page";
    EXPECT_FALSE(TPrinter::JobRunning());
    EXPECT_EQ(gCurPrintout, nullptr);
    EXPECT_EQ(s.Documents(), documents) << "no document was closed";
    EXPECT_EQ(s.Frames().size(), frames);
    EXPECT_TRUE(s.Main().IsWindow() && s.Main().IsWindowVisible());
    EXPECT_TRUE(TakesInput(s.Main()));
    EXPECT_FALSE(TakeQuitRequest()) << "the program goes on";
    if (way.aborts) {
        if (fileBefore) EXPECT_EQ(ReadAll(s.target), older) << "the older file stays as it was";
        else EXPECT_FALSE(fs::exists(s.target)) << "no file of the cancelled job";
        EXPECT_EQ(PdfFolder(s.target), fileBefore ? std::vector<std::string>{"job.pdf"} : std::vector<std::string>{});
    } else {
        const auto bytes = ReadAll(s.target);
        EXPECT_TRUE(WholePdf(bytes)) << "the job printed to its end";
        EXPECT_GE(PdfPages(bytes), 3);
        EXPECT_EQ(PdfFolder(s.target), std::vector<std::string>{"job.pdf"});
    }
    // The program takes commands again: File > Close closes the active document.
    const int before = s.Documents();
    ASSERT_TRUE(s.Choose(CM_FILECLOSE));
    EXPECT_LT(s.Documents(), before);
}

// One way at one job, and for a way that cancels the job, with and without an older file.
struct WayAtJob {
    const Way* way;
    Job job;
    bool fileBefore;
    // The case as a test's name: the way's and the job's words, e.g. CtrlF4_SampleList.
    std::string Name() const
    {
        return test::CaseName(way->name) + "_" + test::CaseName(JobName(job)) + (fileBefore ? "_OverAnOlderFile" : "");
    }
};

void PrintTo(const WayAtJob& c, std::ostream* os) { *os << c.Name(); }

std::vector<WayAtJob> EveryWayAtEveryJob()
{
    std::vector<WayAtJob> cases;
    for (const Way& way : EveryWay())
        for (Job job : way.jobs)
            for (bool fileBefore : way.aborts ? std::vector<bool>{false, true} : std::vector<bool>{false})
                cases.push_back({&way, job, fileBefore});
    return cases;
}

// Each case a test of its own, with a program of its own.
class RunningJob : public ::testing::TestWithParam<WayAtJob> {};

}  // namespace

TEST_P(RunningJob, NothingIsClosedFromUnderItAndCancelLeavesNoFile)
{
    const WayAtJob& c = GetParam();
    SCOPED_TRACE(std::string(JobName(c.job)) + ": " + c.way->name + (c.fileBefore ? ", over an older file" : ""));
    TryWhileItPrints(*c.way, c.job, c.fileBefore);
}

INSTANTIATE_TEST_SUITE_P(PrintJobJourney, RunningJob, ::testing::ValuesIn(EveryWayAtEveryJob()),
                         [](const ::testing::TestParamInfo<WayAtJob>& info) { return info.param.Name(); });

// A second start hands its file over while a job prints: the job prints whole and nothing is
// closed; once the job has ended, a later start opens its file.
TEST(PrintJobJourney, ANameHandedOverWhileAJobPrintsLeavesTheJobWhole)
{
    for (Job job : {Job::Report, Job::PlateList}) {
        SCOPED_TRACE(JobName(job));
        TTestHook hook;
        char tmpl[] = "/tmp/vyn-job-XXXXXX";
        const std::string dir = ::mkdtemp(tmpl);
        const std::string channel = HandOverNameFor(dir + "/vyn.lock");
        {
            JobShell s(channel);
            const std::string later = dir + "/later.qrp", last = dir + "/last.qrp";
            RPReport r;
            WriteAll(later, QRepDoc::FileBytes(r));
            WriteAll(last, QRepDoc::FileBytes(r));
            std::thread sender;
            int documents = -1;
            hook.AtJobPage(2, [&](TWindow*) {
                documents = s.Documents();
                sender = std::thread([&] { SendHandOver(channel, SecondStartRecords("\"" + later + "\""), 2000); });
                // The second start waits for its answer while the job goes on.
                WaitUntil([] { return false; }, 300);
            });
            RunJob(s, hook, job);
            ASSERT_TRUE(sender.joinable()) << "the job reached its second page";
            sender.join();
            TTestHook::ProcessEvents();
            EXPECT_GE(s.Documents(), documents) << "no document was closed";
            EXPECT_TRUE(WholePdf(ReadAll(s.target)));
            EXPECT_EQ(PdfFolder(s.target), std::vector<std::string>{"job.pdf"});

            const int before = s.Documents();
            bool sent = false;
            std::thread again([&] { sent = SendHandOver(channel, SecondStartRecords("\"" + last + "\""), 5000); });
            WaitUntil([&] { return s.Documents() > before; }, 5000);
            again.join();
            EXPECT_TRUE(sent);
            EXPECT_EQ(s.Documents(), before + 1) << "a later start's file opens";
            hook.ForgetBoxAnswers();
        }
        fs::remove_all(dir);
    }
}

// The report's own "Status" dialog, when the report is laid out again for paper turned in the
// print dialog: it comes while the dialog stands, so that the dialog offers the turned pages, and
// the job prints that layout without asking again; its abort window is the program's one modal
// window while the pages go out, and counts the turned pages.
TEST(PrintJobJourney, TheReportRunsStatusDialogComesWhenThePaperIsTurnedNotInTheJob)
{
    TTestHook hook;
    JobShell s("");
    ASSERT_TRUE(s.OpenByMenu(s.plate));
    RPReport r;
    r.Detail().StoreHeight(2880);
    test::Add<RPObjectTextBox>(r, bandDetail, 100, 50, 2000, 300)->StoreContents("=nosuchname");
    WriteAll(s.report, QRepDoc::FileBytes(r));
    ASSERT_TRUE(s.OpenByMenu(s.report));

    struct Shown {
        TWindow* owner;
        TWindow* job;
        bool jobShown;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < 2; ++i)
        hook.AnswerDialog(QCalErrDlg::kResId, kStatusIgnoreAll, [&](TDialog& d) {
            shown.push_back({d.GetParent(), gCurPrintout, gCurPrintout && gCurPrintout->IsWindowVisible()});
        });
    hook.AnswerDialog(kDlgRepPrintMode, IDOK, [](TDialog& d) { ClickAt(ScreenPoint(*d.GetDlgItem(102))); });
    hook.AnswerDialog(TPrintDialog::kResId, IDOK, [&s](TDialog& d) {
        auto& toFile = dynamic_cast<TCheckBox&>(*d.GetDlgItem(TPrintDialog::kToFile));
        if (toFile.GetCheck() != TCheckBox::BF_CHECKED) ClickAt(ScreenPoint(toFile));
        EXPECT_TRUE(TypeIntoField(*d.GetDlgItem(TPrintDialog::kFileName), s.target));
        ClickAt(ScreenPoint(*d.GetDlgItem(TPrintDialog::kLandscape)));
    });
    bool inFront = false;
    TWindow* abortWindow = nullptr;
    hook.AtJobPage(2, [&](TWindow* abort) {
        inFront = abort && ActiveModalWindow() == abort && ShownOnScreen(*abort);
        abortWindow = abort;
    });
    int countShown = -1;
    hook.AtJobPage(3, [&](TWindow* abort) {
        for (const std::string& line : ShownLines(abort->Widget()))
            if (line.find("Page 3 of ") != std::string::npos) countShown = std::stoi(line.substr(line.find(" of ") + 4));
    });
    ASSERT_TRUE(s.Choose(cmRepPrint));

    ASSERT_EQ(shown.size(), 2u) << "laid out for the dialog, then again for the paper turned in it";
    EXPECT_EQ(shown[0].job, nullptr) << "before the job";
    EXPECT_EQ(shown[0].owner, &s.Main());
    EXPECT_EQ(shown[1].job, nullptr) << "while the print dialog counts the turned pages, not in the job";
    EXPECT_TRUE(inFront) << "the abort window is in front for the pages";
    EXPECT_NE(abortWindow, nullptr);
    const auto bytes = ReadAll(s.target);
    EXPECT_TRUE(WholePdf(bytes));
    EXPECT_EQ(countShown, PdfPages(bytes)) << "the count of the pages on the turned paper";
}

// A report without a plate is laid out over the samples the Sample Simulation dialog asks for,
// in the middle of the layout, for the print dialog as for the preview. Each time the screen is
// drawn again after the question, while the layout goes on, the dialog is gone and the cursor
// is the wait cursor: the user never sees a dead dialog or a cursor that says nothing is going on.
TEST(PrintJobJourney, TheScreenAfterTheSampleQuestionShowsTheWaitCursorWhileTheLayoutGoesOn)
{
    struct Row {
        const char* name;
        unsigned command;
    };
    for (const Row& r : {Row{"File > Report print", cmRepPrint}, Row{"File > Report preview", cmRepPreview}}) {
        SCOPED_TRACE(r.name);
        TTestHook hook;
        JobShell s("");
        ASSERT_TRUE(s.OpenByMenu(s.report));
        ASSERT_NE(ActiveReportView(*s.app), nullptr);
        QPointer<QWidget> question;
        bool asked = false;
        hook.AnswerDialog(idQRFakeSmpls, IDOK, [&question, &asked](TDialog& d) {
            question = d.Widget();
            asked = true;
            EXPECT_TRUE(TypeIntoField(*d.GetDlgItem(102), "300"));
        });
        // Every drawing of a window once the question was asked and has gone, while the layout
        // still keeps the program busy: the cursor it was drawn under.
        struct PaintWatch : QObject {
            QPointer<QWidget>* question = nullptr;
            std::vector<Qt::CursorShape> drawnUnder;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && TWaitRun::Busy() && !question->isNull() && !(*question)->isVisible()) {
                    const QCursor* c = QApplication::overrideCursor();
                    drawnUnder.push_back(c ? c->shape() : Qt::ArrowCursor);
                }
                return QObject::eventFilter(o, e);
            }
        } watch;
        watch.question = &question;
        const std::vector<Qt::CursorShape>& drawnUnder = watch.drawnUnder;
        TModalAct modalAct;
        if (r.command == cmRepPrint) hook.AnswerDialog(TPrintDialog::kResId, IDCANCEL);
        else modalAct = WhenModalWindowRuns([](TWindow& preview) { RequestClose(preview); });
        qApp->installEventFilter(&watch);
        const bool chosen = s.Choose(r.command);
        qApp->removeEventFilter(&watch);
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(asked) << "no question for the samples";
        EXPECT_FALSE(drawnUnder.empty()) << "the screen was not drawn again after the question before the layout ended";
        EXPECT_EQ(std::count(drawnUnder.begin(), drawnUnder.end(), Qt::WaitCursor), static_cast<long>(drawnUnder.size()))
            << "drawn again under another cursor than the wait cursor";
        EXPECT_EQ(hook.UnansweredDialogs(), 0);
    }
}

}  // namespace print_job_journey_test
