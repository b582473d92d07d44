// Settings the program cannot keep: with "VYN.INI" a folder, or a file the user made read-only,
// the options dialog, page setup and the end of the program tell the user, naming the file, and
// a read-only file is left exactly as it was. A folder, which the program cannot even read, is
// said as soon as the window shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "ShellTestFixture.h"
#include "ShownDemo.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/QAppDlg.h"
#include "evaluator/NumFormat.h"
#include "plate/Profile.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Registry.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/FieldInput.h"
#include "platform/gui/testing/UserInput.h"
#include "printing/AStpPgDlg.h"
#include "printing/PageSettings.h"

using namespace vyn;

namespace {

const char kOldIni[] = "[application]\ncomma=0\n\n[Pages]\nPlate=20 50 20 70\n";

std::string IniPath() { return ProfileFile::ResolvePath(kProfileName); }

void IniIsAFolder() { std::filesystem::create_directories(IniPath()); }

void IniIsReadOnly()
{
    std::ofstream(IniPath()) << kOldIni;
    ::chmod(IniPath().c_str(), 0444);
}

struct Case {
    const char* name;
    void (*prepare)();
    int message;
    // Why the program cannot read the file, said when its window shows (a string id); 0: nothing.
    int unreadable;
};

}  // namespace

TEST(SettingsNotKept, OptionsPageSetupAndExitSayTheSettingsFileTookNothing)
{
    const Case cases[] = {
        {"settings file is a folder", IniIsAFolder, kMsgSettingsNotWritten, 21140},
        {"settings file is read-only", IniIsReadOnly, kMsgSettingsReadOnly, 0},
    };
    const char oldDecimal = gDecimalChar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestHook hook;
        {
            const std::size_t told = c.unreadable ? 1 : 0;
            if (told) hook.AnswerMessageBox(IDOK);
            ShellFixture s(c.prepare);
            RwMainWindow& main = *s.app->GetMainFrame();
            s.app->ShowMainWindow();
            for (int i = 0; i < 3; ++i) hook.AnswerMessageBox(IDOK);
            ASSERT_EQ(hook.MessageTexts().size(), told) << "the window shows";
            if (told) {
                EXPECT_EQ(hook.MessageTexts()[0],
                          FormatResString(21089, IniPath().c_str()) + std::string(" ") + GetResStringStd(c.unreadable));
            }
            // A file that cannot be written says why; one the user made read-only says so itself.
            const std::string expected = std::string(FormatResString(c.message, IniPath().c_str())) +
                                         (c.unreadable ? " " + GetResStringStd(c.unreadable) : std::string());

            // Options: the decimal comma, chosen on the "Decimals" page with the mouse.
            hook.AnswerDialog(QAppDlg::kResId, IDOK, [](TDialog& d) {
                ClickAt(ScreenPoint(*d.GetDlgItem(101)));
                ClickAt(ScreenPoint(*d.GetDlgItem(203)));
            });
            ASSERT_TRUE(ChooseMenuItem(main, CM_APPLICATION));
            TTestHook::ProcessEvents();
            ASSERT_EQ(hook.MessageTexts().size(), told + 1) << "the options dialog's OK";
            EXPECT_EQ(hook.MessageTexts()[told], expected);
            EXPECT_EQ(gDecimalChar, ',') << "the change holds for this run";

            // Page setup: a new left margin typed for the plate.
            hook.AnswerDialog(AStpPgDlg::kResId, IDOK, [](TDialog& d) {
                ClickAt(ScreenPoint(*d.GetDlgItem(AStpPgDlg::IDC_KIND + static_cast<int>(pkPlate))));
                TypeIntoField(*d.GetDlgItem(AStpPgDlg::IDC_LEFT), "150");
            });
            ASSERT_TRUE(ChooseMenuItem(main, CM_PAGESETUP));
            TTestHook::ProcessEvents();
            ASSERT_EQ(hook.MessageTexts().size(), told + 2) << "page setup's OK";
            EXPECT_EQ(hook.MessageTexts()[told + 1], expected);
            EXPECT_EQ(gPageMargins[pkPlate].left, 150);

            // The title bar's close button, and the program ends.
            RequestClose(main);
            TTestHook::ProcessEvents();
            EXPECT_TRUE(TakeQuitRequest());
            s.app.reset();
            ASSERT_EQ(hook.MessageTexts().size(), told + 3) << "the end of the program";
            EXPECT_EQ(hook.MessageTexts()[told + 2], expected);
            EXPECT_EQ(hook.UnansweredBoxes(), 0);

            if (c.message == kMsgSettingsReadOnly) {
                EXPECT_EQ(FileText(IniPath()), kOldIni) << "the read-only file is as the user left it";
                struct stat st;
                ASSERT_EQ(::stat(IniPath().c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0444u);
            } else {
                EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
            }
        }
        gDecimalChar = oldDecimal;
        ResetPrintSettings();
        QAppDlg::ResetLastPage();
    }
}

// A file the program keeps its settings in that stands there but cannot be read at all: the
// program starts on its own values and says why once its window shows, naming the file.
TEST(SettingsNotKept, AFileOfSettingsThatCannotBeReadIsSaidWhenTheWindowShows)
{
    struct Row {
        const char* name;
        std::string (*path)();
        bool pipe;
        int reason;
        int atExit;  // what the end of the program says of the file; 0: nothing
    };
    const Row rows[] = {
        {"settings file a folder", IniPath, false, 21140, kMsgSettingsNotWritten},
        {"settings file a pipe", IniPath, true, 21142, kMsgSettingsNotWritten},
        {"registry store a folder", [] { return RegistryFilePath(HKEY_LOCAL_MACHINE); }, false, 21140, 0},
        {"registry store a pipe", [] { return RegistryFilePath(HKEY_LOCAL_MACHINE); }, true, 21142, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTestHook hook;
        static const Row* current;
        current = &row;
        hook.AnswerMessageBox(IDOK);
        if (row.atExit) hook.AnswerMessageBox(IDOK);
        {
            ShellFixture s([] {
                std::filesystem::remove_all(current->path());
                std::filesystem::create_directories(std::filesystem::path(current->path()).parent_path());
                if (current->pipe) ASSERT_EQ(::mkfifo(current->path().c_str(), 0644), 0);
                else std::filesystem::create_directories(current->path());
            });
            s.app->ShowMainWindow();
            ASSERT_EQ(hook.MessageTexts().size(), 1u);
            EXPECT_EQ(hook.MessageTexts()[0], FormatResString(21089, row.path().c_str()) + std::string(" ") +
                                                  GetResStringStd(row.reason));
            s.app.reset();
            ASSERT_EQ(hook.MessageTexts().size(), row.atExit ? 2u : 1u);
            if (row.atExit) {
                EXPECT_EQ(hook.MessageTexts()[1],
                          std::string(FormatResString(row.atExit, row.path().c_str())) + " " + GetResStringStd(row.reason));
            }
            std::filesystem::remove_all(row.path());
        }
    }
}
