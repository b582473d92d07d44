// Every field a printout shows is whole on the page while it has room, read from the page as it
// prints: each view prints to a PDF file through the printer object and the file is rendered
// (pdftoppm). Where a field stands comes from the file's text layer (pdftotext), which keeps
// what a clip hides, or, where clipped texts lie on top of each other (the plate's cells), from
// the texts the printout draws on the preview's page window. A field is whole when every word
// of it has ink from its first glyph to its last with no hole a glyph wide; it stays in its
// column when no ink of it reaches the field beside it. Identifications of 3 to 40 characters
// and results of 1, 10, 20 and 40 (category names, numbers with their units) on the sample
// list, the plate and the sample graphs, at the column widths a user leaves or drags, on
// several papers and print fonts; the sample list also as the preview shows it.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "../common/CommandOutput.h"
#include "DemoDocUtil.h"
#include "document/QDoc.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Fonts.h"
#include "plate/QNSample.h"
#include "printing/PageSettings.h"
#include "printing/QMethodSummaryPrintout.h"
#include "printing/RWPrinter.h"
#include "printing/TTextPaintDC.h"
#include "printing/Utf8Text.h"
#include "views/QLView.h"
#include "views/QNView.h"
#include "views/QPView.h"
#include "views/QSView.h"

namespace vyn {
namespace {

using test::CommandOutput;

// --- the page as printed ---------------------------------------------------------------------

// A word of the text layer, in points from the page's top left.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
    double Chars() const { return static_cast<double>(std::max<std::size_t>(1, text.size())); }
    double CharWidth() const { return (xMax - xMin) / Chars(); }
};

// One page of a PDF file: its words in reading order and its picture.
class PrintedPage {
public:
    // A page rendered from the file.
    PrintedPage(const std::string& pdf, int page, int dpi) : scale_(dpi / 72.0)
    {
        words_ = ReadWords(pdf, page);
        // Grey and uncompressed: only ink is asked of the picture, and a page at 200 dots an
        // inch takes twice as long to write as a compressed colour picture as to render.
        const std::string picture = pdf + "-" + std::to_string(page);
        CommandOutput("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
                      " -singlefile -gray '" + pdf + "' '" + picture + "'");
        image_ = QImage(QString::fromStdString(picture + ".pgm"));
    }
    // The same page as another drawing of it shows it (the preview), `scale` pixels a point.
    PrintedPage(const PrintedPage& paper, QImage image, double scale) : words_(paper.words_), image_(std::move(image)), scale_(scale) {}

    bool Valid() const { return !image_.isNull() && !words_.empty(); }
    const std::vector<Word>& Words() const { return words_; }

    // Ink anywhere in the box (points).
    bool InkIn(double x0, double x1, double y0, double y1) const
    {
        for (int x = Px(x0); x <= Px(x1); ++x)
            if (InkColumn(x, y0, y1)) return true;
        return false;
    }
    // The widest stretch without ink inside the box, in points.
    double WidestGap(double x0, double x1, double y0, double y1) const
    {
        int widest = 0, run = 0;
        for (int x = Px(x0); x <= Px(x1); ++x) {
            run = InkColumn(x, y0, y1) ? 0 : run + 1;
            widest = std::max(widest, run);
        }
        return widest / scale_;
    }

private:
    int Px(double pt) const { return static_cast<int>(std::lround(pt * scale_)); }
    bool InkColumn(int x, double y0, double y1) const
    {
        for (int y = Px(y0); y <= Px(y1); ++y)
            if (image_.valid(x, y) && qGray(image_.pixel(x, y)) < 160) return true;
        return false;
    }
    static std::vector<Word> ReadWords(const std::string& pdf, int page)
    {
        const std::string html = CommandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                               " '" + pdf + "' - 2>/dev/null");
        static const std::regex tag(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        std::vector<Word> words;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
            std::string text = (*it)[5];
            for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
                for (auto at = text.find(from); at != std::string::npos; at = text.find(from)) text.replace(at, from.size(), to);
            words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), text});
        }
        return words;
    }

    std::vector<Word> words_;
    QImage image_;
    double scale_;
};

// What is wrong with a word on the page as a whole field: "" when its first and its last glyph
// are ink and no stretch a glyph wide inside it is blank.
std::string NotWhole(const PrintedPage& page, const Word& w)
{
    const double c = w.CharWidth(), y0 = w.yMin + 1, y1 = w.yMax - 1;
    // Punctuation stands in the middle of its place; every other glyph reaches near its end.
    const bool narrow = std::string_view(":;,.'!|").find(w.text.back()) != std::string_view::npos;
    if (!page.InkIn(w.xMin, w.xMin + 0.6 * c, y0, y1)) return "no first glyph";
    if (!page.InkIn(w.xMax - (narrow ? 0.8 : 0.4) * c, w.xMax, y0, y1)) return "no ink at its end";
    if (page.WidestGap(w.xMin, w.xMax, y0, y1) > 1.2 * c) return "a glyph missing inside";
    return {};
}

