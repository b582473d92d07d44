#include "platform/gui/PrinterDialogs.h"

#include <algorithm>
#include <limits>

#include "platform/core/StringTable.h"
#include "platform/core/TypedNumbers.h"
#include "platform/gui/ControlButton.h"
#include "platform/gui/ControlEdit.h"
#include "platform/gui/ControlList.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/PrintServer.h"
#include "platform/gui/WholeEdit.h"

namespace vyn {

std::string FillPrintText(std::string format, std::initializer_list<std::string> args)
{
    std::size_t from = 0;
    for (const std::string& a : args) {
        std::size_t s = format.find("%s", from), d = format.find("%d", from);
        std::size_t at = std::min(s, d);
        if (at == std::string::npos) break;
        format.replace(at, 2, a);
        from = at + a.size();
    }
    return format;
}

namespace {

constexpr int kCaption = 23850;

// A file's page does not depend on the printer listed beside it.
TPageChoice PageDeciding(TPageChoice choice)
{
    if (choice.toFile) choice.printer.clear();
    return choice;
}

// Digits of the largest page number a printout can have: every page number fits the range fields.
constexpr int kPageDigits = std::numeric_limits<int>::digits10 + 1;

// Copies the printer is asked for at most.
constexpr WholeField kCopiesField{1, 999};

}  // namespace

// ==================================================================== print dialog

TPrintDialog::TPrintDialog(TWindow* parent, TPrintDialogData& data, std::string& printer)
    : TDialog(parent, kResId), data_(data), printer_(printer)
{
    printerBox_ = new TComboBox(this, kPrinter);
    toFile_ = new TCheckBox(this, kToFile);
    fileName_ = new TEdit(this, kFileName, 1024);
    all_ = new TRadioButton(this, kAll);
    pages_ = new TRadioButton(this, kPages);
    from_ = new TEdit(this, kFrom, kPageDigits + 1);
    to_ = new TEdit(this, kTo, kPageDigits + 1);
    copies_ = new TEdit(this, kCopies, 3);
    portrait_ = new TRadioButton(this, kPortrait);
    landscape_ = new TRadioButton(this, kLandscape);
    serverNote_ = new TStatic(this, kServerNote);
    OnNotify(kToFile, BN_CLICKED, [this] {
        UpdateFileState();
        FollowPage();
        UpdateNote();
    });
    OnNotify(kPrinter, CBN_SELCHANGE, [this] {
        FollowPage();
        UpdateNote();
    });
    OnNotify(kPortrait, BN_CLICKED, [this] { FollowPage(); });
    OnNotify(kLandscape, BN_CLICKED, [this] { FollowPage(); });
}

void TPrintDialog::SetupWindow()
{
    TDialog::SetupWindow();
    const TPrinterSettings server = TPrinter::SystemSettings();
    const std::vector<std::string>& names = server.names;
    for (const std::string& n : names) {
        int i = printerBox_->AddString(n);
        if (n == printer_) printerBox_->SetSelIndex(i);
    }
    // A printer deleted since it was chosen gives way to the system's default, as it does for
    // the printer object; the first listed only when there is no default either.
    if (printerBox_->GetSelIndex() < 0 && !names.empty()) {
        const auto def = std::find(names.begin(), names.end(), server.defaultName);
        printerBox_->SetSelIndex(def != names.end() ? static_cast<int>(def - names.begin()) : 0);
    }
    // Without a printer the only way out is a file; a file taken only for want of a printer is
    // not kept once one is offered.
    toFile_->SetCheck(names.empty() || (data_.printToFile && !data_.fileForced) ? TCheckBox::BF_CHECKED
                                                                                 : TCheckBox::BF_UNCHECKED);
    // What the server's thread passed over (a settings file that is not a plain file, or that
    // did not answer in time) is said where the server's state is.
    reachable_ = server.reachable;
    fileName_->SetWindowText(data_.fileName);
    (data_.pageRange ? pages_ : all_)->Check();
    from_->SetWindowText(std::to_string(data_.fromPage));
    to_->SetWindowText(std::to_string(data_.toPage));
    copies_->SetWindowText(std::to_string(std::max(1, data_.copies)));
    (data_.landscape ? landscape_ : portrait_)->Check();
    maxPage_ = data_.maxPage;
    counted_ = PageDeciding({printer_, data_.printToFile, data_.landscape});
    UpdateFileState();
    // The printer counted on may be gone, or there may be none: the dialog shows another page.
    FollowPage();
    UpdateNote();
}

void TPrintDialog::UpdateNote()
{
    if (!reachable_) {
        serverNote_->SetText(GetResStringStd(23860));
        return;
    }
    // What the server's thread passed over (a settings file that is not a plain file, or that did
    // not answer in time), and the paper assumed for a printer that names none.
    std::string note;
    for (const std::string& n : TPrintServer::Shared().Known().notes) note += (note.empty() ? "" : " ") + n;
    const TPageChoice shown = ShownChoice();
    if (paperOf_ && !shown.toFile && !shown.printer.empty()) {
        const TPaper paper = paperOf_(shown);
        if (paper.assumed)
            note += (note.empty() ? "" : " ") + FillPrintText(GetResStringStd(23873), {shown.printer, paper.name});
    }
    serverNote_->SetText(note);
}

TPageChoice TPrintDialog::ShownChoice() const
{
    const int i = printerBox_->GetSelIndex();
    return PageDeciding({i >= 0 ? printerBox_->GetString(i) : std::string(),
                         toFile_->GetCheck() == TCheckBox::BF_CHECKED,
                         landscape_->GetCheck() == TCheckBox::BF_CHECKED});
}

bool TPrintDialog::FollowPage()
{
    if (!pageCounter_) return false;
    const TPageChoice shown = ShownChoice();
    // The same choice may stand for another page: the printer's paper changed on the server
    // since the pages were counted. A printer the server does not offer now has no paper to
    // judge by; its job cannot be opened, which the job says.
    bool paperMoved = false;
    if (shown == counted_) {
        const TPaper now = paperOf_ ? paperOf_(shown) : countedPaper_;
        paperMoved = now.known && now != countedPaper_;
        if (!paperMoved) return false;
    }
    const int oldMax = maxPage_;
    const TPageCount count = pageCounter_(shown);
    maxPage_ = std::max(data_.minPage, count.lastPage);
    counted_ = shown;
    countedPaper_ = count.paper;
    // A last page that was the old end of the printout becomes its new end, and a page past the
    // new end is brought back to it; whatever else was typed stays for OK to judge.
    auto follow = [this](TEdit& edit, int oldEnd) {
        int page = 0;
        const std::string text = edit.GetWindowText();
        if (ReadTypedWhole(text.c_str(), 1, std::numeric_limits<int>::max(), page) != tnNumber) return;
        if (page == oldEnd || page > maxPage_) edit.SetWindowText(std::to_string(maxPage_));
    };
    follow(*to_, oldMax);
    follow(*from_, 0);
    return paperMoved;
}

void TPrintDialog::UpdateFileState()
{
    const bool toFile = toFile_->GetCheck() == TCheckBox::BF_CHECKED;
    fileName_->EnableWindow(toFile);
    printerBox_->EnableWindow(!toFile && printerBox_->GetCount() > 0);
    // A file is written once; copies are the printer's business.
    copies_->EnableWindow(!toFile);
}

void TPrintDialog::CmOk()
{
    // The server is asked again for what decides a printer's page (its printers and their
    // paper): once for the step, the wait shown; the user may give it up and stay in the dialog.
    if (pageCounter_ && toFile_->GetCheck() != TCheckBox::BF_CHECKED && !TPrinter::AskServer(this)) return;
    const bool toFile = toFile_->GetCheck() == TCheckBox::BF_CHECKED;
    std::string file = fileName_->GetWindowText();
    if (toFile && file.find_first_not_of(' ') == std::string::npos) {
        MessageBox(this, GetResString(23852), GetResString(kCaption), MB_OK | MB_ICONEXCLAMATION);
        fileName_->SetFocus();
        return;
    }
    // The page may have been chosen with the keyboard alone, or the printer's paper changed on the
    // server while the dialog stood: the pages shown are counted again on the page the job will
    // have, and a range typed for the old layout is not printed from the new one without a word.
    if (FollowPage()) {
        MessageBox(this, FillPrintText(GetResStringStd(23861), {counted_.printer, countedPaper_.name, std::to_string(maxPage_)}),
                   GetResString(kCaption), MB_OK | MB_ICONEXCLAMATION);
        if (pages_->GetCheck() == TCheckBox::BF_CHECKED) from_->SetFocus();
        return;
    }
    const bool range = pages_->GetCheck() == TCheckBox::BF_CHECKED;
    int from = data_.minPage, to = maxPage_;
    if (range) {
        const WholeField pages{data_.minPage, maxPage_};
        if (!TakeWholeEdit(*this, kFrom, pages, from, GetResString(kCaption)) ||
            !TakeWholeEdit(*this, kTo, pages, to, GetResString(kCaption)))
            return;
        if (from > to) {
            MessageBox(this, FormatResString(23853, (std::to_string(data_.minPage) + "-" + std::to_string(maxPage_)).c_str()),
                       GetResString(kCaption), MB_OK | MB_ICONEXCLAMATION);
            from_->SetFocus();
            return;
        }
    }
    // Greyed while printing to a file, the copies count cannot be mended there: it keeps its value.
    int copies = std::clamp(data_.copies, kCopiesField.low, kCopiesField.high);
    if (copies_->IsWindowEnabled() && !TakeWholeEdit(*this, kCopies, kCopiesField, copies, GetResString(kCaption))) return;
    if (toFile && !MayWriteChosenFile(this, file, nullptr, GetResStringStd(23850))) {
        // The name refused (or not to be replaced) is selected, so the next one typed replaces it
        // rather than running on from it.
        fileName_->SetFocus();
        fileName_->SetSelection(0, -1);
        return;
    }
    data_.printToFile = toFile;
    data_.fileForced = toFile && printerBox_->GetCount() == 0;
    data_.fileName = file;
    data_.pageRange = range;
    data_.maxPage = maxPage_;
    data_.fromPage = from;
    data_.toPage = to;
    data_.copies = copies;
    data_.landscape = landscape_->GetCheck() == TCheckBox::BF_CHECKED;
    if (int i = printerBox_->GetSelIndex(); i >= 0) printer_ = printerBox_->GetString(i);
    TDialog::CmOk();
}

// ==================================================================== password

namespace {

class TJobPasswordDlg : public TDialog {
public:
    static constexpr int kResId = 19997, kText = 101, kPassword = 102;
    TJobPasswordDlg(TWindow* parent, const std::string& printer, std::string& password)
        : TDialog(parent, kResId), printer_(printer), password_(password)
    {
        edit_ = new TEdit(this, kPassword, 256);
    }

protected:
    void SetupWindow() override
    {
        TDialog::SetupWindow();
        SetDlgItemText(kText, FillPrintText(GetDlgItemText(kText), {printer_, TPrintServer::UserName()}));
    }
    void CmOk() override
    {
        password_ = edit_->GetWindowText();
        TDialog::CmOk();
    }

private:
    std::string printer_;
    std::string& password_;
    TEdit* edit_;
};

}  // namespace

bool AskJobPassword(TWindow* parent, const std::string& printer, std::string& password)
{
    return TJobPasswordDlg(parent, printer, password).Execute() == IDOK && !password.empty();
}

// ==================================================================== abort dialog

TPrinterAbortDlg::TPrinterAbortDlg(TWindow* parent, int resId, TPrinter& printer, const std::string& title)
    : TDialog(parent, resId), printer_(printer), title_(title)
{
    page_ = new TStatic(this, kPage);
}

void TPrinterAbortDlg::SetupWindow()
{
    TDialog::SetupWindow();
    SetDlgItemText(kTitle, FillPrintText(GetDlgItemText(kTitle), {title_}));
    SetDlgItemText(kDevice, FillPrintText(GetDlgItemText(kDevice), {printer_.GetDevice(), printer_.GetPort()}));
    pageFormat_ = page_->GetText();
    page_->SetText({});
}

void TPrinterAbortDlg::SetPage(int page, int count)
{
    std::string text = FillPrintText(pageFormat_, {std::to_string(page)});
    if (count > 0) text += " " + std::to_string(count);
    page_->SetText(text);
}

std::string TPrinterAbortDlg::PageText() const { return page_->GetText(); }

void TPrinterAbortDlg::CmCancel()
{
    printer_.Abort();
    // The dialog goes when the job ends; until then it says the job is stopping.
    if (TWindow* b = GetDlgItem(IDCANCEL)) b->EnableWindow(false);
}

}  // namespace vyn
