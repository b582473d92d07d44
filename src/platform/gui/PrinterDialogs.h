#pragma once
// The two dialogs of the printer object: the modal print dialog (printer, print to file, page
// range, copies, orientation) and the modeless abort dialog that stands while a job runs.
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/gui/Dialog.h"
#include "platform/gui/Printer.h"

namespace vyn {

// Puts each argument in place of the next "%s" or "%d" of a text of the string table.
std::string FillPrintText(std::string format, std::initializer_list<std::string> args);

class TCheckBox;
class TComboBox;
class TEdit;
class TRadioButton;
class TStatic;

class TPrintDialog : public TDialog {
public:
    static constexpr int kResId = 1538;
    // Control ids.
    static constexpr int kPrinter = 1139, kToFile = 1040, kFileName = 1155, kAll = 1056, kPages = 1058,
                         kFrom = 1152, kTo = 1153, kCopies = 1154, kPortrait = 1064, kLandscape = 1065,
                         kServerNote = 1160;

    // Edits data in place, and only when the dialog ends with OK; printer is set to the name
    // chosen (empty when the system has no printers).
    TPrintDialog(TWindow* parent, TPrintDialogData& data, std::string& printer);

    // The last page of the printout laid out on the page of the choice asked for (the printer's
    // paper or the file's, turned or not), with the paper it was laid out on; and the paper a
    // choice has on the server now. With them, the range the dialog offers and checks follows
    // whatever decides the page, the printer's paper changed on the server included. counted is
    // the paper the range given in the data was counted on.
    using PageCounter = std::function<TPageCount(const TPageChoice& choice)>;
    using PaperReader = std::function<TPaper(const TPageChoice& choice)>;
    void SetPageCounter(PageCounter counter, PaperReader paperOf, const TPaper& counted)
    {
        pageCounter_ = std::move(counter);
        paperOf_ = std::move(paperOf);
        countedPaper_ = counted;
    }

protected:
    void SetupWindow() override;
    void CmOk() override;

private:
    void UpdateFileState();
    // The page the controls choose now: the printer listed or the file, and the orientation.
    TPageChoice ShownChoice() const;
    // The one rule of the range: whenever the page chosen is not the one the pages were counted
    // on, they are counted again, and a last page that was the old end becomes the new end.
    // True when it was the server that changed the printer's paper, not the user's choice.
    bool FollowPage();
    // The note under the choices: the server out of reach, files passed over, paper assumed.
    void UpdateNote();
    bool reachable_ = true;

    TPrintDialogData& data_;
    std::string& printer_;
    TComboBox* printerBox_;
    TCheckBox* toFile_;
    TEdit* fileName_;
    TRadioButton* all_;
    TRadioButton* pages_;
    TEdit* from_;
    TEdit* to_;
    TEdit* copies_;
    TRadioButton* portrait_;
    TRadioButton* landscape_;
    TStatic* serverNote_;
    PageCounter pageCounter_;
    PaperReader paperOf_;
    int maxPage_ = 1;     // the last page on the page counted on
    TPageChoice counted_;  // the page counted on
    TPaper countedPaper_;  // and its paper
};

// The password a printer asks for, asked once for a job; false when the user gave none.
bool AskJobPassword(TWindow* parent, const std::string& printer, std::string& password);

class TPrinterAbortDlg : public TDialog {
public:
    static constexpr int kResId = 19999;
    static constexpr int kTitle = 102, kDevice = 103, kPage = 104;

    // The static texts of the template are formats: the title line takes the printout's title,
    // the device line the device and the port, the page line the page number.
    TPrinterAbortDlg(TWindow* parent, int resId, TPrinter& printer, const std::string& title);

    // Shows the page being printed, and the count when it is known (above 0).
    void SetPage(int page, int count);
    std::string PageText() const;

protected:
    void SetupWindow() override;
    void CmCancel() override;

private:
    TPrinter& printer_;
    std::string title_;
    std::string pageFormat_;
    TStatic* page_;
};

}  // namespace vyn