std::string NotWhole(const PrintedPage& page, const std::vector<const Word*>& words)
{
    for (const Word* w : words)
        if (std::string why = NotWhole(page, *w); !why.empty()) return "\"" + w->text + "\": " + why;
    return {};
}

std::string WithoutBlanks(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The words from `from` on that spell the text (blanks between words left out), or none.
std::vector<const Word*> Spelling(const std::vector<Word>& words, std::size_t from, const std::string& text)
{
    const std::string want = WithoutBlanks(text);
    std::string got;
    std::vector<const Word*> out;
    for (std::size_t i = from; i < words.size() && got.size() < want.size(); ++i) {
        got += words[i].text;
        out.push_back(&words[i]);
    }
    return got == want ? out : std::vector<const Word*>{};
}

// The first place the text is spelt by whole words, or none.
std::vector<const Word*> Find(const std::vector<Word>& words, const std::string& text)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        if (auto found = Spelling(words, i, text); !found.empty()) return found;
    return {};
}

// The words from `from` on the line of words[from] that begin the text, as many as do.
std::vector<const Word*> Beginning(const std::vector<Word>& words, std::size_t from, const std::string& text)
{
    const std::string want = WithoutBlanks(text);
    std::string got;
    std::vector<const Word*> out;
    for (std::size_t i = from; i < words.size() && got.size() < want.size(); ++i) {
        if (std::abs(words[i].yMin - words[from].yMin) > 0.5 || want.compare(got.size(), words[i].text.size(), words[i].text) != 0) break;
        got += words[i].text;
        out.push_back(&words[i]);
    }
    return out;
}

// What is wrong with the page's header: "" when its date stands whole between "Vyn32" and the
// page count, or is left out whole.
std::string HeaderDateNotWhole(const std::vector<Word>& words)
{
    const auto vyn = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Vyn32"; });
    if (vyn == words.end()) return "no header";
    std::string date;
    for (const Word& w : words)
        if (std::abs(w.yMin - vyn->yMin) < 0.5 && w.xMin > vyn->xMax && w.text != "page" && !std::regex_match(w.text, std::regex("[0-9]+/[0-9]+")))
            date += w.text;
    if (date.empty() || std::regex_match(date, std::regex("[0-9]{2}:[0-9]{2}[A-Z][a-z]{2}[0-9]{2},[0-9]{4}"))) return {};
    return "the date reads \"" + date + "\"";
}

// --- the plates ------------------------------------------------------------------------------

// A text of n characters that ends in a wide glyph, so that a cut through its last character
// leaves that character's end blank.
std::string Ident(int n)
{
    std::string base = "Id" + std::to_string(n) + "-";
    if (static_cast<int>(base.size()) >= n) base = "Id";
    return base + std::string(static_cast<std::size_t>(std::max(0, n - 1 - static_cast<int>(base.size()))), 'x') + "W";
}

// Results as a qualitative method words them: 1, 10, 20 and 40 characters.
const std::string kResult1 = "W", kResult10 = "positive W", kResult20 = "indeterminate zone W",
                  kResult40 = "negative OD=0.119, retest in duplicate W";

// The demo plate with the four samples' identifications and either their results (the four
// samples' concentrations rise from about 30 to 150) or, without results, their concentrations;
// the sample list's result width and the plate's cell width as a user leaves them.
std::unique_ptr<QDoc> Plate(const QTemporaryDir& dir, const std::vector<std::string>& idents, const std::vector<std::string>& results,
                            int resultWidth, int cellWidth, int decimals = 3, const std::string& units = "ng/ml")
{
    std::string text = test::DemoText();
    text = std::regex_replace(text, std::regex("UNIT 'ng/ml';"), "UNIT '" + units + "';");
    for (const char* tag : {"FMTM", "FMTT"})
        text = std::regex_replace(text, std::regex(std::string(tag) + " 2;0;3;"), std::string(tag) + " 2;0;" + std::to_string(decimals) + ";");
    std::string evaluation;  // the concentration is the result, with the units
    if (!results.empty())
        evaluation = "QUAL r;'category(\"" + results[0] + "\", 45, \"" + results[1] + "\", 80, \"" + results[2] + "\", 120, \"" +
                     results[3] + "\", conc)';";
    text = std::regex_replace(text, std::regex("QUAL high;'conc > 50';\r?\n?"), evaluation);
    text = std::regex_replace(text, std::regex("WIDT 36;22;"), "WIDT " + std::to_string(resultWidth) + ";" + std::to_string(cellWidth) + ";");
    for (int i = 0; i < 4; ++i)
        text = std::regex_replace(text, std::regex("SMNS '';G;2;X;" + std::to_string(24 + 2 * i)),
                                  "SMNS '" + idents[static_cast<std::size_t>(i)] + "';G;2;X;" + std::to_string(24 + 2 * i));
    return test::OpenPlateText(dir.filePath("Fields.plt").toStdString(), text);
}

