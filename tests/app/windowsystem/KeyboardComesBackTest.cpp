// The built program on an X server of its own, driven with real key presses and clicks (xdotool):
// after each kind of window the program opens has closed (the preview, the Expression Wizard
// after an insert, a file dialog, a message box, a designer dialog) the keyboard is back in the
// program, so that Alt+F opens the File menu with no click; a plate opened from an empty main
// window has it too. Which window the window system gives the keyboard to is what the in-process
// tests cannot see: they post their keys to the widgets themselves. The message a real box shows
// at the program's end, after the main window has gone, is answered the same way.
#include <atomic>
#include <thread>

#include "ServerProxy.h"
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, AfterThePreviewClosesByEscapeOrByItsCloseButton)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    // The preview stands in for the main window while it shows; the main window comes back
    // where it was, however the preview closed.
    const Place mainAt = Where(main_);
    enum class Close { Escape, Button, WindowManager };
    for (const Close how : {Close::Escape, Close::Button, Close::WindowManager}) {
        if (how == Close::WindowManager && !UnderWindowManager()) continue;
        const char* way = how == Close::Escape ? "Escape" : how == Close::Button ? "the close button" : "the window manager's close";
        SCOPED_TRACE(way);
        // File > Preview...: its letter is the second "e" of the menu.
        Keys({"alt+f", "e", "e", "Return"});
        const std::string preview = WaitForWindow("^Preview$", 20000);
        ASSERT_FALSE(preview.empty()) << "no preview; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(preview));
        if (how == Close::Button) {
            // The close button is the first of the preview's bar, at its top left.
            const Place at = Where(preview);
            X({"mousemove", std::to_string(at.x + 12), std::to_string(at.y + 12), "click", "1"});
        } else if (how == Close::WindowManager) {
            WindowManagerClose(preview);
        } else {
            Keys({"Escape"});
        }
        ASSERT_TRUE(Gone(preview)) << way << " left the preview open";
        ExpectAltFOpensTheFileMenu(std::string("the preview closed by ") + way);
        EXPECT_EQ(Where(main_), mainAt) << "the main window moved";
    }
}

TEST_P(KeyboardComesBack, AfterTheExpressionWizardInserted)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    const Place mainAt = Where(main_);
    // Definition > Advanced calculations..., the Calculations page, its list, its edit, emptied.
    Keys({"alt+d", "v"});
    const std::string sheet = WaitForWindow("^Calculation Definition$", 20000);
    ASSERT_FALSE(sheet.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(sheet));
    Keys({"ctrl+Tab", "ctrl+Tab", "Tab", "F2", "End", "shift+Home", "BackSpace", "shift+F10"});
    const std::string wizard = WaitForWindow("^Expression Wizard$", 20000);
    ASSERT_FALSE(wizard.empty()) << "Shift+F10 in the edit opened no Expression Wizard; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(wizard));
    // The first category (Controls), its second item "avg(BL)", inserted with Return, then Close
    // with Escape. The insertion focuses the sheet's edit behind the wizard, which hands the
    // keyboard straight back to the wizard; Escape follows once it has.
    Keys({"Down", "Tab", "Down", "Down", "Return"});
    ASSERT_TRUE(HasKeyboard(wizard));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(wizard));
    EXPECT_TRUE(HasKeyboard(sheet)) << "the sheet has not got the keyboard back";
    // Return ends the edit with what it holds, Return again is the sheet's OK.
    Keys({"Return", "Return"});
    ASSERT_TRUE(Gone(sheet)) << "the keys after the wizard reached nothing";
    ExpectAltFOpensTheFileMenu("the method sheet closed after the wizard");
    EXPECT_EQ(Where(main_), mainAt) << "the main window moved";
    // The plate saved holds the insertion as the calculation's formula.
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "FDEF blank;'avg(BL)';")) << "the insertion did not reach the calculation";
}

TEST_P(KeyboardComesBack, AfterAFileDialogIsCancelled)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    const Place mainAt = Where(main_);
    Keys({"ctrl+o"});
    const std::string open = WaitForWindow("^Open a plate$", 20000);
    ASSERT_FALSE(open.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(open));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(open));
    ExpectAltFOpensTheFileMenu("the file dialog cancelled");
    EXPECT_EQ(Where(main_), mainAt) << "the main window moved";
}

TEST_P(KeyboardComesBack, AfterAMessageBox)
{
    std::ofstream(Data("Bad.plt")) << "not a plate\r\n";
    ASSERT_TRUE(StartProgram());
    const Place mainAt = Where(main_);
    const std::set<std::string> before = Shown();
    OpenPlate("Bad.plt");
    // The message names the file's fault; its caption is the program's, as the main window's.
    std::string box;
    ASSERT_TRUE(Within(20000, [&] {
        for (const std::string& id : Shown())
            if (!before.count(id) && X({"getwindowname", id}) == "Vyn32") box = id;
        return !box.empty();
    })) << "no message box";
    ASSERT_TRUE(HasKeyboard(box));
    Keys({"Return"});
    ASSERT_TRUE(Gone(box));
    ExpectAltFOpensTheFileMenu("the message box answered");
    EXPECT_EQ(Where(main_), mainAt) << "the main window moved";
}

TEST_P(KeyboardComesBack, AfterADesignerDialog)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    // Definition > Reports ... ("r" also marks Results presentation), New, OK: the designer.
    Keys({"alt+d", "r", "r", "Return"});
    const std::string list = WaitForWindow("^Report List Manipulation$", 20000);
    ASSERT_FALSE(list.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(list));
    Keys({"alt+n"});
    const std::string sections = WaitForWindow("^Report Sections$", 20000);
    ASSERT_FALSE(sections.empty()) << "shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(sections));
    Keys({"Return"});
    ASSERT_TRUE(Gone(sections));
    ASSERT_TRUE(Gone(list));
    ExpectAltFOpensTheFileMenu("the designer opened");
    const Place mainAt = Where(main_);
    // Tools > Set sections layout ..., the item below Pointer, closed with Escape.
    const std::set<std::string> before = Shown();
    Keys({"alt+t"});
    ASSERT_TRUE(Within(10000, [&] { return Shown().size() > before.size(); })) << "Alt+T opened no menu";
    Keys({"Down", "Return"});
    const std::string layout = WaitForWindow("^Report Sections$", 20000);
    ASSERT_FALSE(layout.empty()) << "no sections dialog from the designer; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(layout));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(layout));
    ExpectAltFOpensTheFileMenu("the designer's sections dialog cancelled");
    EXPECT_EQ(Where(main_), mainAt) << "the main window moved";
}

TEST_P(KeyboardComesBack, WhenAPlateOpensFromAnEmptyMainWindow)
{
    ASSERT_TRUE(StartProgram());
    ExpectAltFOpensTheFileMenu("the program started");
    OpenPlate("Demo.plt");
    ExpectAltFOpensTheFileMenu("the plate opened");
}

// --- the Expression Wizard over the designer: its attribute window, a text box's own edit ---

