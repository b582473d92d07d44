// A plate information block taller than a page, printed to a PDF file and read back: every
// calculation, every validation and everything the printout carries below the block (the
// plate's rows and wells, the list's rows, the graph) is on paper exactly once, and nothing is
// drawn below the printable area, whichever printout kind carries the block.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "evaluator/TStackVal.h"
#include "platform/gui/Dc.h"
#include "printing/APrintOutGraph.h"
#include "printing/APrintOutList.h"
#include "printing/APrintOutPlate.h"
#include "printing/PageSettings.h"
#include "printing/RWPrinter.h"

namespace vyn {
namespace {

// 149 calculations make the block taller than one page; the test asserts infoPages > 1.
constexpr int kCalculations = 149;
constexpr int kValidations = 3;

// Pads the number to three digits, e.g. ("calc", 7) gives "calc007", which also fixes the exact
// words looked for in the PDF. Output longer than the 32-byte buffer is cut off by snprintf.
std::string Numbered(const char* stem, int i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03d", stem, i);
    return buf;
}

// The results of a plate with many calculations and a few validations. Copies of a value drop
// its name, so the names are set in place.
struct ManyResults {
    // Value i + 0.5 goes to "calc" i + 1, so calc001 holds 0.5.
    ManyResults() : calc(kCalculations), valid(kValidations)
    {
        for (int i = 0; i < kCalculations; ++i) {
            calc[static_cast<std::size_t>(i)].SetNumber(i + 0.5);
            calc[static_cast<std::size_t>(i)].SetName(Numbered("calc", i + 1));
        }
        for (int i = 0; i < kValidations; ++i) {
            valid[static_cast<std::size_t>(i)].SetNumber(1.0);
            valid[static_cast<std::size_t>(i)].SetName(Numbered("valid", i + 1));
        }
    }
    // The header points at the vectors instead of holding copies, so this object must outlive
    // printing; each printout keeps it as a member.
    void Into(PrintHeaderInfo& h) const
    {
        h.methodName = "Many";
        h.hasValidations = 1;
        h.validity = 1;
        h.calcValues = &calc;
        h.validationValues = &valid;
    }
    std::vector<TStackVal> calc, valid;
};

struct ManyPlate : APrintOutPlate {
    void PrepareHeader() override
    {
        results.Into(header);
        charsPerCell = 24;
    }
    void PrintCell(TDC& dc, const TRect& r, int col, int row, int line) override
    {
        // Only the cell's first line is written, with a label such as "C5" for row 2, column 4.
        // These labels are what plateWords expects.
        if (line == 0) dc.TextOut(r.left, r.top, std::string(1, static_cast<char>('A' + row)) + std::to_string(col + 1));
    }
    ManyResults results;
};

struct ManyList : APrintOutList {
    // Margins and font are those of the results kind.
    void LoadMargins() override { LoadKindMargins(pkResults); }
    void StoreMargins() override { StoreKindMargins(pkResults); }
    void LoadFont() override { LoadKindFont(pkResults); }
    void PrepareHeader() override
    {
        results.Into(header);
        rowCount = 40;
    }
    // Rows are numbered from 1, "row001" to "row040", matching listWords.
    void PrintRow(TDC& dc, const TRect& r, int row) override { dc.TextOut(r.left, r.top, Numbered("row", row + 1)); }
    ManyResults results;
};

struct ManyGraph : APrintOutGraph {
    void PrepareHeader() override
    {
        results.Into(header);
        title = "thegraph";
        xAxis = {0, 0, 0, 10, 2.5, 4, 1, 0, 1};
        yAxis = xAxis;
    }
    double PrintCurveY(double x) override { return x; }
    ManyResults results;
};

// page counts from 1 in the order of the page tags; yMax is the word's lower edge in PDF units.
struct Word {
    int page;
    double yMax;
    std::string text;
};

// The words of the PDF with the page they are on, from pdftotext's bounding boxes.
std::vector<Word> PdfWords(const std::string& pdf, double& pageHeight)
{
    const std::string html = pdf + ".html";
    // The bounding boxes are written next to the PDF. A failing run gives no words, which the
    // caller's empty check catches.
    if (std::system(("pdftotext -bbox '" + pdf + "' '" + html + "'").c_str()) != 0) return {};
    std::ifstream in(html, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Alternative one matches a page and captures its height. Alternative two captures a word's
    // yMax and its text.
    static const std::regex tag(R"re(<page width="[0-9.]+" height="([0-9.]+)">|<word [^>]*yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    int page = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            ++page;
            // Only the last page's height is kept, so all pages are taken to be the same height.
            pageHeight = std::stod((*it)[1]);
        } else {
            words.push_back({page, std::stod((*it)[2]), (*it)[3]});
        }
    }
    return words;
}

TEST(InformationBlockPages, ABlockTallerThanAPageGoesOnOverPagesAndLosesNothing)
{
    // The test is skipped, not failed, where the tool is absent.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::string> plateWords;
    // Each row letter on its own and its twelve labels, A1 to H12: 104 words.
    for (char row = 'A'; row <= 'H'; ++row) {
        plateWords.push_back(std::string(1, row));
        for (int col = 1; col <= 12; ++col) plateWords.push_back(row + std::to_string(col));
    }
    std::vector<std::string> listWords;
    for (int i = 1; i <= 40; ++i) listWords.push_back(Numbered("row", i));
    const struct {
        const char* kind;
        std::function<std::unique_ptr<APrintOut>()> make;
        std::vector<std::string> below;  // what the printout carries below the block
    } cases[] = {
        {"plate", [] { return std::make_unique<ManyPlate>(); }, plateWords},
        {"list", [] { return std::make_unique<ManyList>(); }, listWords},
        {"graph", [] { return std::make_unique<ManyGraph>(); }, {"thegraph"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each printout kind starts from reset settings, so one case's settings do not carry into
        // the next.
        ResetPrintSettings();
        gGlobalMode = 2;
        const std::string pdf = dir.filePath(QString(c.kind) + ".pdf").toStdString();
        RWPrinter printer;
        printer.SetOutputFile(pdf);
        std::unique_ptr<APrintOut> p = c.make();
        ASSERT_TRUE(printer.Print(nullptr, *p, false));
        ASSERT_GT(p->infoPages, 1) << "the block is taller than a page";
        const TSize device = printer.MakeInfoDC()->DeviceSize();
        double pageHeight = 0;
        const std::vector<Word> words = PdfWords(pdf, pageHeight);
        ASSERT_FALSE(words.empty());
        // The body ends above the footer: its rule and "continue ..." / "the end" stand below.
        const double bodyBottom = (p->pageRect.bottom - p->footerHeight) * pageHeight / device.cy;
        std::map<std::string, int> count;
        int lastPage = 0;
        for (const Word& w : words) {
            ++count[w.text];
            lastPage = std::max(lastPage, w.page);
            // Footer words are left out of the bound check because they stand below the body on
            // purpose.
            const bool footer = w.text == "continue" || w.text == "..." || w.text == "the" || w.text == "end";
            if (!footer) {
                EXPECT_LE(w.yMax, bodyBottom + 0.5) << "\"" << w.text << "\" on page " << w.page << " below the body";
            }
        }
        // The last page that carries a word must be the last page counted, so no counted page is
        // missing from the file.
        EXPECT_EQ(lastPage, p->pageCount) << "every page counted is printed";
        std::vector<std::string> expected = c.below;
        for (int i = 1; i <= kCalculations; ++i) expected.push_back(Numbered("calc", i));
        for (int i = 1; i <= kValidations; ++i) expected.push_back(Numbered("valid", i));
        expected.push_back("Validity");
        // Exactly one of each word means no line was dropped or repeated across page breaks.
        for (const std::string& e : expected) EXPECT_EQ(count[e], 1) << e;
    }
    // Print settings are left reset for the tests that follow.
    ResetPrintSettings();
}

}  // namespace
}  // namespace vyn