// --- papers and print fonts ------------------------------------------------------------------

struct Paper {
    const char* name;
    double widthMm, heightMm;
    bool landscape;
};
constexpr Paper kA4{"A4", 210, 297, false}, kLetter{"Letter", 215.9, 279.4, false}, kA5{"A5", 148, 210, false},
    kA4Across{"A4 landscape", 210, 297, true}, kLegal{"Legal", 215.9, 355.6, false};

// A print font of the page setup for a kind; an empty face keeps the printer's own.
void SetPrintFont(int kind, const std::string& face, int points)
{
    gPageFonts[kind] = NoPageFont();
    if (face.empty()) return;
    gPageFonts[kind].lfHeight = points * 10;
    gPageFonts[kind].lfWeight = FW_NORMAL;
    gPageFonts[kind].lfFaceName = face;
}

void SetPaper(RWPrinter& printer, const Paper& paper, const std::string& pdf)
{
    printer.SetOutputFile(pdf);
    printer.SetPaperSize(paper.widthMm, paper.heightMm);
    printer.GetData().landscape = paper.landscape;
}

bool ToolsThere() { return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") == 0; }

// Each test prints into files of a folder of its own, with the poppler tools to read them, and
// leaves the page setup's print settings as they were.
class FieldsOnPaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ToolsThere()) GTEST_SKIP() << "pdftotext and pdftoppm are needed";
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { ResetPrintSettings(); }

    QTemporaryDir dir;
};

// --- the preview -----------------------------------------------------------------------------

// A text the printout drew, in printer pixels: where it starts (left-aligned, top), its height
// and where each of its characters ends, as the printer measures them.
struct DrawnRun {
    int x, y, height;
    std::string text;
    std::vector<int> ends;
};

// A page window's context that keeps where the printout draws each text with TextOut (the
// plate's cells and labels, the page furniture). A cell's texts are clipped to it, so the text
// layer of the file holds their hidden tails on top of each other: where the glyphs belong is
// read here, whether they are ink from the printed file.
class RunRecorder : public TTextPaintDC {
public:
    RunRecorder(QImage& image, TDC* printer) : TTextPaintDC(image, printer), printer_(printer) {}
    bool TextOut(int x, int y, std::string_view text) override
    {
        Record(x, y, text);
        return TTextPaintDC::TextOut(x, y, text);
    }
    std::vector<DrawnRun> runs;

private:
    void Record(int x, int y, std::string_view text)
    {
        DrawnRun r{x, y, printer_->GetTextMetrics().tmHeight, std::string(text), {}};
        const std::u32string chars = DecodeText(text);
        for (std::size_t i = 1; i <= chars.size(); ++i) r.ends.push_back(printer_->GetTextExtent(EncodeUtf8(chars.substr(0, i))).cx);
        const unsigned h = GetTextAlign() & (TA_LEFT | TA_RIGHT | TA_CENTER);
        if (h == TA_RIGHT) r.x -= r.ends.empty() ? 0 : r.ends.back();
        if (h == TA_CENTER) r.x -= r.ends.empty() ? 0 : r.ends.back() / 2;
        runs.push_back(std::move(r));
    }
    TDC* printer_;
};

