// The decimal character changed in the options dialog while two calculated plates are open: the
// text results, which hold their numbers as they were written, follow at once in the sample
// list and in the export of results of each plate, with no F9 and nothing new to save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ListRowInput.h"
#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/QAppDlg.h"
#include "document/QDoc.h"
#include "plate/Profile.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/ShownScreen.h"
#include "platform/gui/testing/UserInput.h"
#include "printing/TPgWin.h"
#include "printing/TRwPreview.h"
#include "views/QLView.h"

using namespace vyn;

namespace decimal_journey {

const char* const kNoteBefore = "note;'str(conc / 7, 5)';";

// The decimal comma, and the demo plate with a result that writes each sample's concentration
// as text, saved a second time as Other.plt.
void CommaAndConcentrationText()
{
    ProfileWriteInt(kAppSection, "comma", 1);
    const std::string dir = std::getenv("VYN_DATA_DIR");
    std::string text = FileText(dir + "/Demo.plt");
    const std::string qual = "QUAL high;'conc > 50';";
    const std::size_t at = text.find(qual);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + qual.size(), kNoteBefore);
    std::ofstream(dir + "/Demo.plt", std::ios::binary) << text;
    std::ofstream(dir + "/Other.plt", std::ios::binary) << text;
}

// Windows > Sample list of the active plate, and the rows it paints.
std::vector<std::string> ShownSampleList(ShownDemo& demo)
{
    if (!ChooseMenuItem(demo.Main(), 2225)) return {};
    TTestHook::ProcessEvents();
    auto* list = dynamic_cast<QLView*>(gActiveView);
    return list ? ListRows(*list) : std::vector<std::string>{};
}

// File > Export results... of the active plate into file.
std::string ExportedResults(ShownDemo& demo, const std::string& file)
{
    SetFileDialogAnswer([file](bool, const std::string&) { return file; });
    const bool chosen = ChooseMenuItem(demo.Main(), CM_EXPORTRESULTS);
    SetFileDialogAnswer(nullptr);
    TTestHook::ProcessEvents();
    return chosen ? FileText(file) : std::string();
}

// The texts that hold a number written with the decimal character: a digit, the character, a
// digit.
std::vector<std::string> WithDecimal(const std::vector<std::string>& lines, char decimal)
{
    std::vector<std::string> found;
    for (const std::string& l : lines)
        for (std::size_t i = 1; i + 1 < l.size(); ++i)
            if (l[i] == decimal && std::isdigit(static_cast<unsigned char>(l[i - 1])) &&
                std::isdigit(static_cast<unsigned char>(l[i + 1]))) {
                found.push_back(l);
                break;
            }
    return found;
}

TEST(DecimalCharacterJourney, TextResultsOfEveryOpenPlateFollowAtOnce)
{
    QAppDlg::ResetLastPage();
    ShownDemo demo(CommaAndConcentrationText);
    ASSERT_NE(demo.doc, nullptr);
    // F9 on the demo plate, once the idle time has lit it; File > Open calculates Other.plt.
    demo.shell.app->IdleAction(0);
    PressShortcut("F9");
    TTestHook::ProcessEvents();
    ASSERT_TRUE(demo.shell.OpenByMenu(demo.shell.env.data + "/Other.plt"));
    ASSERT_NE(gCurrentDoc, demo.doc);

    // Under the comma, the active plate (Other.plt) lists its concentrations with it.
    const std::vector<std::string> before = ShownSampleList(demo);
    ASSERT_FALSE(WithDecimal(before, ',').empty()) << testing::PrintToString(before);
    EXPECT_TRUE(WithDecimal(before, '.').empty());

    // Options > Application: Decimals, Dot, Save.
    demo.hook.AnswerDialog(QAppDlg::kResId, 0, [](TDialog& d) {
        EXPECT_TRUE(ClickDlgItem(d, 101));
        EXPECT_TRUE(ClickDlgItem(d, 202));
        EXPECT_TRUE(ClickDlgItem(d, IDOK));
    });
    ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_APPLICATION));
    TTestHook::ProcessEvents();

    // The list, the export and the other plate's list write them with the dot, with no F9.
    const std::vector<std::string> after = ShownSampleList(demo);
    EXPECT_EQ(WithDecimal(after, '.').size(), WithDecimal(before, ',').size());
    EXPECT_TRUE(WithDecimal(after, ',').empty()) << "old text results left";
    const std::vector<std::string> exported = {ExportedResults(demo, demo.shell.env.root + "/results.txt")};
    EXPECT_FALSE(WithDecimal(exported, '.').empty());
    EXPECT_TRUE(WithDecimal(exported, ',').empty()) << "old text results exported";

    // Nothing the plate file keeps changed: File > Close asks nothing, and the other plate,
    // now active, shows its own list with the dot too.
    ASSERT_TRUE(ChooseMenuItem(demo.Main(), CM_FILECLOSE));
    TTestHook::ProcessEvents();
    ASSERT_EQ(gCurrentDoc, demo.doc);
    const std::vector<std::string> first = ShownSampleList(demo);
    EXPECT_FALSE(WithDecimal(first, '.').empty());
    EXPECT_TRUE(WithDecimal(first, ',').empty()) << "old text results left";

    EXPECT_TRUE(demo.hook.MessageTexts().empty());
    QAppDlg::ResetLastPage();
}