TEST_P(KeyboardComesBack, AfterTheExpressionWizardInsertedIntoTheDesigner)
{
    std::string attributes;
    ASSERT_NO_FATAL_FAILURE(TextBoxWithAttributes(attributes));
    const Place mainAt = Where(main_);
    const auto x = [&](int dx) { return std::to_string(mainAt.x + dx); };
    const auto y = [&](int dy) { return std::to_string(mainAt.y + dy); };
    Keys({"shift+F10"});
    const std::string wizard = WaitForWindow("^Expression Wizard$", 20000);
    ASSERT_FALSE(wizard.empty()) << "Shift+F10 in Contents opened no Expression Wizard; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(wizard));
    // The Report category, its item "method", inserted as "=method"; then the wizard's Close.
    Keys({"Down", "Tab", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ClickWizardClose(wizard);
    ASSERT_TRUE(Gone(wizard));
    EXPECT_TRUE(HasKeyboard(attributes)) << "the attribute window has not got the keyboard back";
    // Return writes Contents into the text box; the report saved from the designer holds it.
    Keys({"Return"});
    // A click in the designer's view gives the main window the keyboard, where a window manager
    // does so. The attribute window begins its next row's edit once the program is idle and may
    // take the keyboard back from a click that came first: the user clicks again.
    ASSERT_TRUE(Within(20000, [&] {
        X({"mousemove", x(450), y(420), "click", "1"});
        if (!UnderWindowManager()) X({"windowfocus", main_});
        return Within(2000, [&] { return Focus() == main_; });
    })) << "the main window does not get the keyboard; it is with window " << X({"getwindowfocus"});
    Keys({"ctrl+s"});
    const std::string save = WaitForWindow("^Save the report$", 20000);
    ASSERT_FALSE(save.empty()) << "Ctrl+S asked for no name; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(save));
    X({"type", "--delay", "20", Data("Wizard.qrp")});
    Keys({"Return"});
    ASSERT_TRUE(Gone(save));
    EXPECT_TRUE(FileHolds(Data("Wizard.qrp"), "=method")) << "the insertion did not reach the text box";
    // The same in the text box's own in-place edit: the box clicked, Shift+F10 with the pointer
    // resting on it, the item below "method", the wizard's Close; a click elsewhere in the view
    // ends the edit, Ctrl+S saves.
    X({"mousemove", x(493), y(322), "click", "1"});
    Keys({"shift+F10"});
    const std::string again = WaitForWindow("^Expression Wizard$", 20000);
    ASSERT_FALSE(again.empty()) << "Shift+F10 on the text box opened no Expression Wizard; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(again));
    Keys({"Down", "Tab", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ClickWizardClose(again);
    ASSERT_TRUE(Gone(again));
    EXPECT_TRUE(HasKeyboard(main_)) << "the main window has not got the keyboard back";
    X({"mousemove", x(450), y(420), "click", "1"});
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Wizard.qrp"), "methodinfo")) << "the insertion did not reach the text box from its in-place edit";
    EXPECT_EQ(Where(main_), mainAt) << "the main window moved";
}

// Text typed into the attribute window without Return is in the report the Save tool button
// saves: the click on the main window's bar takes the activation from the attribute window first
// (the window manager's doing, or the program's own on a bare server), and the edit stays open
// for the command. A click into the view drops what was typed, as before.
TEST_P(KeyboardComesBack, TheSaveButtonSavesWhatIsTypedInTheAttributeWindow)
{
    std::string attributes;
    ASSERT_NO_FATAL_FAILURE(TextBoxWithAttributes(attributes));
    const Place mainAt = Where(main_);
    const auto x = [&](int dx) { return std::to_string(mainAt.x + dx); };
    const auto y = [&](int dy) { return std::to_string(mainAt.y + dy); };
    X({"type", "--delay", "40", "hello"});
    // The third tool button: Save.
    X({"mousemove", x(71), y(36), "click", "1"});
    const std::string save = WaitForWindow("^Save the report$", 20000);
    ASSERT_FALSE(save.empty()) << "the Save button asked for no name; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(save));
    X({"type", "--delay", "20", Data("Typed.qrp")});
    Keys({"Return"});
    ASSERT_TRUE(Gone(save));
    EXPECT_TRUE(FileHolds(Data("Typed.qrp"), "hello")) << "what was typed did not reach the saved report";

    // Typed again, then a click into the view's empty band: Ctrl+S saves the report without it.
    ASSERT_TRUE(Within(20000, [&] {
        ClickAt(attributes, 0.75, 0.2);
        return Within(2000, [&] { return Focus() == attributes; });
    })) << "the attribute window does not get the keyboard";
    Keys({"ctrl+a"});
    X({"type", "--delay", "40", "dropped"});
    X({"mousemove", x(450), y(420), "click", "1"});
    if (!UnderWindowManager()) X({"windowfocus", main_});
    ASSERT_TRUE(HasKeyboard(main_));
    Keys({"ctrl+s"});
    // The save is done in the user's thread as Ctrl+S is handled, and the keys are handled in
    // the order typed: once the File menu has opened to the keys after it, the file is as Ctrl+S
    // left it, and is read once rather than watched for a text that should never come.
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    EXPECT_TRUE(FileHolds(Data("Typed.qrp"), "hello"));
    std::ifstream saved(Data("Typed.qrp"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("dropped"), std::string::npos) << "a click elsewhere kept what was typed";
}

// The attribute window, hidden while a dialog or the preview of the designer stands, comes back
// on the screen and above the main window, however that ended: the preview closed by Escape, by
// its close button, by the window manager's close, after a print from it was cancelled; the
// report's print and page setup dialogs cancelled. Read from the window system's stacking order.
TEST_P(KeyboardComesBack, TheAttributeWindowComesBackAboveTheMainWindowAfterEachDesignerDialog)
{
    std::string attributes;
    ASSERT_NO_FATAL_FAILURE(TextBoxWithAttributes(attributes));
    ASSERT_TRUE(Above(attributes, main_)) << "the attribute window opened below the main window";
    // File > Report preview... over the report's definition, with the simulated samples as
    // offered; the preview once it has the keyboard, or empty.
    const auto preview = [&]() -> std::string {
        Keys({"alt+f", "v"});
        const std::string mode = WaitForWindow("^Report Printout Mode$", 20000);
        EXPECT_FALSE(mode.empty()) << "no Report Printout Mode; shown:" << ShownTitles();
        if (mode.empty() || !HasKeyboard(mode)) return {};
        Keys({"Return"});
        const std::string samples = WaitForWindow("^Sample Simulation$", 20000);
        EXPECT_FALSE(samples.empty()) << "no Sample Simulation; shown:" << ShownTitles();
        if (samples.empty() || !HasKeyboard(samples)) return {};
        Keys({"Return"});
        const std::string shown = WaitForWindow("^Preview$", 20000);
        EXPECT_FALSE(shown.empty()) << "no preview; shown:" << ShownTitles();
        if (shown.empty() || !HasKeyboard(shown)) return {};
        EXPECT_TRUE(Gone(attributes, 10000)) << "the attribute window stays beside the preview";
        return shown;
    };
    // A dialog of the program with that title that came and has the keyboard, closed with Escape.
    const auto cancel = [&](const std::string& title) {
        const std::string dialog = WaitForWindow(title, 20000);
        ASSERT_FALSE(dialog.empty()) << "no " << title << "; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(dialog));
        Keys({"Escape"});
        ASSERT_TRUE(Gone(dialog));
    };
    enum class End { Escape, Button, WindowManager, PrintCancelled, ReportPrint, PageSetup };
    for (const End how : {End::Escape, End::Button, End::WindowManager, End::PrintCancelled, End::ReportPrint, End::PageSetup}) {
        if (how == End::WindowManager && !UnderWindowManager()) continue;
        // Without a window manager nothing restacks the windows behind the program's back; the
        // dialogs that never hide the main window are tried under one.
        if ((how == End::ReportPrint || how == End::PageSetup) && !UnderWindowManager()) continue;
        const char* way = how == End::Escape          ? "the preview closed by Escape"
                          : how == End::Button        ? "the preview closed by its close button"
                          : how == End::WindowManager ? "the preview closed by the window manager"
                          : how == End::PrintCancelled ? "the preview's print cancelled, then the preview closed"
                          : how == End::ReportPrint   ? "File > Report print... cancelled"
                                                      : "File > Page setup... cancelled";
        SCOPED_TRACE(way);
        if (how == End::ReportPrint) {
            Keys({"alt+f", "r"});
            ASSERT_NO_FATAL_FAILURE(cancel("^Report Printout Mode$"));
        } else if (how == End::PageSetup) {
            Keys({"alt+f", "g"});
            ASSERT_NO_FATAL_FAILURE(cancel("^Print Page Setup$"));
        } else {
            const std::string shown = preview();
            ASSERT_FALSE(shown.empty());
            const Place at = Where(shown);
            if (how == End::PrintCancelled) {
                // The print button, the eighth of the preview's bar; its dialog cancelled.
                X({"mousemove", std::to_string(at.x + 237), std::to_string(at.y + 12), "click", "1"});
                ASSERT_NO_FATAL_FAILURE(cancel("^Print$"));
                ASSERT_TRUE(HasKeyboard(shown));
            }
            if (how == End::Button)
                X({"mousemove", std::to_string(at.x + 12), std::to_string(at.y + 12), "click", "1"});
            else if (how == End::WindowManager)
                WindowManagerClose(shown);
            else
                Keys({"Escape"});
            ASSERT_TRUE(Gone(shown)) << "the preview stayed";
        }
        EXPECT_TRUE(Within(10000, [&] { return Shown().count(attributes) > 0 && Above(attributes, main_); }))
            << (Shown().count(attributes) ? "the attribute window is below the main window"
                                          : "the attribute window did not come back");
        EXPECT_TRUE(HasKeyboard(main_)) << "the keyboard is not with the main window";
    }
}

// Windows destroyed by another client (xdotool windowclose), and the window manager's close.

TEST_P(KeyboardComesBack, TheMainWindowDestroyedWhileHiddenBehindThePreviewComesBack)
{
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    ASSERT_TRUE(HasKeyboard(main_));
    Keys({"alt+f", "e", "e", "Return"});
    const std::string preview = WaitForWindow("^Preview$", 20000);
    ASSERT_FALSE(preview.empty()) << "no preview; shown:" << ShownTitles();
    ASSERT_TRUE(Gone(main_)) << "the main window stays on the screen beside the preview";
    X({"windowclose", main_});
    const Place at = Where(preview);
    X({"mousemove", std::to_string(at.x + 12), std::to_string(at.y + 12), "click", "1"});
    ASSERT_TRUE(Gone(preview)) << "the preview's close button left it open";
    main_ = WaitForWindow("^Vyn32$", 20000);
    if (main_.empty()) {
        Ended(0);
        FAIL() << "no main window came back; shown:" << ShownTitles() << "; " << endedHow_;
    }
    ExpectAltFOpensTheFileMenu("the preview closed over a destroyed main window");
}

TEST_P(KeyboardComesBack, AWindowRebuiltDuringAMeasurementStaysBehindItsProgressAndBlocked)
{
    vyn::emu::ReaderEmulator& reader = OwnReader();
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    // Action > Measure..., filter 405, Start: the measurement lasts until the reader is let go.
    Measuring measuring;
    ASSERT_NO_FATAL_FAILURE(StartMeasuring(measuring));
    const std::string measure = measuring.measure, progress = measuring.progress;
    const std::string rebuilt = DestroyedAndShownAgain(measure, "^Measure - ");
    ASSERT_FALSE(rebuilt.empty()) << "the Measure dialog did not come back; shown:" << ShownTitles();
    EXPECT_TRUE(HasKeyboard(progress)) << "the rebuilt dialog took the keyboard from Progress";
    EXPECT_TRUE(InFront(progress)) << "the rebuilt dialog covers Progress";
    // Its Cancel, beside Progress, does nothing while the measurement runs.
    ClickAt(rebuilt, 213.0 / 226, 29.0 / 124);
    EXPECT_FALSE(Gone(rebuilt, 1000)) << "Cancel closed the dialog while the measurement went on";
    EXPECT_TRUE(HasKeyboard(progress));
    EXPECT_FALSE(Gone(progress, 0)) << "the measurement ended while the reader still held the plate";
    // The measurement ends and closes the dialog as its OK; the processing then reports.
    reader.ReleasePlate();
    ASSERT_TRUE(Gone(progress, 30000));
    ASSERT_TRUE(Gone(rebuilt)) << "the measurement did not end the Measure dialog";
    const std::string status = WaitForWindow("^Status$", 20000);
    ASSERT_FALSE(status.empty()) << "no processing after the measurement; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(status));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(status));
    ExpectAltFOpensTheFileMenu("the measurement ended");
}

TEST_P(KeyboardComesBack, APreviewRebuiltDuringItsPrintJobStaysBehindTheAbortWindow)
{
    ASSERT_TRUE(StartProgram({LongReport()}));
    ASSERT_TRUE(HasKeyboard(main_));
    const Job job = PrintLongReport();
    ASSERT_FALSE(job.abort.empty());
    ASSERT_TRUE(HasKeyboard(job.abort));
    const std::string rebuilt = DestroyedAndShownAgain(job.preview, "^Preview$");
    ASSERT_FALSE(rebuilt.empty()) << "the preview did not come back; shown:" << ShownTitles();
    EXPECT_TRUE(HasKeyboard(job.abort)) << "the rebuilt preview took the keyboard from the abort window";
    EXPECT_TRUE(InFront(job.abort)) << "the rebuilt preview covers the abort window";
    // Cancel, at the foot of the abort window, ends the job and leaves no file.
    ClickAt(job.abort, 0.5, 73.0 / 90);
    ASSERT_TRUE(Gone(job.abort, 10000)) << "Cancel in the abort window was out of reach";
    EXPECT_EQ(JobFiles(), std::vector<std::string>{});
    ASSERT_TRUE(HasKeyboard(rebuilt)) << "the preview has not got the keyboard back";
    Keys({"Escape"});
    ASSERT_TRUE(Gone(rebuilt));
    main_ = WaitForWindow("^Vyn32$", 20000);
    ExpectAltFOpensTheFileMenu("the preview closed after its job");
}

// The preview's bar after a long layout shows what it does: the page counter holds its text,
// and a click on the print button where the bar draws it opens the print dialog.
TEST_P(KeyboardComesBack, ThePreviewsBarAfterALongLayoutIsDrawnWhereItActs)
{
    if (InPath("import").empty()) GTEST_SKIP() << "ImageMagick's import is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(StartProgram({LongReport()}));
    ASSERT_TRUE(HasKeyboard(main_));
    const std::string preview = PreviewLongReport();
    ASSERT_FALSE(preview.empty());
    // The bar's gadgets are the runs of columns that show anything but the bar's face; the
    // counter is the second, the print button the last. A click near the print button's left
    // edge lands on it only when it is drawn where it acts.
    constexpr int kBar = 27;
    std::vector<std::pair<int, int>> gadgets;
    int counterInk = 0;
    Within(10000, [&] {
        const Strip s = ShownStrip(preview, kBar);
        if (s.width < 10) return false;
        const unsigned char* face = s.At(s.width - 3, kBar / 2);
        auto differs = [&](int x, int y) {
            const unsigned char* p = s.At(x, y);
            return std::abs(p[0] - face[0]) + std::abs(p[1] - face[1]) + std::abs(p[2] - face[2]) > 24;
        };
        gadgets.clear();
        for (int x = 0; x < s.width; ++x) {
            bool any = false;
            for (int y = 3; y < kBar - 3 && !any; ++y) any = differs(x, y);
            if (!any) continue;
            if (!gadgets.empty() && gadgets.back().second == x - 1) gadgets.back().second = x;
            else gadgets.push_back({x, x});
        }
        counterInk = 0;
        if (gadgets.size() >= 2)
            for (int x = gadgets[1].first + 3; x <= gadgets[1].second - 3; ++x)
                for (int y = 5; y < kBar - 5; ++y) {
                    const unsigned char* p = s.At(x, y);
                    counterInk += p[0] < 80 && p[1] < 80 && p[2] < 80;
                }
        return counterInk > 0;
    });
    std::string drawn;
    for (const auto& [from, to] : gadgets) drawn += " " + std::to_string(from) + "-" + std::to_string(to);
    ASSERT_GE(gadgets.size(), 8u) << "the bar's gadgets as drawn:" << drawn;
    EXPECT_GT(counterInk, 0) << "the page counter shows no text";
    const Place at = Where(preview);
    const int printX = at.x + gadgets.back().first + 4;
    X({"mousemove", std::to_string(printX), std::to_string(at.y + kBar / 2), "click", "1"});
    const std::string print = WaitForWindow("^Print$", 10000);
    EXPECT_FALSE(print.empty()) << "a click on the print button as drawn printed nothing; shown:" << ShownTitles();
    if (print.empty()) return;
    ASSERT_TRUE(HasKeyboard(print));
    Keys({"Escape"});
    ASSERT_TRUE(Gone(print));
}

TEST_P(KeyboardComesBack, TheWindowManagersCloseActsAsEachWindowsOwnClose)
{
    if (!UnderWindowManager()) GTEST_SKIP() << "the window manager's close needs a window manager";
    std::ofstream(Data("Bad.plt")) << "not a plate\r\n";
    const std::string report = LongReport();
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    ASSERT_TRUE(HasKeyboard(main_));
    // The window each case opens, the window the window manager closes (the opened one unless
    // named), and what must follow once it has closed (nothing further when it is refused).
    struct Case {
        const char* name;
        std::function<std::string()> open;
        bool closesMain = false;
        std::function<void(const std::string& window)> after;
    };
    const auto newWindowTitled = [this](const std::set<std::string>& before, const std::string& title) {
        std::string found;
        Within(20000, [&] {
            for (const std::string& id : Shown())
                if (!before.count(id) && X({"getwindowname", id}) == title) found = id;
            return !found.empty();
        });
        return found;
    };
    const std::vector<Case> cases{
        {"the main window while a dialog is open",
         [&] {
             Keys({"ctrl+o"});
             return WaitForWindow("^Open a plate$", 20000);
         },
         true, nullptr},
        {"the preview",
         [&] {
             Keys({"alt+f", "e", "e", "Return"});
             return WaitForWindow("^Preview$", 20000);
         },
         false, nullptr},
        {"a dialog",
         [&] {
             Keys({"alt+d", "v"});
             return WaitForWindow("^Calculation Definition$", 20000);
         },
         false, nullptr},
        {"a message box",
         [&] {
             Keys({"ctrl+o"});
             const std::string open = WaitForWindow("^Open a plate$", 20000);
             if (open.empty() || !HasKeyboard(open)) return std::string();
             const std::set<std::string> before = Shown();
             X({"type", "--delay", "20", "Bad.plt"});
             Keys({"Return"});
             return newWindowTitled(before, "Vyn32");
         },
         false, nullptr},
        {"the abort window of a print job",
         [&] {
             OpenPlate(report);
             return PrintLongReport().abort;
         },
         false,
         [&](const std::string&) {
             // The job has ended as by Cancel: no file is left, and the preview is in front.
             EXPECT_EQ(JobFiles(), std::vector<std::string>{});
             const std::string preview = WaitForWindow("^Preview$", 10000);
             ASSERT_TRUE(HasKeyboard(preview)) << "the preview has not got the keyboard back";
             Keys({"Escape"});
             ASSERT_TRUE(Gone(preview));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string window = c.open();
        ASSERT_FALSE(window.empty()) << "it did not open; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(window));
        WindowManagerClose(c.closesMain ? main_ : window);
        if (c.closesMain) {
            // Refused: the dialog stays in front with the keyboard, and Escape cancels it.
            EXPECT_FALSE(Gone(main_, 2000)) << "the main window closed under its dialog";
            EXPECT_TRUE(InFront(window));
            EXPECT_TRUE(HasKeyboard(window));
            Keys({"Escape"});
        }
        ASSERT_TRUE(Gone(window)) << "the window manager's close left it open";
        if (c.after) c.after(window);
        ExpectAltFOpensTheFileMenu(c.name);
    }
}

// Tool tips.

TEST_P(KeyboardComesBack, ToolTipsShowWhereThePointerRests)
{
    // A plate whose curve cannot be fitted: its model is declared falling over rising
    // standards, and a validation condition asks for a verdict.
    std::ofstream(Data("Falling.plt"), std::ios::binary)
        << "MNAM 'Falling';'';\r\nDSEP '.';\r\nDESC G;BL;32768;'Blank';\r\nDESC SP;ST;16744448;'Standard';\r\n"
           "BLNK 1;'avg(BL)';'';\r\nVALI cond1;'avg(BL) < 0.1';\r\nCALJ 0;5;0;0;0;0;1;5;10;20;40;80;160;\r\n"
           "QUAN 1;\r\nSMGL '';2;BL;0;BL;1;\r\nSMST '';4;ST;2;0;ST;3;1;ST;4;2;ST;5;3;\r\n"
           "DM96 0.05;0.05;0.1;0.2;0.4;0.8;\r\nQEND \r\n";
    ASSERT_TRUE(StartProgram());
    const Place main = Where(main_);
    // A tool tip stands just beside the pointer that called it, not somewhere else on the screen.
    auto expectNearThePointer = [](const Place& tip, int x, int y) {
        ASSERT_GT(tip.width, 0) << "no tool-tip window after the pointer rested at " << x << "," << y;
        const int dx = x < tip.x ? tip.x - x : std::max(0, x - (tip.x + tip.width - 1));
        const int dy = y < tip.y ? tip.y - y : std::max(0, y - (tip.y + tip.height - 1));
        EXPECT_TRUE(dx <= 32 && dy <= 32)
            << "the tip at " << tip.x << "," << tip.y << " is far from the pointer at " << x << "," << y;
    };

    // The tool bar's Open button, the second from the left.
    const int openX = main.x + 43, openY = main.y + 33;
    const Place open = ToolTipAfterRestingOn(openX, openY);
    {
        SCOPED_TRACE("the tool bar's Open button");
        expectNearThePointer(open, openX, openY);
    }

    // The plate's calibration stops at the curve's error; the run goes on to its end.
    OpenPlate("Falling.plt");
    const std::string status = WaitForWindow("^Status$", 20000);
    ASSERT_FALSE(status.empty()) << "the curve's error was not reported; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(status));
    Keys({"Return"});
    ASSERT_TRUE(Gone(status));
    // The verdict gadget, the last of the status bar: its tip is the reason, a sentence, far
    // wider than the one word on the Open button.
    const int verdictX = main.x + main.width - 35, verdictY = main.y + main.height - 13;
    const Place verdict = ToolTipAfterRestingOn(verdictX, verdictY);
    {
        SCOPED_TRACE("the verdict of a plate whose curve failed");
        expectNearThePointer(verdict, verdictX, verdictY);
        EXPECT_GT(verdict.width, 4 * open.width) << "the tip is too narrow for the reason";
    }

    // The report designer's palette: its Text Box tool.
    ASSERT_NO_FATAL_FAILURE(NewReport());
    const int toolX = main.x + 15, toolY = main.y + 99;
    {
        SCOPED_TRACE("the designer palette's Text Box tool");
        expectNearThePointer(ToolTipAfterRestingOn(toolX, toolY), toolX, toolY);
    }

    // Alt+F4, the program's own exit (the window manager's close under one): nothing changed,
    // so it ends with no question.
    Keys({"alt+F4"});
    EXPECT_TRUE(Ended(30000)) << "the program did not end, or ended with a failure; shown:" << ShownTitles();
}

// ---- designer: a window opened inside the main window takes the keys at once

// A report opened by File > Open: Tab goes through the three bands above its text box and then
// selects it, Ctrl+C and Ctrl+V copy it, Ctrl+S saves two boxes, with no click into the
// designer first.
// The sample-name combo of the layout tool bar, its list browsed with the pointer down to the
// last name: a list closed by Escape, by a click outside it, or by the activation going to
// another program (Alt+Tab is kept by the open list, which holds the keyboard) leaves the name
// it showed, and a click on a well places that name. Return takes the name under the pointer,
// an arrow key in the open list chooses at once and Escape then keeps it. A dialog's combo (the
// method sheet's curve model) browsed and closed by Escape keeps its model, and the dialog stays.
// The plate as saved tells which name each well got and which model the method has.
TEST_P(KeyboardComesBack, ABrowsedComboListClosedWithoutAChoiceKeepsItsName)
{
    ASSERT_TRUE(StartProgram());
    {
        std::ifstream in(Data("Demo.plt"), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::string plate = all.str();
        const std::string blank = "DESC G;BL;32768;'Blank';\r\n";
        const auto at = plate.find(blank);
        ASSERT_NE(at, std::string::npos) << "the demo plate has no blank control";
        plate.insert(at + blank.size(), "DESC G;PC;255;'Positive';\r\nDESC G;NC;16711680;'Negative';\r\nDESC G;CO;8421376;'Cutoff';\r\n");
        std::ofstream(Data("Combo.plt"), std::ios::binary) << plate;
    }
    OpenPlate("Combo.plt");
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    // Tools > Layout, then Tools > Controls: the tool bar shows the combo with BL.
    Keys({"alt+t", "Down", "Return"});
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    Keys({"alt+t", "Return"});
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    const Place mainAt = Where(main_);
    const auto point = [&](int dx, int dy) {
        return std::vector<std::string>{std::to_string(mainAt.x + dx), std::to_string(mainAt.y + dy)};
    };
    const auto move = [&](int dx, int dy) {
        std::vector<std::string> args{"mousemove"};
        for (const std::string& p : point(dx, dy)) args.push_back(p);
        X(args);
    };
    const auto click = [&](int dx, int dy) {
        move(dx, dy);
        X({"click", "1"});
    };
    // Opens the list with a click on the combo's arrow and moves the pointer down over its
    // names to the last one; the list that opened.
    const auto browse = [&]() {
        const std::set<std::string> before = Shown();
        click(344, 30);
        const std::string list = NewWindowSince(before);
        for (int dy = 28; dy <= 66; dy += 6) move(320, dy);
        return list;
    };
    // A click on well D(column) places the combo's name there.
    const auto place = [&](int column) { click(77 + 38 * (column - 1), 195); };

    std::string list = browse();
    ASSERT_FALSE(list.empty()) << "a click on the combo's arrow opened no list";
    Keys({"Escape"});
    EXPECT_TRUE(Gone(list, 10000)) << "Escape left the list open";
    place(1);

    list = browse();
    ASSERT_FALSE(list.empty());
    click(600, 490);  // the empty workspace below the plate
    EXPECT_TRUE(Gone(list, 10000)) << "a click outside left the list open";
    place(2);

    std::string otherProgram;
    pid_t other = -1;
    if (UnderWindowManager()) {
        other = OtherProgramWindow("other program");
        ASSERT_GT(other, 0) << "xmessage is needed (scripts/install-deps.sh)";
        otherProgram = OtherProgramsWindow("^xmessage$", true, 10000);
        ASSERT_FALSE(otherProgram.empty());
        X({"windowactivate", main_});
        ASSERT_TRUE(HasKeyboard(main_));
        list = browse();
        ASSERT_FALSE(list.empty());
        Keys({"alt+Tab"});
        X({"windowactivate", otherProgram});
        EXPECT_TRUE(Gone(list, 10000)) << "the list stayed open when another program was activated";
        X({"windowactivate", main_});
        EXPECT_TRUE(HasKeyboard(main_));
    }
    place(3);
    if (other > 0) Stop(other);

    list = browse();
    ASSERT_FALSE(list.empty());
    Keys({"Return"});
    EXPECT_TRUE(Gone(list, 10000)) << "Return left the list open";
    place(4);

    const std::set<std::string> before = Shown();
    click(344, 30);
    list = NewWindowSince(before);
    ASSERT_FALSE(list.empty());
    Keys({"Up", "Escape"});
    EXPECT_TRUE(Gone(list, 10000)) << "Escape left the list open";
    place(5);

    // A combo of a dialog: the method sheet's curve model, browsed down to "Spline" and closed
    // by Escape, which closes the list alone; the sheet's OK keeps "Linear".
    Keys({"alt+d", "v"});
    const std::string sheet = WaitForWindow("^Calculation Definition$", 20000);
    ASSERT_FALSE(sheet.empty()) << "no method sheet; shown:" << ShownTitles();
    const Place sheetAt = Where(sheet);
    const auto inSheet = [&](int dx, int dy) {
        X({"mousemove", std::to_string(sheetAt.x + dx), std::to_string(sheetAt.y + dy)});
    };
    inSheet(94, 18);  // the Curve-fit tab
    X({"click", "1"});
    const std::set<std::string> beforeModels = Shown();
    inSheet(247, 61);  // the model combo's arrow
    X({"click", "1"});
    list = NewWindowSince(beforeModels);
    ASSERT_FALSE(list.empty()) << "a click on the model combo's arrow opened no list";
    for (int dy = 64; dy <= 134; dy += 10) inSheet(201, dy);
    Keys({"Escape"});
    EXPECT_TRUE(Gone(list, 10000)) << "Escape left the model list open";
    EXPECT_FALSE(Gone(sheet, 500)) << "Escape in the open list closed the sheet as well";
    Keys({"Return"});
    ASSERT_TRUE(Gone(sheet)) << "Return did not close the sheet";

    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Combo.plt"), "SMGL '';7;BL;0;BL;1;BL;36;BL;37;BL;38;CO;39;NC;40;"))
        << "the wells got other names than the combo showed";
    EXPECT_TRUE(FileHolds(Data("Combo.plt"), "CALJ 1;0;")) << "the curve model is not the linear one it showed";
}

TEST_P(KeyboardComesBack, ADesignerOpenedByFileOpenTakesTheKeysAtOnce)
{
    WriteReport("Keys.qrp");
    ASSERT_TRUE(StartProgram());
    OpenPlate("Keys.qrp");
    HandledSoFar();
    Keys({"Tab", "Tab", "Tab", "Tab", "ctrl+c", "ctrl+v", "ctrl+s"});
    EXPECT_TRUE(Within(10000, [&] { return ReportObjects("Keys.qrp") == 2; }))
        << "the keys did not reach the designer; the file holds " << ReportObjects("Keys.qrp") << " objects";
}

// Keys typed ahead of a closing menu act where the keyboard is once it has closed: on a busy
// machine they all come addressed to the menu, also those typed after the key that closed it.
// The program is held while they are typed, as a busy machine holds it. In the plate, Tools >
// Data simulation and the first well's value; in the designer, Alt+F, Escape, Escape (the second
// Escape reached the closed menu, which kept the keyboard in the menu bar) and the keys after it.
TEST_P(KeyboardComesBack, KeysTypedAheadOfAClosingMenuActWhereTheKeyboardIsThen)
{
    const auto heldWhileTyped = [&](const std::string& menuKey, const std::vector<std::string>& keys) {
        const std::set<std::string> before = Shown();
        Keys({menuKey});
        const std::string menu = NewWindowSince(before);
        ASSERT_FALSE(menu.empty()) << menuKey << " opened no menu";
        ASSERT_TRUE(vyn::test::HoldStill(Program()));
        Keys(keys);
        ASSERT_EQ(::kill(Program(), SIGCONT), 0);
        ASSERT_TRUE(Gone(menu, 10000)) << "the menu stayed open";
    };
    {
        SCOPED_TRACE("the plate: Tools > Data simulation, then the first well's value");
        ASSERT_TRUE(StartProgram({"Demo.plt"}));
        ASSERT_NO_FATAL_FAILURE(heldWhileTyped("alt+t", {"Return", "0", "period", "5", "Return"}));
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        Keys({"ctrl+s"});
        EXPECT_TRUE(Within(10000, [&] { return FileHolds(Data("Demo.plt"), "DT96 0.5;"); }))
            << "the value typed ahead did not reach the first well";
        StopProgram();
    }
    {
        SCOPED_TRACE("the designer: Alt+F, Escape, Escape, then the designer's keys");
        WriteReport("Keys.qrp");
        ASSERT_TRUE(StartProgram());
        OpenPlate("Keys.qrp");
        ASSERT_NO_FATAL_FAILURE(HandledSoFar());
        ASSERT_NO_FATAL_FAILURE(heldWhileTyped("alt+f", {"Escape", "Escape"}));
        Keys({"Tab", "Tab", "Tab", "Tab", "ctrl+c", "ctrl+v", "ctrl+s"});
        EXPECT_TRUE(Within(10000, [&] { return ReportObjects("Keys.qrp") == 2; }))
            << "the keys after the menu did not reach the designer; the file holds " << ReportObjects("Keys.qrp")
            << " objects";
    }
}

// A plate opened by File > Open copies its values with Ctrl+C; a plate without values handed
// over by a second start takes them with Ctrl+V, which changes it: closing it asks about it.
TEST_P(KeyboardComesBack, APlateOpenedByFileOpenOrHandedOverTakesTheKeysAtOnce)
{
    ASSERT_TRUE(StartProgram());
    {
        // The demo plate, which the first start installed, as it is before it is measured.
        std::ifstream in(Data("Demo.plt"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t from = text.find("DM96"), to = text.find("QEND");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
        text.erase(from, to - from);
        std::ofstream(Data("Empty.plt"), std::ios::binary) << text;
    }
    OpenPlate("Demo.plt");
    HandledSoFar();
    Keys({"ctrl+c"});
    EXPECT_EQ(Run({VYN_PROGRAM, Data("Empty.plt")}), "") << "the second start handed its name over";
    HandledSoFar();
    ASSERT_TRUE(BoxAfterAnswered({"ctrl+v", "ctrl+F4"}, "n", "Vyn32"))
        << "closing the plate handed over asked nothing: Ctrl+C or Ctrl+V reached no plate";
    ExpectAltFOpensTheFileMenu("the plate handed over closed");
}

// The settings file is read-only for the user who runs the program: its end says that the
// settings were not kept, in a message box that stands after the main window has gone, and a
// key answers it. The program then ends with success, and the file is as it was.
TEST_P(KeyboardComesBack, TheEndsMessageAboutSettingsNotKeptIsAnsweredAndTheProgramEnds)
{
    const std::string ini = Config("VYN.INI"), kept = "[application]\ncomma=0\n";
    std::ofstream(ini) << kept;
    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
    ASSERT_TRUE(StartProgram({}, User::Unprivileged));
    HandledSoFar();
    Keys({"alt+f", "x"});
    ASSERT_TRUE(Gone(main_)) << "File > Exit left the main window; shown:" << ShownTitles();
    const std::string box = WaitForWindow("^Vyn32$", 20000);
    ASSERT_FALSE(box.empty()) << "no message about the settings; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(box));
    Keys({"Return"});
    EXPECT_TRUE(Ended(20000)) << "answered, the message did not end the program with success: " << endedHow_;
    std::ifstream in(ini);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), kept);
}

// Ctrl+C in the terminal the program was started from (SIGINT) and that terminal closed
// (SIGHUP) end it as File > Exit does: the changed plate is asked about, the key's answer is
// carried out, the program ends with success and leaves no hand-over socket behind.
TEST_P(KeyboardComesBack, EachSignalToEndAsksAboutTheChangedPlate)
{
    struct Row {
        const char* what;
        int signal;
        const char* value;  // typed into the first well: another than the file holds
        const char* answer;
        bool saved;
    };
    const Row rows[] = {
        {"SIGINT (Ctrl+C), Yes", SIGINT, "0.5", "y", true},
        {"SIGHUP (the terminal closed), No", SIGHUP, "0.7", "n", false},
    };
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(StartProgram());
        OpenPlate("Demo.plt");
        const std::string before = bytes(Data("Demo.plt"));
        ASSERT_FALSE(before.empty());
        // Tools > Data simulation, a value into the first well.
        Keys({"alt+t", "Return"});
        X({"type", row.value});
        Keys({"Return"});
        HandledSoFar();
        const std::set<std::string> shown = Shown();
        ASSERT_EQ(::kill(Program(), row.signal), 0);
        const std::string box = NewWindowSince(shown, "Vyn32");
        ASSERT_FALSE(box.empty()) << "the signal asked nothing; " << (Ended(0) ? "it ended with success" : endedHow_) << "; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(box));
        Keys({row.answer});
        EXPECT_TRUE(Ended(20000)) << endedHow_;
        EXPECT_EQ(bytes(Data("Demo.plt")) != before, row.saved);
        EXPECT_FALSE(fs::exists(Config("vyn.sock"))) << "a stale hand-over socket stayed";
    }
}

// Started with its standard streams closed (all three, or output and error only), the program
// finds them on /dev/null, not on its lock or its X connection: what it and the toolkit write
// to the standard error (here the toolkit's debug messages) goes nowhere, and it works and ends
// as usual. The same with its standard error a pipe nobody reads any more: a write into it
// does not end the program. Where the windows stand plays no part: on the bare server only.
TEST_P(KeyboardComesBack, StartedWithClosedStandardStreamsItWritesToNothingOfItsOwn)
{
    if (UnderWindowManager()) GTEST_SKIP() << "the bare server's journey covers it";
    extraEnv_["QT_LOGGING_RULES"] = "qt.qpa.*=true;qt.widgets.*=true";
    for (const std::vector<int>& closed : {std::vector<int>{0, 1, 2}, std::vector<int>{1, 2}}) {
        SCOPED_TRACE(closed.size() == 3 ? "0, 1 and 2 closed" : "1 and 2 closed");
        closedStreams_ = closed;
        ASSERT_TRUE(StartProgram());
        for (const int fd : closed) {
            std::error_code ec;
            EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Program()) + "/fd/" + std::to_string(fd), ec).string(), "/dev/null")
                << "descriptor " << fd;
        }
        OpenPlate("Demo.plt");
        HandledSoFar();
        Keys({"alt+F4"});  // File > Exit
        ASSERT_TRUE(Ended(20000)) << endedHow_;
    }
    closedStreams_.clear();
    SCOPED_TRACE("the standard error a pipe nobody reads");
    errorToGonePipe_ = true;
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    HandledSoFar();
    Keys({"alt+F4"});
    EXPECT_TRUE(Ended(20000)) << endedHow_;
    errorToGonePipe_ = false;
}

// Another program holds the clipboard and stops answering, as a hung program does. With a
// designer active the keys are handled at once all the same: what the clipboard offers is
// known without asking the holder at every pass of the menu and tool-bar enablers. A paste
// into a plate says that the holder does not answer and changes nothing.
TEST_P(KeyboardComesBack, AClipboardHolderThatDoesNotAnswerHoldsNothingUp)
{
    WriteReport("Keys.qrp");
    std::ofstream(Data("words.txt")) << "words";
    // Hung before the program starts, so the program never had an answer from it.
    ASSERT_TRUE(OtherProgramOffersAndHangs("UTF8_STRING", Data("words.txt")));
    ASSERT_TRUE(StartProgram());
    OpenPlate("Keys.qrp");
    HandledSoFar();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Keys({"Tab"});
        const std::set<std::string> before = Shown();
        const auto pressed = KeysSent({"alt+f"});
        const std::string menu = NewWindowSince(before);
        const long long took = ShownAfter(pressed);
        ASSERT_FALSE(menu.empty()) << "Alt+F opened no menu";
        // Nothing here asks the holder: a menu that did would wait the toolkit's 5 s for it.
        EXPECT_LT(took, vyn::test::OwnBoundLimitMs(0, 1000, 5000)) << "Tab and Alt+F waited for the clipboard's holder";
        Keys({"Escape", "Escape"});
        ASSERT_TRUE(Gone(menu, 10000));
    }
    // The designer has nothing to paste; the keys go on.
    Keys({"ctrl+v", "ctrl+s"});
    HandledSoFar();
    EXPECT_EQ(ReportObjects("Keys.qrp"), 1);

    // A plate's paste reads the clipboard, and is told.
    OpenPlate("Demo.plt");
    HandledSoFar();
    long long took = 0;
    ASSERT_TRUE(BoxAfterAnswered({"ctrl+v"}, "Return", "", &took)) << "the paste said nothing; shown:" << ShownTitles();
    // The holder never answers while the test runs; the paste's own wait is a second.
    EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kPasteAnswerMs, 3000, vyn::test::kNeverAnswers));
    ExpectAltFOpensTheFileMenu("the message closed");

    // The same in a typed field: the file name of the open dialog.
    Keys({"ctrl+o"});
    const std::string open = WaitForWindow("^Open a plate$", 20000);
    ASSERT_FALSE(open.empty()) << "Ctrl+O showed no file dialog; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(open));
    ASSERT_TRUE(BoxAfterAnswered({"ctrl+v"}, "Return", "", &took)) << "the field's paste said nothing; shown:" << ShownTitles();
    EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kPasteAnswerMs, 3000, vyn::test::kNeverAnswers));
    // The beginning of a name shows the names it may become, in a list under the field that
    // takes the keys while it shows: its paste key pastes into the field as the field's own does,
    // and the letter typed while the paste waits comes into the field after the message, which
    // closed the list; then the field's own paste key. The name typed on opens that plate.
    fs::copy_file(Data("Demo.plt"), Data("Demure.plt"), fs::copy_options::overwrite_existing);
    const std::set<std::string> named = Shown();
    X({"type", "--delay", "20", "De"});
    const std::string names = NewWindowSince(named);
    ASSERT_FALSE(names.empty()) << "typing the beginning of a name showed no names";
    for (const auto& [key, letter] : {std::pair{"ctrl+v", "m"}, std::pair{"shift+Insert", "u"}}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(BoxAfterAnswered({key, letter}, "Return", "", &took)) << "the paste under the names said nothing; shown:" << ShownTitles();
        EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kPasteAnswerMs, 3000, vyn::test::kNeverAnswers));
    }
    X({"type", "--delay", "20", "re.plt"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (Shown().count(names)) Keys({"Escape"});
    ASSERT_TRUE(Within(10000, [&] { return !Shown().count(names); })) << "the names stayed";
    Keys({"Return"});
    EXPECT_TRUE(Gone(open)) << "the name typed while the pastes waited did not reach the field; shown:" << ShownTitles();
    EXPECT_TRUE(HasKeyboard(main_)) << "shown:" << ShownTitles();
}

// Another program holds the clipboard and tells what it offers at once, but the data itself
// comes late, in pieces, or never: every paste learns within about a second whether it gets
// it. An answer after 0.3 s or in pieces is pasted; a holder that hangs on the data, ends on
// the request or stops between pieces is told ("does not answer"), and nothing is pasted. Alt+F
// pressed while the paste waits is not lost: the File menu opens after the paste, and after
// its message. The same for a plate's paste, the designer's paste of a picture and the paste
// key of a typed field (which the attribute window's Contents and the designer's in-place
// editor share), its right-click menu's Paste, and the middle button's paste of the X selection.
TEST_P(KeyboardComesBack, AClipboardHolderThatAnswersLateOrNeverIsToldWithinASecond)
{
    const auto plateText = [](int first) {
        std::string text;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 12; ++c) text += (c ? "\t" : "") + std::to_string(first + r * 12 + c);
            text += "\r\n";
        }
        return text;
    };
    std::ofstream(Data("late.txt")) << plateText(1);
    std::ofstream(Data("pieces.txt")) << plateText(201);
    std::ofstream(Data("stalled.txt")) << plateText(501);
    vyn::test::WriteAll(Data("green.wmf"), vyn::test::GreenRectangleWmf());
    WriteReport("Keys.qrp");

    ASSERT_TRUE(StartProgram());

    struct Row {
        const char* what;
        const char* mode;
        const char* type;
        const char* file;
        std::vector<std::string> keys;  // pressed at once; the last is pressed while the paste waits
        bool told;
        std::function<void()> pasted;  // checks what reached the document, when anything should
    };
    const std::vector<Row> plate{
        {"the plate, its holder hangs on the data", "stall", "UTF8_STRING", "stalled.txt", {"ctrl+v", "alt+f"}, true, {}},
        {"the plate, its holder ends on the request", "exit", "UTF8_STRING", "stalled.txt", {"ctrl+v", "alt+f"}, true, {}},
        {"the plate, answered after 0.3 s", "late:300", "UTF8_STRING", "late.txt", {"ctrl+v", "alt+f"}, false,
         [&] {
             Keys({"ctrl+s"});
             HandledSoFar();
             EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DT96 1;2;3;")) << "the late values did not reach the plate";
         }},
        {"the plate, answered in pieces", "pieces:100", "UTF8_STRING", "pieces.txt", {"ctrl+v", "alt+f"}, false,
         [&] {
             Keys({"ctrl+s"});
             HandledSoFar();
             EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DT96 201;202;") && FileHolds(Data("Demo.plt"), "294;295;"))
                 << "the values in pieces did not reach the plate";
         }},
    };
    const std::vector<Row> designer{
        {"the designer's picture, its holder stops after a piece", "halt:200", "image/x-wmf", "green.wmf", {"ctrl+v", "alt+f"}, true, {}},
        {"the designer's picture, answered in pieces", "pieces:200", "image/x-wmf", "green.wmf", {"ctrl+v", "alt+f"}, false,
         [&] {
             Keys({"ctrl+s"});
             HandledSoFar();
             EXPECT_TRUE(Within(10000, [&] { return ReportObjects("Keys.qrp") == 2; })) << ReportObjects("Keys.qrp") << " objects";
         }},
    };
    const auto walk = [&](const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            ASSERT_TRUE(HolderAnswers(row.mode, row.type, Data(row.file)));
            const std::set<std::string> before = Shown();
            const std::size_t reads = HolderReads();
            // Typed while the program stands still, as on a busy machine: Alt+F is typed before
            // the paste's wait can end, however late the test's own tools run.
            ASSERT_TRUE(vyn::test::HoldStill(Program()));
            Keys(row.keys);
            const auto pressed = Clock::now();
            ::kill(Program(), SIGCONT);
            std::string shown = NewWindowSince(before);
            const long long took = ShownAfter(pressed);
            ASSERT_FALSE(shown.empty()) << "nothing came; shown:" << ShownTitles();
            // The paste's own wait is a second at most, as the holder timed it. A holder that ends
            // on the request times nothing: the whole answer is timed, with a margin for the
            // program's work on the keys and the paste, which the machine's load stretches.
            if (std::string(row.mode) != "exit") ExpectTheReadKeptItsBound(reads);
            else EXPECT_LT(took, vyn::test::OwnBoundLimitMs(kPasteAnswerMs, 3000, vyn::test::kNeverAnswers)) << "the paste held the program up";
            const bool box = IsDialog(shown);
            EXPECT_EQ(box, row.told) << (box ? "a message came" : "no message came");
            if (box) {
                EXPECT_TRUE(HasKeyboard(shown));
                Keys({"Return"});
                ASSERT_TRUE(Gone(shown));
                // Alt+F, pressed while the paste waited, acts after the message.
                shown = NewWindowSince(before);
                ASSERT_FALSE(shown.empty()) << "Alt+F pressed meanwhile was lost";
            }
            Keys({"Escape", "Escape"});
            ASSERT_TRUE(Gone(shown, 10000)) << "Escape left the menu open";
            if (row.pasted) row.pasted();
        }
    };
    OpenPlate("Demo.plt");
    walk(plate);
    OpenPlate("Keys.qrp");
    walk(designer);

    // A typed field's paste key: the file name of the open dialog. What is typed while the
    // paste waits goes into the field after the message.
    ASSERT_TRUE(HolderAnswers("stall", "UTF8_STRING", Data("stalled.txt")));
    Keys({"ctrl+o"});
    const std::string open = WaitForWindow("^Open a plate$", 20000);
    ASSERT_FALSE(open.empty()) << "Ctrl+O showed no file dialog; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(open));
    const std::set<std::string> before = Shown();
    const std::size_t reads = HolderReads();
    ASSERT_TRUE(vyn::test::HoldStill(Program()));
    Keys({"ctrl+v", "D", "e", "m", "o", "period", "p", "l", "t"});
    ::kill(Program(), SIGCONT);
    const std::string box = NewWindowSince(before);
    ASSERT_FALSE(box.empty()) << "the field's paste said nothing; shown:" << ShownTitles();
    ExpectTheReadKeptItsBound(reads);
    Keys({"Return"});
    ASSERT_TRUE(Gone(box));
    // The name typed meanwhile opens the plate.
    ASSERT_TRUE(HasKeyboard(open));
    Keys({"Return"});
    EXPECT_TRUE(Gone(open)) << "the name typed while the paste waited did not reach the field";

    // A typed field's right-click menu and the middle button's paste of the X selection: the
    // menu shows at once, and its Paste and the middle button read as the paste key does.
    std::ofstream(Data("name.txt")) << "Demo.plt";
    struct FieldRow {
        const char* what;
        const char* mode;
        const char* selection;
        bool menu;  // the menu's Paste, else the middle button
        bool told;
    };
    const std::vector<FieldRow> field{
        {"the field's menu, its holder hangs on the data", "stall", "CLIPBOARD", true, true},
        {"the field's menu, answered after 0.3 s", "late:300", "CLIPBOARD", true, false},
        {"the middle button, the selection's holder hangs on the data", "stall", "PRIMARY", false, true},
        {"the middle button, the selection answered after 0.3 s", "late:300", "PRIMARY", false, false},
    };
    for (const FieldRow& row : field) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(HolderAnswers(row.mode, "UTF8_STRING", Data("name.txt"), row.selection));
        Keys({"ctrl+o"});
        const std::string dialog = WaitForWindow("^Open a plate$", 20000);
        ASSERT_FALSE(dialog.empty()) << "Ctrl+O showed no file dialog; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(dialog));
        // The file name field, across the dialog's bottom, above the row of the types.
        const Place at = Where(dialog);
        const std::string x = std::to_string(at.x + at.width / 2), y = std::to_string(at.y + at.height - 54);
        const std::set<std::string> before = Shown();
        const std::size_t reads = HolderReads();
        Clock::time_point pressed;
        if (row.menu) {
            X({"mousemove", x, y, "click", "3"});
            pressed = Clock::now();
            const std::string menu = NewWindowSince(before);
            ASSERT_FALSE(menu.empty()) << "the right click showed no menu";
            // The menu asks nothing of the holder: one that did would wait the toolkit's 5 s for it.
            EXPECT_LT(ShownAfter(pressed), vyn::test::OwnBoundLimitMs(0, 1500, 5000)) << "the menu waited for the holder";
            EXPECT_FALSE(IsDialog(menu));
            Keys({"p"});
            ASSERT_TRUE(Gone(menu, 10000)) << "the menu's Paste left it open";
        } else {
            X({"mousemove", x, y, "click", "2"});
        }
        if (row.told) {
            const std::string box = NewWindowSince(before);
            ASSERT_FALSE(box.empty()) << "the paste said nothing; shown:" << ShownTitles();
            ExpectTheReadKeptItsBound(reads);
            EXPECT_TRUE(IsDialog(box));
            Keys({"Return"});
            ASSERT_TRUE(Gone(box));
            ASSERT_TRUE(HasKeyboard(dialog));
            Keys({"Escape"});
        } else {
            // The name pasted opens the plate.
            Keys({"Return"});
        }
        EXPECT_TRUE(Gone(dialog)) << (row.told ? "Escape left the dialog open" : "the pasted name did not reach the field");
        if (!Gone(dialog, 100)) Keys({"Escape"});
    }
}