// Page n of the printout as the preview's page window paints it, at an eighth of the printer's
// size, laid out on the printer as for the file; the texts drawn on it in *runs when asked.
QImage PreviewPage(RWPrinter& printer, APrintOut& printout, int page, std::vector<DrawnRun>* runs = nullptr)
{
    auto info = printer.MakeInfoDC();
    const TSize size = info->DeviceSize();
    QImage image(size.cx / 8, size.cy / 8, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    printout.SetPrintParams(info.get(), size);
    printout.BeginPrinting();
    {
        RunRecorder dc(image, info.get());
        dc.BeginScaling(TSize(image.width(), image.height()), size);
        printout.SetPrintParams(&dc, TSize(kPreviewPageSize, kPreviewPageSize));
        TRect r(0, 0, 1, 1);
        printout.PrintPage(page, r, 0);
        dc.EndScaling();
        printout.SetPrintParams(info.get(), TSize(kPreviewPageSize, kPreviewPageSize));
        if (runs) *runs = std::move(dc.runs);
    }
    printout.EndPrinting();
    return image;
}

int PdfPages(const std::string& pdf)
{
    std::smatch m;
    const std::string info = CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : 0;
}

// --- the sample list -------------------------------------------------------------------------

// One printed row of the list: its number, identification and result (with its units) as the
// text layer places them, each of the two fields on one line or going on over the next.
struct ListRow {
    std::vector<const Word*> number, ident, result;
};

// The words line by line from the top, each line from the left: the file keeps them in the
// order they were drawn.
std::vector<Word> InReadingOrder(std::vector<Word> words)
{
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        if (std::abs(a.yMin - b.yMin) > 0.5) return a.yMin < b.yMin;
        return a.xMin < b.xMin;
    });
    return words;
}

ListRow FindRow(const std::vector<Word>& words, const std::string& number, const std::string& ident, const std::string& result)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i].text != number) continue;
        ListRow row{{&words[i]}, ident.empty() ? std::vector<const Word*>{} : Spelling(words, i + 1, ident), {}};
        if (!ident.empty() && row.ident.empty()) continue;
        row.result = Spelling(words, i + 1 + row.ident.size(), result);
        if (!row.result.empty()) return row;
    }
    return {};
}

