#include "platform/gui/Printer.h"

#include <QBuffer>
#include <QLocale>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <climits>
#include <optional>

#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dc.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/Printout.h"
#include "platform/gui/PrintServer.h"
#include "platform/gui/PrinterDialogs.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/Window.h"

namespace vyn {

namespace {

constexpr int kFileDpi = 600;

QPageLayout PaperLayout(double wMm, double hMm, bool landscape)
{
    return QPageLayout(QPageSize(QSizeF(wMm, hMm), QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// A printer's page is its own paper as the server states it, turned as chosen, inside the border
// it cannot print on (which turns with the paper).
QPageLayout PrinterLayout(const TServerPrinter& p, bool landscape)
{
    const QPageSize size(QSizeF(p.width / 100.0, p.height / 100.0), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    QMarginsF border(p.left / 100.0, p.top / 100.0, p.right / 100.0, p.bottom / 100.0);
    if (landscape) border = QMarginsF(border.top(), border.right(), border.bottom(), border.left());
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, border, QPageLayout::Millimeter);
}

TPaper PaperOfLayout(const QPageLayout& layout, int dpi, bool known)
{
    TPaper p;
    p.known = known;
    p.name = layout.pageSize().name().toStdString();
    const QSize size = layout.pageSize().sizePoints();
    p.widthPt = size.width();
    p.heightPt = size.height();
    p.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF border = layout.margins(QPageLayout::Point);
    p.left = border.left();
    p.top = border.top();
    p.right = border.right();
    p.bottom = border.bottom();
    p.dpi = dpi;
    return p;
}

// A measuring context: a PDF writer with the printer's resolution and page, so that the page
// and the fonts measure as they will on the job's device. Nothing is painted on it: a writer
// painted on begins a document and writes and compresses a page when the context ends, which
// costs more than the layout it measures, each time a printout is laid out.
struct InfoDevice {
    QBuffer buffer;
    QPdfWriter writer{&buffer};
    InfoDevice(int dpi, const QPageLayout& layout)
    {
        writer.setResolution(dpi);
        writer.setPageLayout(layout);
    }
};

class TInfoDC : private InfoDevice, public TDC {
public:
    TInfoDC(int dpi, const QPageLayout& layout) : InfoDevice(dpi, layout), TDC(&writer, TMeasuring{}) {}
};

std::string JobBytesOf(const QBuffer& buffer) { return std::string(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size())); }

}  // namespace

// The page a printout is laid out on: the measuring context and the job take it alike, so that
// the job prints the layout that was counted and shown.
struct TPrinter::Page {
    QPageLayout layout;
    int dpi = kFileDpi;
    bool printerKnown = true;  // false: the printer is not offered, the file's page stands in
    bool paperAssumed = false; // the printer names no paper: the page setup's (or the locale's) stands in
    std::string media;         // the printer's paper, as the job names it to the server
    TPaper Paper() const
    {
        TPaper p = PaperOfLayout(layout, dpi, printerKnown);
        p.assumed = paperAssumed;
        return p;
    }
};

struct TPrinter::Device {
    // A print file's content stays in memory until the job has ended well, and then replaces
    // the file in one step; nothing lies beside the file while the job runs. A printer's job is
    // made the same way and handed to the print server whole once its last page is drawn.
    bool toFile = false;
    QBuffer pdfBytes;
    std::unique_ptr<QPagedPaintDevice> paged;
    std::unique_ptr<TDC> dc;
};

TPrinter::TPrinter()
{
    printerName_ = DefaultPrinterName();
    // Without a printer the jobs go to a file, which the print dialog asks for.
    if (printerName_.empty()) data_.printToFile = data_.fileForced = true;
}

TPrinter::~TPrinter() = default;

std::vector<std::string> TPrinter::PrinterNames() { return SystemSettings().names; }

std::string TPrinter::DefaultPrinterName() { return SystemSettings().defaultName; }

TPrinterSettings TPrinter::SystemSettings()
{
    // What the server said last: a server that could not be reached then offers nothing.
    const TServerAnswer known = TPrintServer::Shared().Known();
    if (!known.reachable) return {{}, {}, false};
    return {known.defaultName, known.Names(), true};
}

bool TPrinter::AskServer(TWindow* parent) { return TPrintServer::Shared().Ask(parent); }

void TPrinter::FollowServerDefault()
{
    const std::string name = DefaultPrinterName();
    if (name.empty()) return;
    // A printer object the user has not pointed at a printer stands for the server's default,
    // whatever it was when the object was made; a file taken only for want of a printer gives
    // way to a printer once the server offers one.
    if (!chosen_ || printerName_.empty()) printerName_ = name;
    if (data_.fileForced) data_.printToFile = data_.fileForced = false;
}

bool TPrinter::ChoiceOffered() const
{
    if (data_.printToFile && !data_.fileForced) return true;
    const std::vector<std::string> names = PrinterNames();
    return !printerName_.empty() && std::find(names.begin(), names.end(), printerName_) != names.end();
}

bool TPrinter::SelectPrinter(const std::string& name)
{
    const std::vector<std::string> names = PrinterNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    printerName_ = name;
    chosen_ = true;
    data_.printToFile = data_.fileForced = false;
    return true;
}

void TPrinter::SetOutputFile(const std::string& path)
{
    data_.fileName = path;
    data_.printToFile = !path.empty() || printerName_.empty();
    data_.fileForced = path.empty() && printerName_.empty();
}

std::string TPrinter::GetDevice() const { return data_.printToFile ? std::string("PDF") : printerName_; }
std::string TPrinter::GetDriver() const { return data_.printToFile ? std::string("pdf") : std::string("cups"); }
std::string TPrinter::GetPort() const { return data_.printToFile ? std::string("FILE:") : printerName_; }

int TPrinter::GetError() const
{
    // A missing printer is no error: the print dialog then prints to a file.
    return peNone;
}

int TPrinter::GetResolution() const { return PageOf(Choice()).dpi; }

TPrinter::Page TPrinter::PageOf(const TPageChoice& choice) const
{
    Page page;
    page.layout = PaperLayout(paperW_, paperH_, choice.landscape);
    if (resolution_ > 0) page.dpi = resolution_;
    if (choice.toFile) return page;
    const TServerAnswer known = TPrintServer::Shared().Known();
    const TServerPrinter* p = known.reachable ? known.Find(choice.printer) : nullptr;
    if (!p) {
        page.printerKnown = false;
        return page;
    }
    if (p->width <= 0 || p->height <= 0) {
        // A queue that names no paper (a raw queue, a printer that takes the document as it is)
        // prints on the paper the page setup gives, or the one usual where the user lives; the
        // server is left to its own choice of tray, and the dialog says which paper was assumed.
        if (!paperSet_) {
            const QPageSize usual(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                                    : QPageSize::A4);
            const QSizeF mm = usual.size(QPageSize::Millimeter);
            page.layout = PaperLayout(mm.width(), mm.height(), choice.landscape);
        }
        page.paperAssumed = true;
        if (resolution_ <= 0 && p->dpi > 0) page.dpi = p->dpi;
        return page;
    }
    page.layout = PrinterLayout(*p, choice.landscape);
    page.media = p->media;
    if (resolution_ <= 0 && p->dpi > 0) page.dpi = p->dpi;
    return page;
}

TPaper TPrinter::PaperOf(const TPageChoice& choice) const { return PageOf(choice).Paper(); }

void TPrinter::SetPaperSize(double widthMm, double heightMm)
{
    if (widthMm > 0 && heightMm > 0) {
        paperW_ = widthMm;
        paperH_ = heightMm;
        paperSet_ = true;
    }
}

std::unique_ptr<TDC> TPrinter::MakeInfoDC() const { return MakeInfoDC(Choice()); }

std::unique_ptr<TDC> TPrinter::MakeInfoDC(const TPageChoice& choice) const
{
    const Page page = PageOf(choice);
    return std::make_unique<TInfoDC>(page.dpi, page.layout);
}

TSize TPrinter::PageSize() const
{
    auto dc = MakeInfoDC();
    return dc->DeviceSize();
}

std::unique_ptr<TPrinter::Device> TPrinter::OpenDevice(const Page& page) const
{
    auto dev = std::make_unique<Device>();
    if (data_.printToFile) {
        // A file that cannot be made is told before the first page is drawn; the trial
        // temporary file goes again at once.
        // Tried as every write is: a folder that answers slowly is waited for (with the wait
        // window and its Cancel once it lasts), one that leaves a request unanswered for the
        // bound is told as a file that cannot be made, naming it.
        const std::string name = data_.fileName;
        const int error = ChangeWithin(name, [name](const std::atomic<bool>&) {
            AtomicFile trial(name);
            return trial.Open() ? 0 : trial.Result().error;
        }, RequestWaitMs());
        NoteWriteFault(error);
        if (error != 0) return nullptr;
        dev->toFile = true;
    } else if (!page.printerKnown) {
        return nullptr;
    }
    // The paper the printout was laid out on, even when the server's changed since: the job
    // prints the pages the user saw counted. The print dialog tells a change it meets.
    dev->pdfBytes.open(QIODevice::WriteOnly);
    auto pdf = std::make_unique<QPdfWriter>(&dev->pdfBytes);
    pdf->setResolution(page.dpi);
    pdf->setPageLayout(page.layout);
    pdf->setCreator(QStringLiteral("Vyn32"));
    dev->paged = std::move(pdf);
    dev->dc = std::make_unique<TDC>(dev->paged.get());
    if (!dev->dc->Painter()) {
        dev->dc.reset();
        dev->paged.reset();
        return nullptr;
    }
    return dev;
}

bool TPrinter::ExecPrintDialog(TWindow* parent)
{
    if (!AskServer(parent)) return false;
    FollowServerDefault();
    return RunPrintDialog(parent, nullptr, {});
}

bool TPrinter::RunPrintDialog(TWindow* parent, const std::function<TPageCount(const TPageChoice&)>& pagesFor,
                              const TPaper& counted)
{
    std::string name = printerName_;
    TPrintDialog dlg(parent, data_, name);
    dlg.SetContextHelpId(printDialogHelpId_);
    if (pagesFor) dlg.SetPageCounter(pagesFor, [this](const TPageChoice& c) { return PaperOf(c); }, counted);
    if (dlg.Execute() != IDOK) return false;
    if (!data_.printToFile && !name.empty()) {
        chosen_ = chosen_ || name != printerName_;
        printerName_ = name;
    }
    return true;
}

TWindow* TPrinter::CreateAbortWindow(TWindow* parent, TPrintout& printout)
{
    auto* dlg = new TPrinterAbortDlg(parent, TPrinterAbortDlg::kResId, *this, printout.GetTitle());
    dlg->Create();
    return dlg;
}

void TPrinter::ReportError(TWindow* parent, int error)
{
    std::string text;
    switch (error) {
    case peNoPrinter: text = GetResString(23854); break;
    // A print file that could not be made or written says why, as every writer does.
    case peCannotOpen:
        text = data_.printToFile ? WithWriteFault(FormatWithArg(GetResString(23851), data_.fileName.c_str()), LastWriteFault())
                                 : FormatWithArg(GetResString(23855), printerName_.c_str());
        break;
    case peWrite: text = WithWriteFault(FormatWithArg(GetResString(23851), data_.fileName.c_str()), LastWriteFault()); break;
    case peNotTaken: text = FormatWithArg(GetResString(23859), printerName_.c_str()); break;
    case pePasswordRefused: text = FormatWithArg(GetResString(23862), printerName_.c_str()); break;
    case peOutcomeNotKnown:
        text = FillPrintText(GetResStringStd(23865), {lastTitle_, printerName_, TPrintServer::UserName()});
        break;
    case peStoppedAtServer: text = FillPrintText(GetResStringStd(23866), {lastTitle_, printerName_}); break;
    case pePrintedBeforeStop: text = FillPrintText(GetResStringStd(23867), {lastTitle_, printerName_}); break;
    case peMayStillPrint: text = FillPrintText(GetResStringStd(23868), {lastTitle_, printerName_}); break;
    case peNoPage:
        text = data_.printToFile ? FormatWithArg(GetResString(23857), data_.fileName.c_str()) : GetResString(23856);
        break;
    default: return;  // a cancelled job needs no message
    }
    MessageBox(parent, text, GetResString(23850), MB_OK | MB_ICONEXCLAMATION);
}

namespace {
// The job in progress: one at a time in the program, whichever printer object runs it.
bool gJobRunning = false;

class JobMark {
public:
    JobMark() { gJobRunning = true; }
    ~JobMark() { gJobRunning = false; }
    JobMark(const JobMark&) = delete;
    JobMark& operator=(const JobMark&) = delete;
};
}  // namespace

bool TPrinter::JobRunning() { return gJobRunning; }

std::string TPrinter::JobBytes(const Device& dev) { return JobBytesOf(dev.pdfBytes); }

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt)
{
    // A job started from within another (its abort window lets events run) would share its
    // printer object and could write the same file: it is not started.
    if (gJobRunning) return false;
    const JobMark mark;
    aborted_ = false;
    lastJobError_ = peNone;
    // What the server offers now: asked once for the whole step, the user seeing the wait and
    // free to give it up; a server that does not answer in time offers only a file.
    if (!AskServer(parent)) {
        lastJobError_ = peAborted;
        return false;
    }
    FollowServerDefault();

    // The printout lays itself out on a measuring context first, so that the dialog knows
    // the pages; the context lives until the job is over because the printout keeps it.
    // The page of the last layout is the one the job prints on.
    std::unique_ptr<TDC> info;
    Page counted;
    auto layOut = [this, &printout, &info, &counted](const TPageChoice& choice) {
        counted = PageOf(choice);
        std::unique_ptr<TDC> dc = std::make_unique<TInfoDC>(counted.dpi, counted.layout);
        {
            // A long layout keeps the user waiting, with the wait cursor.
            const TWaitRun layout(nullptr, true);
            printout.SetPrintParams(dc.get(), dc->DeviceSize());
        }
        info = std::move(dc);
    };
    // A layout the user gave up (its run aborted) has no pages: the job ends there, silently.
    auto abandoned = [this, &printout] {
        if (!printout.LayoutAbandoned()) return false;
        lastJobError_ = peAborted;
        return true;
    };
    layOut(Choice());
    if (abandoned()) return false;
    int minPage = 1, maxPage = 1, selFrom = 0, selTo = 0;
    printout.GetDialogInfo(minPage, maxPage, selFrom, selTo);
    data_.minPage = minPage;
    data_.maxPage = std::max(minPage, maxPage);
    data_.pageRange = selFrom > 0;
    data_.fromPage = selFrom > 0 ? selFrom : data_.minPage;
    data_.toPage = selFrom > 0 ? std::max(selFrom, selTo) : data_.maxPage;
    const bool countKnown = maxPage != kUnknownPageCount;
    // Another printer, a file or the paper turned in the dialog lays the printout out on that
    // page again, so that the range the dialog offers and checks is that of the pages the job
    // will print.
    auto pagesFor = [&printout, &layOut, &counted](const TPageChoice& choice) {
        layOut(choice);
        int lo = 1, hi = 1, from = 0, to = 0;
        printout.GetDialogInfo(lo, hi, from, to);
        return TPageCount{hi, counted.Paper()};
    };
    if (prompt && !RunPrintDialog(parent, pagesFor, counted.Paper())) return false;
    if (abandoned()) return false;

    if (data_.printToFile ? data_.fileName.empty() : printerName_.empty()) {
        lastJobError_ = peNoPrinter;
        ReportError(parent, lastJobError_);
        return false;
    }
    std::unique_ptr<Device> dev = OpenDevice(counted);
    if (!dev) {
        lastJobError_ = peCannotOpen;
        ReportError(parent, lastJobError_);
        return false;
    }

    const TSize page = dev->dc->DeviceSize();
    const int from = data_.pageRange ? data_.fromPage : data_.minPage;
    const int to = data_.pageRange ? data_.toPage : INT_MAX;
    bool written = true;
    bool notTaken = false;
    int printed = 0;
    // A file's job has nothing to hand over.
    TJobHandOver handOver = TJobHandOver::Taken;
    {
        std::unique_ptr<TWindow> abortWin(CreateAbortWindow(parent, printout));
        auto* abortDlg = dynamic_cast<TPrinterAbortDlg*>(abortWin.get());
        // The job is a modal run: its abort window is the one window that takes input, so no
        // command, close or second job reaches the program while pages are drawn between the
        // events it handles.
        std::optional<TWaitRun> run(std::in_place, abortWin.get());
        printout.SetPrintParams(dev->dc.get(), page);
        // The last page the abort window counts to, when the printout knows it; the page chosen
        // in the print dialog may have laid it out on another count of pages.
        int last = 0;
        if (countKnown) {
            int lo = 1, hi = 1, selFrom = 0, selTo = 0;
            printout.GetDialogInfo(lo, hi, selFrom, selTo);
            last = hi;
        }
        if (data_.pageRange) last = last > 0 ? std::min(last, data_.toPage) : data_.toPage;
        printout.BeginPrinting();
        // The printout lays out again for the job's own page (or only now): the user may give
        // it up there too.
        if (printout.LayoutAbandoned()) aborted_ = true;
        printout.BeginDocument(from, to, 0);
        for (int n = from; n <= to && !aborted_ && printout.HasPage(n); ++n) {
            if (n > from && !dev->paged->newPage()) {
                written = false;
                break;
            }
            if (abortDlg) abortDlg->SetPage(n, last >= n ? last : 0);
            TRect rect(0, 0, page.cx, page.cy);
            printout.PrintPage(n, rect, 0);
            ++printed;
            if (TTestHook::Active()) TTestHook::JobPagePrinted(n, abortWin.get());
            // The abort window shows its page and takes the user's Cancel.
            QCoreApplication::processEvents();
        }
        printout.EndDocument();
        printout.EndPrinting();
        dev->dc.reset();  // ends the painter: the job's document is complete here
        dev->paged.reset();
        // A printer's job goes to the print server whole, the abort window standing meanwhile:
        // its Cancel gives up the hand-over too.
        if (!dev->toFile && !aborted_ && printed > 0 && written)
            handOver = TPrintServer::Shared().SendJob(abortWin.get(), printerName_, printout.GetTitle(), JobBytes(*dev),
                                                      data_.copies, counted.media, {}, [this] { return aborted_; });
        run.reset();
        if (abortWin) abortWin->Destroy();
    }

    // A range past the printout's last page draws nothing: such a job is dropped like a
    // cancelled one.
    const bool empty = printed == 0 && !aborted_;
    // A printer that asks for a password is given it once, for this job; one that refuses it is
    // told, and the job is not printed.
    if (handOver == TJobHandOver::PasswordNeeded) {
        std::string password;
        handOver = AskJobPassword(parent, printerName_, password)
                       ? TPrintServer::Shared().SendJob(parent, printerName_, printout.GetTitle(), JobBytes(*dev), data_.copies,
                                                        counted.media, password, {})
                       : TJobHandOver::Cancelled;
    }
    bool passwordRefused = false;
    // What the user hears of a job whose document went out: never "nothing was printed" unless
    // the server said so.
    int wentOut = peNone;
    switch (handOver) {
    case TJobHandOver::Taken: break;
    case TJobHandOver::Cancelled: aborted_ = true; break;
    case TJobHandOver::PasswordRefused: passwordRefused = true; break;
    case TJobHandOver::NotKnown: wentOut = peOutcomeNotKnown; break;
    case TJobHandOver::Stopped: wentOut = peStoppedAtServer; break;
    case TJobHandOver::AlreadyPrinted: wentOut = pePrintedBeforeStop; break;
    case TJobHandOver::MayStillPrint: wentOut = peMayStillPrint; break;
    default: notTaken = true; break;  // refused, or the document did not go out whole: no printout
    }
    if (dev->toFile) {
        // An aborted, empty or failed job leaves the old file as it was (the service drops its copy).
        const QByteArray& bytes = dev->pdfBytes.data();
        NoteWriteFault(0);
        written = !aborted_ && !empty && written && !bytes.isEmpty() &&
                  static_cast<bool>(ReplaceFile(data_.fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    }
    if (wentOut != peNone) lastJobError_ = wentOut;
    else if (aborted_) lastJobError_ = peAborted;
    else if (empty) lastJobError_ = peNoPage;
    else if (passwordRefused) lastJobError_ = pePasswordRefused;
    else if (notTaken) lastJobError_ = peNotTaken;
    else if (!written) lastJobError_ = peWrite;
    lastTitle_ = printout.GetTitle();
    ReportError(parent, lastJobError_);
    // What became of a job the server has not told is told once it answers again.
    if (wentOut == peOutcomeNotKnown || wentOut == peMayStillPrint) TPrintServer::Shared().LookUpLater(TPrintServer::Shared().LastJob());
    return lastJobError_ == peNone;
}

}  // namespace vyn