// A picture comes from another program as a Windows metafile (image/x-wmf) into the designer
// by Paste, and a picture copied in the designer goes out to other programs the same way.
TEST_P(KeyboardComesBack, APictureTravelsToAndFromOtherProgramsAsAMetafile)
{
    WriteReport("Keys.qrp");
    const std::vector<std::uint8_t> wmf = vyn::test::GreenRectangleWmf();
    vyn::test::WriteAll(Data("green.wmf"), wmf);
    ASSERT_TRUE(StartProgram());
    OpenPlate("Keys.qrp");
    HandledSoFar();
    ASSERT_TRUE(OtherProgramOffers("image/x-wmf", Data("green.wmf")));
    HandledSoFar();
    Keys({"ctrl+v", "ctrl+s"});
    ASSERT_TRUE(Within(10000, [&] { return ReportObjects("Keys.qrp") == 2; }))
        << "the picture was not pasted; the file holds " << ReportObjects("Keys.qrp") << " objects";
    {
        vyn::QRepDoc doc;
        doc.SetDocPath(Data("Keys.qrp"));
        ASSERT_TRUE(doc.ReadFile());
        const vyn::RPObjectPicture* pasted = nullptr;
        for (int band = vyn::bandPageHeader; band <= vyn::bandPageFooter; ++band)
            for (const auto& o : doc.Report().Band(band).Objects())
                if (o->GetType() == vyn::otPicture) pasted = static_cast<const vyn::RPObjectPicture*>(o.get());
        ASSERT_NE(pasted, nullptr);
        vyn::RPObjectPicture original;
        ASSERT_EQ(original.LoadFromFileBytes(wmf), 0);
        EXPECT_EQ(pasted->Bits(), original.Bits());
    }
    // The pasted picture is the selection: copied, other programs find it as a metafile.
    StopOwner();
    Keys({"ctrl+c"});
    HandledSoFar();
    EXPECT_TRUE(Within(10000, [&] { return ClipboardTypes().find("image/x-wmf") != std::string::npos; }))
        << "offered: " << ClipboardTypes();
    const std::string out = ClipboardBytes("image/x-wmf");
    vyn::RPObjectPicture copied, original;
    ASSERT_EQ(copied.LoadFromFileBytes(std::vector<std::uint8_t>(out.begin(), out.end())), 0) << out.size() << " bytes";
    ASSERT_EQ(original.LoadFromFileBytes(wmf), 0);
    EXPECT_EQ(copied.Bits(), original.Bits());
    EXPECT_EQ(copied.ExtentX(), original.ExtentX());
    EXPECT_EQ(copied.ExtentY(), original.ExtentY());
}