TEST_F(FieldsOnPaper, EachFieldOfAListRowIsWholeGoingOnBelowWhenTheRowHasNoRoomForBoth)
{
    const struct Case {
        const char* name;
        Paper paper;
        std::string face;
        int points;
        int resultWidth;  // quarter characters, as the separator is left or dragged
        std::vector<int> idents;
        bool categories;  // else concentrations with their units
    } cases[] = {
        // The separator where it comes: every result longer than the column beside a wide
        // identification column.
        {"as it comes", kA4, "", 0, 36, {40, 20, 10, 3}, true},
        // The columns of the widest identification and the widest result do not fit together,
        // each row's two fields do.
        {"narrowest result column", kLetter, "Liberation Mono", 12, 4, {40, 20, 10, 3}, true},
        // Rows without room for both: the result goes on below its identification.
        {"narrow paper, large font, dragged wide", kA5, "Liberation Mono", 14, 400, {10, 40, 3, 20}, true},
        {"no or short identifications on A5", kA5, "", 0, 36, {0, 0, 15, 3}, true},
        {"16 points on A5", kA5, "DejaVu Sans", 16, 36, {0, 15, 40, 3}, true},
        {"16 points on Legal", kLegal, "Liberation Serif", 16, 36, {40, 0, 20, 10}, true},
        {"proportional font", kA4Across, "Liberation Sans", 11, 160, {3, 10, 20, 40}, true},
        {"numbers with units", kA4, "DejaVu Serif", 10, 36, {40, 3, 20, 10}, false},
        {"numbers with units, 16 points on A5", kA5, "Liberation Sans", 16, 36, {40, 0, 20, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> idents;
        for (int n : c.idents) idents.push_back(n ? Ident(n) : std::string());
        const std::vector<std::string> results = c.categories ? std::vector<std::string>{kResult1, kResult10, kResult20, kResult40}
                                                              : std::vector<std::string>{};
        auto doc = Plate(dir, idents, results, c.resultWidth, 22);
        ASSERT_TRUE(doc);
        const QPlate& p = doc->GetPlate();
        ASSERT_EQ(p.sampleCount, 4);
        TWindow frame(nullptr);
        frame.MoveWindow(0, 0, 800, 400);
        auto* list = new QLView(*doc, &frame);
        frame.Create();
        ResetPrintSettings();
        SetPrintFont(pkResults, c.face, c.points);
        const std::string pdf = dir.filePath("list.pdf").toStdString();
        RWPrinter printer;
        SetPaper(printer, c.paper, pdf);
        ASSERT_TRUE(printer.Print(nullptr, *list, false));
        ASSERT_EQ(PdfPages(pdf), list->pageCount);
        auto info = printer.MakeInfoDC();
        const double pointsAcross = info->DeviceSize().cx * 72.0 / info->GetDeviceCaps(LOGPIXELSX);
        const double pt = 72.0 / info->GetDeviceCaps(LOGPIXELSX);
        // Each page on paper and as the preview shows it.
        std::vector<std::unique_ptr<PrintedPage>> papers, previews;
        for (int n = 1; n <= list->pageCount; ++n) {
            papers.push_back(std::make_unique<PrintedPage>(pdf, n, 200));
            ASSERT_TRUE(papers.back()->Valid());
            std::vector<DrawnRun> runs;
            const QImage shown = PreviewPage(printer, *list, n, &runs);
            previews.push_back(std::make_unique<PrintedPage>(*papers.back(), shown, shown.width() / pointsAcross));
            // The header's date never runs over its page count, however narrow the paper.
            const auto count = std::find_if(runs.begin(), runs.end(), [](const DrawnRun& r) { return r.text.rfind("page ", 0) == 0; });
            ASSERT_TRUE(count != runs.end());
            const double countX = count->x * pt;
            EXPECT_FALSE(papers.back()->InkIn(countX - count->ends[0] * pt, countX - 0.5, count->y * pt + 1, (count->y + count->height) * pt - 1))
                << "the date runs into the page count";
        }
        // The row runs from the left margin to the right one, where the header's page count ends.
        const auto pageCount = std::find_if(papers[0]->Words().begin(), papers[0]->Words().end(),
                                            [](const Word& w) { return std::regex_search(w.text, std::regex("[0-9]+/[0-9]+$")); });
        ASSERT_TRUE(pageCount != papers[0]->Words().end());
        const double rowRight = pageCount->xMax;

        for (int i = 0; i < p.sampleCount; ++i) {
            const QSample& s = *p.GetSample(i);
            bool isText = true;
            const std::string result = p.SampleResultText(s, isText) + (c.categories ? "" : p.units);
            SCOPED_TRACE("row " + std::to_string(i + 1) + ": \"" + s.ident + "\", \"" + result + "\"");
            ListRow row;
            std::size_t on = 0;
            std::vector<std::vector<Word>> read(papers.size());
            for (; on < papers.size() && row.result.empty(); ++on) {
                read[on] = InReadingOrder(papers[on]->Words());
                row = FindRow(read[on], std::to_string(s.SeqNumber()) + ":", s.ident, result);
            }
            ASSERT_FALSE(row.result.empty()) << "the row is not whole on any page";
            const PrintedPage &paper = *papers[on - 1], &preview = *previews[on - 1];
            EXPECT_EQ(NotWhole(paper, row.number), "");
            // Neither field is ever cut, on paper or in the preview, and neither leaves the row.
            EXPECT_EQ(NotWhole(paper, row.ident), "") << "identification on paper";
            EXPECT_EQ(NotWhole(paper, row.result), "") << "result on paper";
            EXPECT_EQ(NotWhole(preview, row.ident), "") << "identification in the preview";
            EXPECT_EQ(NotWhole(preview, row.result), "") << "result in the preview";
            for (const auto* field : {&row.ident, &row.result})
                for (const Word* w : *field) EXPECT_LE(w->xMax, rowRight + 1) << w->text << " past the margin";
            // Beside each other, never over each other: the result begins after a blank.
            if (!row.ident.empty() && std::abs(row.ident.back()->yMin - row.result.front()->yMin) < 0.5) {
                EXPECT_LT(row.ident.back()->xMax, row.result.front()->xMin) << "the two fields overlap";
                const double gap = row.result.front()->CharWidth() / 2;
                EXPECT_FALSE(paper.InkIn(row.result.front()->xMin - gap, row.result.front()->xMin - 0.5, row.result.front()->yMin + 1,
                                         row.result.front()->yMax - 1))
                    << "the identification runs into the result";
            }
        }
        frame.Destroy();
    }
}

// --- the plate -------------------------------------------------------------------------------

TEST_F(FieldsOnPaper, APlateCellShowsEveryGlyphThatFitsItAndNoneBeyondIt)
{
    const struct Case {
        const char* name;
        Paper paper;
        std::string face;
        int points;
        int cellWidth;  // quarter characters, as the plate's cell format leaves it
        unsigned layers;
        std::size_t wholeUpTo;  // values of at most this many characters print whole
    } cases[] = {
        {"narrowest cells", kA4, "", 0, 4, plIdent | plResult, 0},
        {"cells as they come", kLetter, "DejaVu Sans", 9, 22, plIdent | plResult, 0},
        {"wide cells", kA4Across, "Liberation Mono", 8, 96, plIdent | plResult, 0},
        {"a cell as wide as the longest field", kA4Across, "Liberation Serif", 8, 200, plIdent | plResult, 200},
        // Four decimals in the cells the plate comes with, and the largest doubles: a reading
        // whole on the screen is whole on paper, a value too wide for its cell shows its leading
        // digits and the overflow mark.
        {"four decimals", kA4, "", 0, 22, plData | plMeasured | plResult, 6},
        {"four decimals on A5", kA5, "Liberation Sans", 10, 22, plData | plMeasured, 6},
        {"four decimals, 16 points on Legal", kLegal, "DejaVu Serif", 16, 22, plData | plResult, 6},
        {"four decimals in narrow cells", kLetter, "Liberation Mono", 12, 10, plData | plMeasured, 0},
    };
    const std::vector<std::string> idents{Ident(3), Ident(10), Ident(20), Ident(40)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Plate(dir, idents, {kResult1, kResult10, kResult20, kResult40}, 36, c.cellWidth, 4);
        ASSERT_TRUE(doc);
        const QPlate& p = doc->GetPlate();
        // The largest values a plate holds, read and worked out.
        ASSERT_TRUE(doc->SetPlateValue(1.7976931348623157e308, 94, true));
        ASSERT_TRUE(doc->SetPlateValue(-123456789.12345, 95, true));
        doc->CalculatePlate();
        TWindow frame(nullptr);
        frame.MoveWindow(0, 0, 800, 600);
        auto* plate = new QPView(*doc, &frame);
        frame.Create();
        plate->SetLayers(c.layers);
        ResetPrintSettings();
        SetPrintFont(pkPlate, c.face, c.points);
        const std::string pdf = dir.filePath("plate.pdf").toStdString();
        RWPrinter printer;
        SetPaper(printer, c.paper, pdf);
        ASSERT_TRUE(printer.Print(nullptr, *plate, false));
        // The fields: each sample's label and identification, its result; the values of the
        // wells. A value or a result may be cut, with the mark; an identification is clipped.
        std::vector<std::string> fields, values;
        int expected = 0;
        for (int i = 0; i < p.sampleCount; ++i) {
            const QSample& s = *p.GetSample(i);
            bool isText = true;
            if (c.layers & plIdent) {
                fields.insert(fields.end(), {std::to_string(s.SeqNumber()) + ":", s.ident});
                expected += 2 * s.WellCount();
            }
            if (c.layers & plResult) {
                values.push_back(p.WellResultText(s, isText));
                ++expected;
            }
        }
        for (int i = 0; i < p.wellCount; ++i)
            for (unsigned layer : {plData, plMeasured}) {
                if ((c.layers & layer) == 0) continue;
                const std::string v = layer == plData ? p.FormatData(i) : p.FormatMeasured(i);
                if (v.empty()) continue;
                values.push_back(v);
                ++expected;
            }
        fields.insert(fields.end(), values.begin(), values.end());
        auto cutOf = [&](const std::string& text) {
            return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return v.size() > text.size() && v.rfind(text, 0) == 0; });
        };
        int checked = 0, whole = 0;
        for (int n = 1, pages = PdfPages(pdf); n <= pages; ++n) {
            std::vector<DrawnRun> runs;
            PreviewPage(printer, *plate, n, &runs);
            // The cells: centred below their column numbers, a cell's width apart, in each
            // strip of the plate on the page.
            struct Cell {
                int left, right, labelY;
            };
            std::vector<Cell> cells;
            for (const DrawnRun& r : runs)
                if (r.ends.size() <= 2 && std::regex_match(r.text, std::regex("[0-9]+")))
                    cells.push_back({r.x + r.ends.back() / 2 - plate->cellWidth / 2, r.x + r.ends.back() / 2 + plate->cellWidth / 2, r.y});
            auto cellOf = [&](const DrawnRun& r) {
                const Cell* best = nullptr;
                for (const Cell& cell : cells)
                    if (r.x >= cell.left && r.x < cell.right && cell.labelY < r.y && (!best || cell.labelY > best->labelY)) best = &cell;
                return best;
            };
            auto onRule = [&](int from, int to) {
                for (const Cell& cell : cells)
                    if (from <= cell.right + 2 * plate->dpiX / 200 && to >= cell.right - 2 * plate->dpiX / 200) return true;
                return false;
            };
            const PrintedPage page(pdf, n, 200);
            const double pt = 72.0 / plate->dpiX;
            for (const DrawnRun& r : runs) {
                const bool exact = std::find(fields.begin(), fields.end(), r.text) != fields.end();
                const bool cut = !exact && !r.text.empty() && cutOf(r.text);
                if (!exact && !cut) continue;
                const bool value = std::find(values.begin(), values.end(), r.text) != values.end() || cut;
                SCOPED_TRACE("page " + std::to_string(n) + ": \"" + r.text + "\"");
                const Cell* cell = cellOf(r);
                if (!cell) continue;  // a column number or a row letter that spells a value
                const std::u32string chars = DecodeText(r.text);
                const double y0 = (r.y + r.height * 0.15) * pt, y1 = (r.y + r.height * 0.85) * pt;
                bool all = true;
                for (std::size_t i = 0; i < chars.size(); ++i) {
                    if (chars[i] == U' ') continue;
                    const int from = r.x + (i ? r.ends[i - 1] : 0), to = r.x + r.ends[i];
                    const double mid0 = (from + 0.3 * (to - from)) * pt, mid1 = (from + 0.7 * (to - from)) * pt;
                    if (to <= cell->right) {
                        EXPECT_TRUE(page.InkIn(mid0, mid1, y0, y1)) << "glyph " << i + 1 << " is missing inside its cell";
                        continue;
                    }
                    all = false;
                    // A value is never drawn into its cell's edge: whole, or cut before its mark.
                    EXPECT_FALSE(value) << "glyph " << i + 1 << " of a value runs past its cell";
                    // Past its cell: nothing, unless another text of the next cell stands there.
                    const bool taken = std::any_of(runs.begin(), runs.end(), [&](const DrawnRun& o) {
                        return &o != &r && std::abs(o.y - r.y) < r.height / 2 && o.x < to && o.x + o.ends.back() > from;
                    });
                    if (!taken && !onRule(from, to)) {
                        EXPECT_FALSE(page.InkIn(mid0, mid1, y0, y1)) << "glyph " << i + 1 << " is printed beyond its cell";
                    }
                }
                if (cut) {
                    const std::string& full = *std::find_if(values.begin(), values.end(), [&](const std::string& v) {
                        return v.size() > r.text.size() && v.rfind(r.text, 0) == 0;
                    });
                    EXPECT_GT(full.size(), c.wholeUpTo) << "a value the cell holds is cut";
                    // The mark: ink between the last glyph shown and the cell's rule.
                    const int end = r.x + (r.ends.empty() ? 0 : r.ends.back());
                    EXPECT_TRUE(page.InkIn((end + 2 * plate->dpiX / 200) * pt, (cell->right - 3 * plate->dpiX / 200) * pt, y0, y1))
                        << "cut without the overflow mark";
                    all = false;
                }
                ++checked;
                whole += all ? 1 : 0;
            }
        }
        // Every field is printed (twice each identification), and on wide cells every one whole.
        EXPECT_EQ(checked, expected);
        if (c.cellWidth >= 200) {
            EXPECT_EQ(whole, checked);
        }
        frame.Destroy();
    }
}

