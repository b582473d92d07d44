// Nothing the views print is cut from paper, each printout printed by its own view to a PDF file
// and read back. Every printout that carries the plate information block, for a method of 150
// calculations whose block fills more than two pages: every line it carries is on paper exactly
// once (each calculation, the plate's rows and column numbers, the list's rows, the graph's
// legend), and the graph keeps its usual size, its x tick labels standing apart. The sample
// list with a result column dragged wide on the screen: every identification prints whole.
#include <gtest/gtest.h>

#include "DemoDocUtil.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/QCalibr.h"
#include "document/QDoc.h"
#include "plate/QNSample.h"
#include "platform/core/StringTable.h"
#include "printing/PageSettings.h"
#include "printing/RWPrinter.h"
#include "views/QLView.h"
#include "views/QNView.h"
#include "views/QPView.h"
#include "views/QSView.h"

namespace vyn {
namespace {

constexpr int kCalculations = 150;

std::string Numbered(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "calc%03d", i);
    return buf;
}

// The demo plate with 150 calculations more, read and calculated.
std::unique_ptr<QDoc> ManyCalculations(const QTemporaryDir& dir)
{
    std::string text = test::DemoText();
    std::string calcs;
    for (int i = 1; i <= kCalculations; ++i) calcs += "FDEF " + Numbered(i) + ";'" + std::to_string(1000 + i) + ".5';\r\n";
    const auto at = text.find("VALI ");
    if (at == std::string::npos) return nullptr;
    text.insert(at, calcs);
    return test::OpenPlateText(dir.filePath("Many.plt").toStdString(), text);
}

// The words of a PDF file with their boxes (points from the page's top left), from pdftotext.
struct PdfWord {
    int page;
    double xMin, yMin, xMax, yMax;
    std::string text;
};
std::vector<PdfWord> PdfWords(const std::string& pdf)
{
    const std::string html = pdf + ".html";
    if (std::system(("pdftotext -bbox '" + pdf + "' '" + html + "'").c_str()) != 0) return {};
    std::ifstream in(html, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex tag(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    int page = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
        if (!(*it)[1].matched) {
            ++page;
            continue;
        }
        std::string word = (*it)[5];
        for (auto [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
            for (auto at = word.find(from); at != std::string::npos; at = word.find(from)) word.replace(at, from.size(), to);
        words.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), word});
    }
    return words;
}

// The text lines of the PDF: the words of each page that stand on one baseline, joined by one
// blank, in reading order.
std::vector<std::string> PdfLines(const std::string& pdf)
{
    std::map<std::pair<int, long>, std::map<double, std::string>> rows;  // (page, baseline) -> x -> word
    for (const PdfWord& w : PdfWords(pdf)) rows[{w.page, std::lround(w.yMax)}][w.xMin] = w.text;
    std::vector<std::string> lines;
    for (auto& [at, words] : rows) {
        std::string line;
        for (auto& [x, w] : words) line += (line.empty() ? "" : " ") + w;
        lines.push_back(line);
    }
    return lines;
}

// The text's lines as PdfLines reads them back: words joined by one blank, empty lines dropped.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::stringstream words(line);
        std::string joined;
        for (std::string w; words >> w;) joined += (joined.empty() ? "" : " ") + w;
        if (!joined.empty()) out.push_back(joined);
    }
    return out;
}