// Plate values from another program's text: a block that is not a whole plate is refused with
// the message and the plate keeps its values (closing it asks nothing); a whole plate is taken.
TEST_P(KeyboardComesBack, PlateValuesFromAnotherProgramMustBeAWholePlate)
{
    std::string whole;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 12; ++c) whole += (c ? "\t" : "") + std::to_string(r * 12 + c + 1);
        whole += "\r\n";
    }
    std::ofstream(Data("part.txt")) << "1\t2\t3\t4\r\n5\t6\t7\t8\r\n9\t10\t11\t12\r\n";
    std::ofstream(Data("whole.txt")) << whole;
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    ASSERT_TRUE(OtherProgramOffers("UTF8_STRING", Data("part.txt")));
    HandledSoFar();
    ASSERT_TRUE(BoxAfterAnswered({"ctrl+v"}, "Return")) << "the refusal said nothing; shown:" << ShownTitles();
    // Closing asks nothing: the question would come as Ctrl+F4 is handled, before the keys after
    // it, so Alt+F opens the File menu of the empty main window rather than reaching a question.
    // Seen when the next window shows, rather than by waiting for a question that should never come.
    {
        const std::set<std::string> before = Shown();
        Keys({"ctrl+F4", "alt+f"});
        const std::string next = NewWindowSince(before);
        ASSERT_FALSE(next.empty()) << "Ctrl+F4 and Alt+F showed neither a question nor the File menu";
        const bool asked = IsDialog(next);
        EXPECT_FALSE(asked) << "closing asked: the refused paste changed the plate";
        Keys({asked ? "n" : "Escape"});
        ASSERT_TRUE(Gone(next, 10000));
        if (!asked) Keys({"Escape"});
    }

    OpenPlate("Demo.plt");
    ASSERT_TRUE(OtherProgramOffers("UTF8_STRING", Data("whole.txt")));
    HandledSoFar();
    Keys({"ctrl+v", "ctrl+s"});
    HandledSoFar();
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "95;96")) << "the values did not reach the plate";

    // Text another program offers may begin with a byte-order mark: it is no part of the first
    // value (the toolkit drops it when it turns the offered bytes into text).
    std::string marked = "\xEF\xBB\xBF";
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 12; ++c) marked += (c ? "\t" : "") + std::to_string(200 + r * 12 + c + 1);
        marked += "\r\n";
    }
    std::ofstream(Data("marked.txt")) << marked;
    ASSERT_TRUE(OtherProgramOffers("UTF8_STRING", Data("marked.txt")));
    HandledSoFar();
    Keys({"ctrl+v", "ctrl+s"});
    HandledSoFar();
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DT96 201;202;")) << "text that began with a byte-order mark was not taken";
}

