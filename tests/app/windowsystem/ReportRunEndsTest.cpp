// However a report run from the designer ends, the designer's attribute window, hidden while the
// run's dialogs, its Status dialog and its preview stand, comes back on the screen and above the
// main window, and the keyboard is with the main window: a preview's or a print's run aborted in
// its Status dialog (Abort, Escape, the window manager's close), its errors ignored and then the
// preview closed, the print dialog cancelled, the print done or failed, the printout mode cancelled, the
// sample numbers of a definition's preview left with Escape. Read from the window system's
// stacking order, bare and under a window manager, which restacks the windows it maps.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, TheAttributeWindowComesBackAboveTheMainWindowHoweverAReportRunEnds)
{
    // A report whose text box reads well A13 of a plate of 12 columns: every run over the plate
    // meets "Cell location out of range." in its Status dialog.
    {
        using namespace vyn;
        RPReport report;
        report.SetName("Cell");
        auto* box = test::Add<RPObjectTextBox>(report, bandDetail, 100, 50, 3000, 400);
        box->StoreContents("=cur");
        QRSource cell;
        cell.Set(srCell, "A13", "");
        box->StoreSource(cell);
        test::WriteAll(Data("Cell.qrp"), QRepDoc::FileBytes(report));
    }
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    OpenPlate("Cell.qrp");
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    Keys({"alt+t", "a"});
    const std::string attributes = WaitForWindow("^Cell.qrp$", 20000);
    ASSERT_FALSE(attributes.empty()) << "no attribute window; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(attributes));
    ASSERT_TRUE(Within(10000, [&] { return Above(attributes, main_); })) << "the attribute window opened below the main window";

    // A window of the program with that title that came, with the keyboard; empty if none.
    const auto came = [&](const std::string& title) {
        const std::string window = WaitForWindow(title, 20000);
        EXPECT_FALSE(window.empty()) << "no " << title << "; shown:" << ShownTitles();
        if (!window.empty()) {
            EXPECT_TRUE(HasKeyboard(window)) << title << " has not got the keyboard";
        }
        return window;
    };
    // File > Report preview... (or Report print...) over the plate: Print selected plate, OK.
    const auto overThePlate = [&](const std::string& menuKey) {
        Keys({"alt+f", menuKey});
        const std::string mode = came("^Report Printout Mode$");
        if (mode.empty()) return false;
        Keys({"alt+p", "Return"});
        return Gone(mode);
    };
    // The run's Status dialog, answered by a click on one of its buttons below the list: Ignor
    // this, Ignor all, Abort; or by Escape.
    enum Answer { IgnoreAll, Abort, Escape };
    const auto status = [&](Answer answer) {
        const std::string dialog = came("^Status$");
        if (dialog.empty()) return false;
        if (answer == Escape) Keys({"Escape"});
        else ClickAt(dialog, answer == Abort ? 0.746 : 0.497, 0.88);
        return Gone(dialog);
    };

    struct Way {
        const char* what;
        bool underWindowManagerOnly;
        std::function<bool()> run;  // false when a step did not come as it should
    };
    const std::vector<Way> ways{
        {"the preview's run aborted: Abort", false, [&] { return overThePlate("v") && status(Abort); }},
        {"the preview's run aborted: Escape", false, [&] { return overThePlate("v") && status(Escape); }},
        {"the preview's run aborted: the window manager's close", true,
         [&] {
             if (!overThePlate("v")) return false;
             const std::string dialog = came("^Status$");
             if (dialog.empty()) return false;
             WindowManagerClose(dialog);
             return Gone(dialog);
         }},
        {"the preview's errors ignored, the preview closed", false,
         [&] {
             if (!overThePlate("v") || !status(IgnoreAll)) return false;
             const std::string preview = came("^Preview$");
             if (preview.empty()) return false;
             Keys({"Escape"});
             return Gone(preview);
         }},
        {"the preview's printout mode cancelled", false,
         [&] {
             Keys({"alt+f", "v"});
             const std::string mode = came("^Report Printout Mode$");
             Keys({"Escape"});
             return !mode.empty() && Gone(mode);
         }},
        {"the preview of the definition, its sample numbers left with Escape, the preview closed", false,
         [&] {
             Keys({"alt+f", "v"});
             const std::string mode = came("^Report Printout Mode$");
             if (mode.empty()) return false;
             Keys({"alt+d", "Return"});
             const std::string samples = came("^Sample Simulation$");
             if (samples.empty()) return false;
             Keys({"Escape"});
             const std::string preview = came("^Preview$");
             if (preview.empty()) return false;
             Keys({"Escape"});
             return Gone(preview);
         }},
        {"the print's run aborted: Abort", false, [&] { return overThePlate("r") && status(Abort); }},
        {"the print's run aborted: Escape", false, [&] { return overThePlate("r") && status(Escape); }},
        {"the print's errors ignored, its print dialog cancelled", false,
         [&] {
             if (!overThePlate("r") || !status(IgnoreAll)) return false;
             const std::string print = came("^Print$");
             if (print.empty()) return false;
             Keys({"Escape"});
             return Gone(print);
         }},
        {"the print's errors ignored, printed into a file", false,
         [&] {
             if (!overThePlate("r") || !status(IgnoreAll)) return false;
             const std::string print = came("^Print$");
             if (print.empty()) return false;
             Keys({"alt+n"});
             X({"type", Data("job.pdf")});
             Keys({"Return"});
             return Gone(print) && Within(20000, [&] { return fs::exists(Data("job.pdf")); });
         }},
        {"the print ends in an error: its file cannot be written", false,
         [&] {
             if (!overThePlate("r") || !status(IgnoreAll)) return false;
             const std::string print = came("^Print$");
             if (print.empty()) return false;
             Keys({"alt+n"});
             X({"type", Data("no such folder/job.pdf")});
             Keys({"Return"});
             const std::string error = came("^Printing$");
             if (error.empty() || !IsDialog(error)) return false;
             Keys({"Return"});
             return Gone(error);
         }},
    };
    for (const Way& way : ways) {
        if (way.underWindowManagerOnly && !UnderWindowManager()) continue;
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(way.run());
        EXPECT_TRUE(Within(10000, [&] { return Shown().count(attributes) > 0 && Above(attributes, main_); }))
            << (Shown().count(attributes) ? "the attribute window is below the main window"
                                          : "the attribute window did not come back");
        EXPECT_TRUE(HasKeyboard(main_)) << "the keyboard is not with the main window";
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    }
}

}  // namespace keyboard_comes_back