TEST(LongInformationBlock, EveryPrintoutCarriesEachOfItsLinesOnceAndTheGraphAtItsSize)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto doc = ManyCalculations(dir);
    ASSERT_TRUE(doc);
    const QPlate& p = doc->GetPlate();
    ASSERT_EQ(p.calculations.ResultCount(), kCalculations + 1);
    int quant = -1;
    for (int i = 0; i < p.sampleCount && quant < 0; ++i)
        if (p.GetSample(i)->kind == skQuantitative) quant = i;
    ASSERT_GE(quant, 0);
    const auto* sample = static_cast<const QNSample*>(p.GetSample(quant));

    TWindow frame(nullptr);
    frame.MoveWindow(0, 0, 600, 400);
    auto* plate = new QPView(*doc, &frame);
    auto* list = new QLView(*doc, &frame);
    auto* curve = new QSView(*doc, &frame);
    auto* graph = new QNView(*doc, quant, &frame);
    frame.Create();
    for (TWindow* w : std::initializer_list<TWindow*>{plate, list, curve, graph}) w->MoveWindow(0, 0, 480, 360);

    // What each printout carries below the block: lines that must each be there exactly once,
    // and the starts of lines of which exactly one must be there.
    std::vector<std::string> columns{"1 2 3 4 5 6 7 8 9 10 11 12"};
    std::vector<std::string> rowLetters;
    for (char r = 'A'; r <= 'H'; ++r) rowLetters.push_back(std::string(1, r) + " ");
    std::vector<std::string> listRows;
    for (int i = 0; i < p.sampleCount; ++i) {
        const QSample* s = p.GetSample(i);
        const std::string label = (s->IsSequential() ? std::to_string(s->SeqNumber()) : std::string(1, static_cast<char>('a' + i))) + ":";
        listRows.push_back(label + (s->ident.empty() ? "" : " " + s->ident) + " ");
    }
    std::vector<std::string> curveLegend{QCalibr::ModelFormula(p.calibr.model)};
    for (const std::string& l : Split(p.calibr.message)) curveLegend.push_back(l);
    bool isText = false;
    const std::vector<std::string> graphLegend = Split(GetResStringStd(3140) + p.SampleResultText(*sample, isText) +
                                                       GetResStringStd(3141) + (sample->CategoriesEmpty() ? p.units : ""));
    // The x axis of both graphs, each label a word of its own.
    const std::string ticks = "0 50 100 150 200";

    const struct {
        const char* kind;
        APrintOut* printout;
        std::vector<std::string> lines, starts;
    } cases[] = {
        {"plate", plate, columns, rowLetters},
        {"list", list, {}, listRows},
        {"calibration curve", curve, curveLegend, {}},
        {"sample graph", graph, graphLegend, {}},
    };
    ResetPrintSettings();
    const char* keep = std::getenv("VYN_KEEP_PDF");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string pdf = (keep ? std::string(keep) : dir.path().toStdString()) + "/" + c.kind + ".pdf";
        RWPrinter printer;
        printer.SetOutputFile(pdf);
        ASSERT_TRUE(printer.Print(nullptr, *c.printout, false));
        EXPECT_GT(c.printout->infoPages, 2) << "the block fills more than two pages";
        const std::vector<std::string> lines = PdfLines(pdf);
        ASSERT_FALSE(lines.empty());
        auto countStarts = [&](const std::string& start) {
            int n = 0;
            for (const std::string& l : lines) n += (l + " ").rfind(start, 0) == 0 ? 1 : 0;
            return n;
        };
        auto countLines = [&](const std::string& line) {
            int n = 0;
            for (const std::string& l : lines) n += l == line ? 1 : 0;
            return n;
        };
        for (int i = 1; i <= kCalculations; ++i) EXPECT_EQ(countStarts(Numbered(i) + " = " + std::to_string(1000 + i)), 1) << Numbered(i);
        EXPECT_EQ(countStarts("Validity : "), 1);
        for (const std::string& l : c.lines) EXPECT_EQ(countLines(l), 1) << "\"" << l << "\"";
        for (const std::string& s : c.starts) EXPECT_EQ(countStarts(s), 1) << "\"" << s << "...\"";
        if (const auto* g = dynamic_cast<const APrintOutGraph*>(c.printout)) {
            EXPECT_EQ(countLines(ticks), 1) << "the x tick labels run together";
            // Not squeezed: the plot takes most of the page's width, as on a page of its own.
            EXPECT_GE(g->plotRect.Width() * 2, g->pageRect.Width()) << "the graph is squeezed";
        }
    }
    ResetPrintSettings();
    frame.Destroy();
}