// --- the sample graph and the method summary --------------------------------------------------

// What is wrong with a graph page as a whole: every word on the paper, the date whole or left
// out, and the x axis caption (the units) whole or cut after a word with the mark " ...".
std::string GraphPageNotWhole(const PrintedPage& page, const APrintOut& graph, const Paper& paper, const std::string& units)
{
    if (std::string why = HeaderDateNotWhole(page.Words()); !why.empty()) return why;
    const double across = (paper.landscape ? paper.heightMm : paper.widthMm) * 72 / 25.4;
    for (const Word& w : page.Words())
        if (w.xMin < 0 || w.xMax > across) return "\"" + w.text + "\" runs off the paper";
    // The caption stands right-aligned below the plot, the first words of the units first.
    const std::vector<Word> words = InReadingOrder(page.Words());
    const std::string first = units.substr(0, units.find(' '));
    const double pt = 72.0 / graph.dpiX;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].text != first || words[i].xMax > graph.pageRect.right * pt + 1) continue;
        const std::vector<const Word*> shown = Beginning(words, i, units);
        std::string spelt;
        for (const Word* w : shown) spelt += w->text;
        const std::size_t next = i + shown.size();
        const bool whole = spelt == WithoutBlanks(units);
        const bool marked = next < words.size() && words[next].text == "..." && std::abs(words[next].yMin - words[i].yMin) < 0.5;
        if (!whole && !marked) continue;  // the units in the legend, going on below
        if (std::string why = NotWhole(page, shown); !why.empty()) return "caption " + why;
        if (words[i].xMin < graph.pageRect.left * pt - 1) return "the caption begins left of the margin";
        return {};
    }
    return "no caption";
}