// The texts the window paints, one by one.
std::vector<std::string> PaintedTexts(TWindow& window)
{
    std::vector<std::string> out;
    for (const TShownText& t : ShownTexts(window)) out.push_back(t.text);
    return out;
}

// File > Print preview of the active view: the texts its page shows.
std::vector<std::string> PreviewedTexts(ShownDemo& demo)
{
    std::vector<std::string> shown;
    const TModalAct modalAct = WhenModalWindowRuns([&](TWindow& w) {
        auto* preview = dynamic_cast<TRwPreview*>(&w);
        ASSERT_NE(preview, nullptr);
        TTestHook::ProcessEvents();
        shown = PaintedTexts(preview->GetPageWindow());
        ClickGadget(preview->GetControlBar(), CM_PREVIEWCLOSE);
    });
    EXPECT_TRUE(ChooseMenuItem(demo.Main(), CM_PREVIEW));
    TTestHook::ProcessEvents();
    return shown;
}

// Under the decimal comma the axes of the calibration curve and of a sample graph are numbered
// with it, on the screen and on the page of the print preview (the demo's signal axis runs 0 to 1
// in steps of 0.2).
TEST(DecimalCharacterJourney, AxisTickLabelsFollowOnScreenAndOnPaper)
{
    ShownDemo demo([] { ProfileWriteInt(kAppSection, "comma", 1); });
    ASSERT_NE(demo.doc, nullptr);
    demo.shell.app->IdleAction(0);
    PressShortcut("F9");
    TTestHook::ProcessEvents();
    auto ticksShown = [](const std::vector<std::string>& texts, char decimal) {
        int n = 0;
        for (const char* tick : {"0?2", "0?4", "0?6", "0?8"}) {
            std::string t = tick;
            t[1] = decimal;
            n += std::count(texts.begin(), texts.end(), t) > 0;
        }
        return n;
    };
    auto expectComma = [&](const std::vector<std::string>& texts, const std::string& where) {
        EXPECT_EQ(ticksShown(texts, ','), 4) << where << ": " << testing::PrintToString(texts);
        EXPECT_EQ(ticksShown(texts, '.'), 0) << where << ": " << testing::PrintToString(texts);
    };

    ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2226));  // Windows > Calibration curve
    TTestHook::ProcessEvents();
    ASSERT_NE(dynamic_cast<TWindow*>(gActiveView), nullptr);
    expectComma(PaintedTexts(*dynamic_cast<TWindow*>(gActiveView)), "curve on screen");
    expectComma(PreviewedTexts(demo), "curve in the preview");

    // The sample graph of the first unknown sample, picked in the sample list.
    ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2225));
    TTestHook::ProcessEvents();
    auto* list = dynamic_cast<QLView*>(gActiveView);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(ClickListRow(*list, 2));
    ASSERT_TRUE(ChooseMenuItem(demo.Main(), 2227));  // Windows > Sample graph
    TTestHook::ProcessEvents();
    ASSERT_NE(dynamic_cast<TWindow*>(gActiveView), nullptr);
    ASSERT_EQ(dynamic_cast<QLView*>(gActiveView), nullptr);
    expectComma(PaintedTexts(*dynamic_cast<TWindow*>(gActiveView)), "sample graph on screen");
    expectComma(PreviewedTexts(demo), "sample graph in the preview");
    EXPECT_TRUE(demo.hook.MessageTexts().empty());
}

}  // namespace decimal_journey