// ---- characters the keyboard composes

// On a Swiss keyboard the dead key and the key after it make one character, which the window
// system composes. Typed first on a list that takes typed characters itself it arrives whole, as
// in an edit, and starts what a typed character starts; the edit it opens gets the rest of the
// keys: the method sheet's variable list opens its edit with the double quote that diaeresis and
// Space make, the Sample Names list its name edit with the e circumflex.
TEST_P(KeyboardComesBack, ACharacterComposedFromADeadKeyArrivesWholeOnAList)
{
    const std::string setxkbmap = InPath("setxkbmap");
    if (setxkbmap.empty()) GTEST_SKIP() << "setxkbmap is needed (scripts/install-deps.sh)";
    Run({setxkbmap, "ch"});
    ASSERT_TRUE(StartProgram());
    OpenPlate("Demo.plt");
    // Definition > Advanced calculations..., the Calculations page, its list, its new row.
    ASSERT_NO_FATAL_FAILURE(TypedIntoTheMethodSheet({"ctrl+Tab", "ctrl+Tab", "Tab", "End", "dead_diaeresis", "space", "a", "b",
                                                     "c", "dead_diaeresis", "space", "Return", "Return"}));
    // Definition > Names..., the list of the controls, its new row. A name begins with a plain
    // letter: one is put before the composed character. Return gives the keyboard back to the
    // list; OK is clicked.
    ASSERT_NO_FATAL_FAILURE(TypedIntoSampleNames([&] { Keys({"Tab", "End", "dead_circumflex", "e", "Home", "x", "Return"}); }));
    Keys({"ctrl+s"});
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "FDEF blank;'gblank';fct2;'\"abc\"';")) << "the variable list lost the composed first character";
    EXPECT_TRUE(FileHolds(Data("Demo.plt"), "DESC G;x\xC3\xAA;")) << "the Sample Names list lost the composed first character";
}