// The result column as wide as a user drags it on a wide screen, or as it comes: on paper each
// identification and each result is whole, and the screen keeps the user's widths.
TEST(ListPrintout, IdentificationsAndResultsPrintWholeWhateverTheScreensColumnWidths)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0 || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext and pdftoppm are needed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int resultWidth;  // quarter characters, as the drag stores it
        std::string stem;
    } cases[] = {
        {400, "P-"},                                  // dragged to 60 % of a wide screen
        {36, "Patient-2026-12-12-ward-7-"},           // as the demo comes
        {250, "Hospital-North-lab-B-"},               // wide, identifications of 24 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem + " at " + std::to_string(c.resultWidth));
        auto doc = test::OpenDemo();
        ASSERT_TRUE(doc);
        const QPlate& p = doc->GetPlate();
        for (int i = 0; i < p.sampleCount; ++i) ASSERT_TRUE(doc->SetSampleName(c.stem + std::to_string(1000 + i), i));
        doc->SetPresentationMode(c.resultWidth);
        TWindow frame(nullptr);
        frame.MoveWindow(0, 0, 1400, 400);
        auto* list = new QLView(*doc, &frame);
        frame.Create();
        list->MoveWindow(0, 0, 1400, 360);
        const int screenResults = list->ResultsPixelWidth();
        ResetPrintSettings();
        const std::string pdf = dir.filePath("list.pdf").toStdString();
        RWPrinter printer;
        printer.SetOutputFile(pdf);
        ASSERT_TRUE(printer.Print(nullptr, *list, false));
        const std::vector<std::string> lines = PdfLines(pdf);
        ASSERT_FALSE(lines.empty());
        // The text of a PDF keeps what its clip hides: each identification's and each result's
        // last character must also be ink on the page as it prints.
        ASSERT_EQ(std::system(("pdftoppm -r 100 -f 1 -l 1 -singlefile -png '" + pdf + "' '" + pdf + "'").c_str()), 0);
        const QImage page(QString::fromStdString(pdf + ".png"));
        ASSERT_FALSE(page.isNull());
        const auto inkAtEnd = [&](const PdfWord& w) {
            const double scale = 100.0 / 72.0, last = (w.xMax - w.xMin) / std::max<std::size_t>(1, w.text.size());
            int ink = 0;
            for (int y = static_cast<int>(w.yMin * scale); y < static_cast<int>(w.yMax * scale); ++y)
                for (int x = static_cast<int>((w.xMax - last) * scale); x < static_cast<int>(w.xMax * scale); ++x)
                    if (page.valid(x, y) && QColor(page.pixel(x, y)).lightness() < 128) ++ink;
            return ink > 0;
        };
        for (const PdfWord& w : PdfWords(pdf)) {
            bool wanted = false;
            for (int i = 0; i < p.sampleCount; ++i) {
                bool isText = false;
                wanted = wanted || w.text == p.GetSample(i)->ident || w.text == p.SampleResultText(*p.GetSample(i), isText);
            }
            if (w.page == 1 && wanted) {
                EXPECT_TRUE(inkAtEnd(w)) << "\"" << w.text << "\" is cut on paper";
            }
        }
        for (int i = 0; i < p.sampleCount; ++i) {
            const QSample* s = p.GetSample(i);
            bool isText = false;
            const std::string result = p.SampleResultText(*s, isText);
            const std::string label = (s->IsSequential() ? std::to_string(s->SeqNumber()) : std::string(1, static_cast<char>('a' + i))) + ":";
            int rows = 0;
            for (const std::string& l : lines)
                if ((l + " ").rfind(label + " ", 0) == 0) {
                    ++rows;
                    EXPECT_EQ((l + " ").rfind(label + " " + s->ident + " ", 0), 0u) << "printed: \"" << l << "\"";
                    if (!result.empty()) {
                        EXPECT_NE((l + " ").find(" " + result + " "), std::string::npos) << "printed: \"" << l << "\"";
                    }
                }
            EXPECT_EQ(rows, 1) << s->ident;
        }
        EXPECT_EQ(p.resultFieldWidth, c.resultWidth) << "printing changed the plate's width";
        EXPECT_EQ(list->ResultsPixelWidth(), screenResults) << "printing changed the screen's width";
        frame.Destroy();
    }
    ResetPrintSettings();
}

}  // namespace
}  // namespace vyn