TEST_F(FieldsOnPaper, ASampleGraphsTitleAndResultPrintWholeGoingOnBelowWhenWiderThanTheLine)
{
    const std::string kLongUnits = "ng/ml of the international reference preparation WHO 2nd IS ENDU";
    const struct Case {
        const char* name;
        Paper paper;
        std::string face;
        int points;
        std::vector<int> idents;
        bool categories;
        std::string units;
    } cases[] = {
        {"as it comes", kA4, "", 0, {40, 20, 10, 3}, true, "ng/ml"},
        {"a result wider than the line", kA5, "Liberation Mono", 16, {3, 10, 20, 10}, true, "ng/ml"},
        {"numbers with units", kLetter, "Liberation Sans", 20, {40, 3, 20, 10}, false, "ng/ml"},
        // A caption wider than the room left of the plot's right edge.
        {"long units on A5", kA5, "", 0, {40, 3, 20, 10}, false, kLongUnits},
        {"long units on A5 at 16 points", kA5, "DejaVu Sans", 16, {3, 10, 20, 10}, false, kLongUnits},
        {"long units on Legal", kLegal, "Liberation Serif", 12, {40, 3, 20, 10}, false, kLongUnits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> idents;
        for (int n : c.idents) idents.push_back(Ident(n));
        auto doc = Plate(dir, idents,
                         c.categories ? std::vector<std::string>{kResult1, kResult10, kResult20, kResult40} : std::vector<std::string>{},
                         36, 22, 3, c.units);
        ASSERT_TRUE(doc);
        const QPlate& p = doc->GetPlate();
        ASSERT_EQ(p.units, c.units);
        ResetPrintSettings();
        SetPrintFont(pkGraph, c.face, c.points);
        const std::string pdf = dir.filePath("graph.pdf").toStdString();
        {
            // The calibration curve's page.
            TWindow frame(nullptr);
            frame.MoveWindow(0, 0, 800, 600);
            auto* curve = new QSView(*doc, &frame);
            frame.Create();
            RWPrinter printer;
            SetPaper(printer, c.paper, pdf);
            ASSERT_TRUE(printer.Print(nullptr, *curve, false));
            const PrintedPage page(pdf, curve->pageCount, 200);
            ASSERT_TRUE(page.Valid());
            EXPECT_EQ(GraphPageNotWhole(page, *curve, c.paper, c.units), "") << "calibration curve";
            frame.Destroy();
        }
        for (int i = 0; i < p.sampleCount; ++i) {
            const auto& s = static_cast<const QNSample&>(*p.GetSample(i));
            bool isText = true;
            const std::string result = p.SampleResultText(s, isText);
            SCOPED_TRACE("sample " + std::to_string(i + 1) + ": \"" + s.ident + "\", \"" + result + "\"");
            TWindow frame(nullptr);
            frame.MoveWindow(0, 0, 800, 600);
            auto* graph = new QNView(*doc, i, &frame);
            frame.Create();
            RWPrinter printer;
            SetPaper(printer, c.paper, pdf);
            ASSERT_TRUE(printer.Print(nullptr, *graph, false));
            const PrintedPage page(pdf, graph->pageCount, 200);
            ASSERT_TRUE(page.Valid());
            EXPECT_EQ(GraphPageNotWhole(page, *graph, c.paper, c.units), "");
            const std::vector<const Word*> title = Find(page.Words(), std::to_string(s.SeqNumber()) + ".: " + s.ident);
            ASSERT_FALSE(title.empty()) << "no title";
            EXPECT_EQ(NotWhole(page, title), "") << "title";
            const std::vector<const Word*> legend =
                Find(page.Words(), GetResStringStd(3140) + result + (s.CategoriesEmpty() ? p.units : std::string()));
            ASSERT_FALSE(legend.empty()) << "the legend does not hold the whole result";
            EXPECT_EQ(NotWhole(page, legend), "") << "legend";
            for (const Word* w : legend) EXPECT_LE(w->xMax, graph->pageRect.right * 72.0 / graph->dpiX + 1) << w->text << " past the margin";
            frame.Destroy();
        }
    }
}

TEST_F(FieldsOnPaper, TheMethodSummaryPrintsTheMethodsOwnTextsWhole)
{
    const std::string info = "Demo: straight line through the standards, read at 450 nm against 620 nm, twice, then averaged W";
    const std::string text =
        std::regex_replace(test::DemoText(), std::regex("'Demo: straight line through the standards'"), "'" + info + "'");
    const std::string path = dir.filePath("Summary.plt").toStdString();
    std::ofstream(path, std::ios::binary) << text;
    QDoc doc;
    doc.SetDocPath(path);
    ASSERT_TRUE(doc.InitDoc());
    for (const Paper& paper : {kA4, kA5}) {
        SCOPED_TRACE(paper.name);
        ResetPrintSettings();
        QMethodSummaryPrintout summary(doc.GetPlate(), path);
        const std::string pdf = dir.filePath("summary.pdf").toStdString();
        RWPrinter printer;
        SetPaper(printer, paper, pdf);
        ASSERT_TRUE(printer.Print(nullptr, summary, false));
        const PrintedPage page(pdf, 1, 200);
        const std::vector<const Word*> found = Find(page.Words(), info);
        ASSERT_FALSE(found.empty()) << "the information is not on the page whole";
        EXPECT_EQ(NotWhole(page, found), "");
    }
}

}  // namespace
}  // namespace vyn