// The printer the user chose in the print dialog, with its paper turned, stays chosen when the
// user works in another program and comes back: only a change of the print server's own settings
// moves it. A new default printer is taken up unless it is the one chosen; a chosen printer the
// server deletes gives way to the default. Each job's printer and paper are read from the
// server's output, the printout the user gets.
TEST_P(KeyboardComesBack, ThePrinterChosenStaysWhenTheProgramIsActivatedAgain)
{
    // Another program takes the activation from a window manager: on a bare server only the
    // keyboard moves, and whether the toolkit then reports the program inactive depends on the
    // load of the machine, so the journey is the window manager's.
    if (!UnderWindowManager()) GTEST_SKIP() << "the activation moves between programs under a window manager";
    if (InPath("xmessage").empty()) GTEST_SKIP() << "xmessage is needed (scripts/install-deps.sh)";
    // The print server, and another program's window that the user turns to: activated and left
    // again, each time with the keyboard.
    JourneyPrintServer printing;
    OtherProgram other;
    ASSERT_NO_FATAL_FAILURE(StartPrintingBesideAnotherProgram(printing.server, other, "Demo.plt"));
    using vyn::test::PrintServer;
    PrintServer& server = printing.server;
    const std::string a4 = PrintServer::kA4, letter = PrintServer::kLetter;

    // File > Print; the keys given in the dialog, then OK; the job on the server, and done there
    // when its paper is to be read.
    auto print = [&](const std::vector<std::string>& keys, bool done) {
        const std::size_t before = server.Jobs().size();
        ASSERT_NO_FATAL_FAILURE(PrintFromTheMenu(keys));
        ASSERT_TRUE(Within(30000, [&] { return server.Jobs().size() > before; })) << "no job reached the server";
        if (done) {
            ASSERT_TRUE(server.WaitForJobsDone());
        }
    };
    // What happens on the server while the user is away (none: the user only goes away and comes
    // back; the step is not away at all when it chooses in the dialog), the keys in the print
    // dialog, and where the job goes, turned or upright (not read when empty).
    struct Step {
        const char* what;
        bool away;
        std::function<void()> change;
        std::vector<std::string> keys;
        std::string printer, paper;
    };
    const std::vector<Step> steps{
        {"the other printer chosen, the paper turned", false, nullptr, {"Down", "alt+d"}, letter, "landscape"},
        {"back from another program", true, nullptr, {}, letter, "landscape"},
        {"the chosen printer made the default", true, [&] { server.Command("lpadmin -d " + letter); }, {}, letter, "landscape"},
        {"another default", true, [&] { server.Command("lpadmin -d " + a4); }, {}, a4, ""},
        {"the other printer chosen again", false, nullptr, {"Down"}, letter, ""},
        {"the chosen printer deleted", true, [&] { server.Command("lpadmin -x " + letter); }, {}, a4, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change) step.change();
        if (step.away) AwayAndBack(other);
        const int before = JobsOn(server, step.printer);
        print(step.keys, !step.paper.empty());
        EXPECT_EQ(JobsOn(server, step.printer), before + 1) << "the job went elsewhere";
        if (!step.paper.empty()) {
            EXPECT_EQ(PaperOfPrintout(server.OutputFile(step.printer)), step.paper);
        }
    }
}

