// A plate saved (File > Save) while its folder stops answering just as the new file is put in
// place: the user is told that whether it was written is not known yet. Once the folder answers,
// the file was written after all, and the user is told so; the plate counts as saved when the
// file holds it as it stands, and still as changed when it was changed meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "PlateInput.h"
#include "ShellTestFixture.h"
#include "StallingFolder.h"
#include "app/AppGlobals.h"
#include "document/QDoc.h"
#include "platform/core/AtomicFile.h"
#include "platform/gui/TestHook.h"
#include "platform/gui/testing/UserInput.h"
#include "views/QPView.h"

namespace plate_saved_late_test {

using namespace vyn;

TEST(PlateSavedLate, AWriteThatLandsAfterAllCountsAsTheSaveOnlyWhileThePlateIsAsItWasSaved)
{
    struct Row {
        const char* what;
        const char* typedMeanwhile;  // into the plate while the folder stalls (nullptr: nothing)
        bool changedAfter;
        const char* said;
    };
    const Row rows[] = {
        {"the plate left as it was saved", nullptr, false, "counts as saved"},
        {"the plate changed while the folder stalled", "0.4", true, "still counts as changed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TTestHook hook;
        ShellFixture s;
        s.Main().MoveWindow(0, 0, 1100, 800);
        s.app->ShowMainWindow();
        TTestHook::ProcessEvents();
        char made[] = "/tmp/vyn-saved-late-XXXXXX";
        ASSERT_NE(::mkdtemp(made), nullptr);
        const std::string folder = made;
        std::string demo;
        ASSERT_TRUE(ReadWholeFile(s.env.data + "/Demo.plt", demo));
        {
            std::optional<test::StallingFolder> fs(std::in_place, folder);
            if (!fs->Works()) {
                fs.reset();
                std::filesystem::remove_all(folder);
                GTEST_SKIP() << "no file system of the test's own here";
            }
            fs->Put("Demo.plt", demo);
            const std::string path = folder + "/Demo.plt";
            ASSERT_TRUE(s.OpenByMenu(path));
            auto* view = dynamic_cast<QPView*>(gActiveView);
            ASSERT_NE(view, nullptr);
            TypeIntoWell(*view, 4, 4, "0.3");
            ASSERT_TRUE(gCurrentDoc && gCurrentDoc->IsDirty());

            // Short of the wait window: the save is given up on at once, its rename under way.
            SetRequestWaitMs(600);
            fs->StallAt(test::StallingFolder::Step::Rename);
            hook.AnswerMessageBox(IDOK);
            ASSERT_TRUE(s.Choose(CM_FILESAVE));
            SetRequestWaitMs(-1);
            ASSERT_FALSE(hook.Messages().empty());
            EXPECT_NE(hook.Messages().back().text.find("not known"), std::string::npos) << hook.Messages().back().text;
            EXPECT_TRUE(gCurrentDoc->IsDirty()) << "a save not known to be made cleared the changed mark";
            if (row.typedMeanwhile) TypeIntoWell(*view, 5, 5, row.typedMeanwhile);

            const std::size_t before = hook.Messages().size();
            hook.AnswerMessageBox(IDOK);
            fs->Answer();
            ASSERT_TRUE(WaitUntil([&] { return hook.Messages().size() > before; }, 10000))
                << "what became of the save was never told";
            const std::string told = hook.Messages().back().text;
            EXPECT_NE(told.find("written after all"), std::string::npos) << told;
            EXPECT_NE(told.find(row.said), std::string::npos) << told;
            EXPECT_EQ(gCurrentDoc->IsDirty(), row.changedAfter) << told;
            std::string now;
            ASSERT_TRUE(ReadWholeFile(path, now));
            EXPECT_NE(now, demo) << "told written after all, and the old file stands";
            ASSERT_TRUE(WaitUntil([] { return EveryFolderAnswers(); }, 10000));
            // The program ends (its end asks nothing) before the folder goes.
            s.app.reset();
        }
        std::filesystem::remove_all(folder);
    }
}

}  // namespace plate_saved_late_test