// A window of the program goes while the user is in another program: the abort window of a print
// job, which closes by itself once the job reaches a print server that answers slowly; a dialog
// over the plate, closed by the key typed before the user turned away, which the program reads
// only afterwards, as on a busy machine. The program then shows itself inactive and leaves the
// keyboard with the other program, which it neither takes back nor counts as its own; back in the
// program, the keyboard is where it was. On a bare server the keyboard is moved as a click there
// moves it.
TEST_P(KeyboardComesBack, AWindowThatGoesWhileTheUserIsElsewhereLeavesTheProgramInactive)
{
    if (InPath("xmessage").empty()) GTEST_SKIP() << "xmessage is needed (scripts/install-deps.sh)";
    JourneyPrintServer printing;
    OtherProgram other;
    std::unique_ptr<vyn::test::ServerProxy> line;
    ASSERT_NO_FATAL_FAILURE(StartPrintingBesideAnotherProgram(printing.server, other, "Demo.plt", [&] {
        line = std::make_unique<vyn::test::ServerProxy>(printing.server.Socket());
        line->PointAt();
    }));
    const auto turnTo = [&](const std::string& window) {
        X({UnderWindowManager() ? "windowactivate" : "windowfocus", window});
    };
    // The user has turned once the keyboard is with the other program's window itself. Away from
    // the program's windows is not enough: while the window manager hands the keyboard over it
    // holds it for no one for a moment, and a window of the program that goes then may give it
    // back to the program (as it does after its own windows), before the hand-over is done.
    const auto withTheOther = [&] { return X({"getwindowfocus"}) == other.window; };

    // File > Print, OK: every byte reaches the server late, and once the dialog has gone the line
    // holds the job until the user has turned away, so that the abort window stands while the
    // user turns. The line is held well short of the program's bound on the hand-over, however
    // slowly the test's own tools run: a job held past it is given up and the program says so in
    // a window of its own, which the window manager gives the keyboard, the user in the other
    // program or not (on a busy machine the turn alone took that long). When the tools were too
    // slow for the abort window to stand until the user had turned, the user comes back and
    // prints again.
    // The program gives up on a hand-over the server has not answered within 4 s; with the line's
    // delay after the hold, the answer comes within it.
    constexpr long long holdMs = 1500;
    std::string abort;
    std::size_t jobsBefore = 0;
    bool stood = false;
    for (int attempt = 0; attempt < 3 && !stood; ++attempt) {
        if (attempt > 0) {
            turnTo(main_);
            ASSERT_TRUE(HasKeyboard(main_)) << "the program did not get the keyboard back";
            line->SetDelayMs(0);
        }
        Keys({"alt+f", "p"});
        const std::string dialog = WaitForWindow("^Print$", 20000);
        ASSERT_FALSE(dialog.empty()) << "File > Print showed no print dialog; shown:" << ShownTitles();
        ASSERT_TRUE(HasKeyboard(dialog));
        jobsBefore = printing.server.Jobs().size();
        line->SetDelayMs(500);
        // The dialog asks the server once more as it closes, showing the wait in a window of that
        // title too; the abort window follows the dialog.
        Keys({"Return"});
        ASSERT_TRUE(Gone(dialog)) << "the print dialog stayed; shown:" << ShownTitles();
        line->SetHeld(true);
        std::atomic<bool> turned{false};
        std::thread letGo([&] {
            for (const auto until = Clock::now() + std::chrono::milliseconds(holdMs); !turned && Clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            line->SetHeld(false);
        });
        abort = WaitForWindow("^Printing$", 10000);
        // The user turns to the other program while it stands; it goes with the job handed over.
        bool turnedAway = false;
        if (!abort.empty()) {
            turnTo(other.window);
            turnedAway = Within(10000, withTheOther);
            stood = Shown().count(abort) > 0;
        }
        turned = true;
        letGo.join();
        ASSERT_FALSE(abort.empty()) << "no abort window while the job went to the server; shown:" << ShownTitles();
        ASSERT_TRUE(turnedAway) << "the other program did not get the keyboard";
        ASSERT_TRUE(Gone(abort)) << "the abort window stayed";
        ASSERT_TRUE(Within(30000, [&] { return printing.server.Jobs().size() > jobsBefore; })) << "no job reached the server";
    }
    ASSERT_TRUE(stood) << "the job was handed over before the user had turned away, each time it was printed";
    line->SetDelayMs(0);
    // A moment for anything the program does as the window goes, watched throughout; then back
    // in the program: the keyboard is with the plate window again, and the program shows itself
    // active.
    const auto awayThenBack = [&] {
        bool inactive = true, away = true;
        const auto watchedUntil = Clock::now() + std::chrono::milliseconds(static_cast<long long>(2000 * Patience()));
        while (Clock::now() < watchedUntil && inactive && away) {
            away = X({"getwindowfocus"}) == other.window;
            inactive = ActiveCaptionBlue() < 500;
        }
        EXPECT_TRUE(away) << "the keyboard left the other program; it is with window " << X({"getwindowfocus"}) << " \""
                          << X({"getwindowfocus", "getwindowname"}) << "\"";
        EXPECT_TRUE(inactive) << "the program shows itself active while the user is in the other program";
        turnTo(main_);
        ASSERT_TRUE(HasKeyboard(main_)) << "the program did not get the keyboard back";
        EXPECT_TRUE(Within(10000, [&] { return ActiveCaptionBlue() > 2000; })) << "the program does not show itself active";
        ExpectAltFOpensTheFileMenu("back from the other program");
    };
    {
        SCOPED_TRACE("the abort window of a print job");
        awayThenBack();
    }
    if (HasFatalFailure()) return;

    // Definition > Info over the plate; Escape typed while the program stands still, the user
    // turned to the other program; the program goes on.
    SCOPED_TRACE("a dialog over the plate, closed by a key read once the user had turned away");
    Keys({"alt+d", "i"});
    const std::string info = WaitForWindow("^Method Name and Description$", 20000);
    ASSERT_FALSE(info.empty()) << "Definition > Info showed no dialog; shown:" << ShownTitles();
    ASSERT_TRUE(HasKeyboard(info));
    ASSERT_TRUE(vyn::test::HoldStill(Program()));
    Keys({"Escape"});
    turnTo(other.window);
    const bool turned = Within(10000, withTheOther);
    ASSERT_EQ(::kill(Program(), SIGCONT), 0);
    ASSERT_TRUE(turned) << "the other program did not get the keyboard";
    ASSERT_TRUE(Gone(info)) << "Escape left the dialog; shown:" << ShownTitles();
    awayThenBack();
}

// Two workstations on one data folder (two programs, each with settings of its own): each opens
// "Save as method" and then "Save in report list" while the other's stands open, and both store
// at the same moment, the report library made by neither yet. Every library is readable
// afterwards and holds the entries of both.
TEST_P(KeyboardComesBack, TwoWorkstationsOnOneDataFolderKeepEveryLibraryEntry)
{
    ASSERT_TRUE(StartProgram());
    fs::copy_file(Data("Demo.plt"), Data("Other.plt"));
    const std::string mainB = StartOtherWorkstation();
    ASSERT_FALSE(mainB.empty()) << "the second workstation's program did not start";
    OpenPlate("Demo.plt");
    OnOther([&] { OpenPlate("Other.plt"); });

    // File > Save as method ..., a name typed; the dialog stays open.
    auto methodDialog = [&](const std::string& main, const std::string& name) {
        std::string d;
        EXPECT_TRUE(HasKeyboard(main));
        Keys({"alt+f", "m", "Return"});
        d = WaitForWindow("^Add to Methods$", 20000);
        EXPECT_FALSE(d.empty()) << "shown:" << ShownTitles();
        EXPECT_TRUE(HasKeyboard(d));
        Keys({"alt+n"});
        X({"type", "--delay", "20", name});
        return d;
    };
    const std::string addA = methodDialog(main_, "From A");
    std::string addB;
    OnOther([&] { addB = methodDialog(mainB, "From B"); });
    // Add, on both at once.
    Keys({"Return"});
    OnOther([&] { Keys({"Return"}); });
    EXPECT_TRUE(Gone(addA)) << "shown:" << ShownTitles();
    OnOther([&] { EXPECT_TRUE(Gone(addB)) << "shown:" << ShownTitles(); });
    EXPECT_TRUE(FileHolds(Data("VYN.MTW"), "MNAM 'From A'"));
    EXPECT_TRUE(FileHolds(Data("VYN.MTW"), "MNAM 'From B'"));

    // Definition > Reports ..., New, OK: a designer; File > Save in report list ..., a name.
    auto reportDialog = [&](const std::string& main, const std::string& name) {
        EXPECT_TRUE(HasKeyboard(main));
        Keys({"alt+d", "r", "r", "Return"});
        const std::string list = WaitForWindow("^Report List Manipulation$", 20000);
        EXPECT_FALSE(list.empty()) << "shown:" << ShownTitles();
        EXPECT_TRUE(HasKeyboard(list));
        Keys({"alt+n"});
        const std::string sections = WaitForWindow("^Report Sections$", 20000);
        EXPECT_TRUE(HasKeyboard(sections));
        Keys({"Return"});
        EXPECT_TRUE(Gone(sections));
        EXPECT_TRUE(HasKeyboard(main));
        Keys({"alt+f", "Down", "Down", "Down", "Down", "Down", "Return"});
        const std::string d = WaitForWindow("^Save to Report List$", 20000);
        EXPECT_FALSE(d.empty()) << "shown:" << ShownTitles();
        EXPECT_TRUE(HasKeyboard(d));
        X({"type", "--delay", "20", name});
        return d;
    };
    // Neither has made the report library yet; each dialog opens while the other's stands.
    ASSERT_FALSE(fs::exists(Data("VYN.MRW")));
    const std::string saveA = reportDialog(main_, "Report A");
    std::string saveB;
    OnOther([&] { saveB = reportDialog(mainB, "Report B"); });
    Keys({"Return"});
    OnOther([&] { Keys({"Return"}); });
    EXPECT_TRUE(Gone(saveA)) << "shown:" << ShownTitles();
    OnOther([&] { EXPECT_TRUE(Gone(saveB)) << "a save was refused; shown:" << ShownTitles(); });
    std::vector<std::string> reports;
    EXPECT_TRUE(Within(10000, [&] {
        vyn::CRepList list(Data("VYN.MRW"));
        list.Open(true);
        reports.clear();
        for (int i = 0; i < list.Count(); ++i) reports.push_back(list.GetDescr(i).name);
        std::sort(reports.begin(), reports.end());
        return list.status == vyn::lsOpen && !list.damaged && reports.size() == 2;
    }));
    EXPECT_EQ(reports, (std::vector<std::string>{"Report A", "Report B"}));
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, KeyboardComesBack, ::testing::Values("bare", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace keyboard_comes_back
