// Every file the shipped INF puts in place, against what the target already holds (none, an
// older copy, a newer copy, a copy the user changed), through an install, a reinstall, an
// upgrade from a newer medium and the uninstall after each: the program's files follow the
// medium, the method library and the demo plate are the user's once they are there, byte for
// byte, and the uninstall's question about a changed file keeps it when Return is pressed.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>

#include "SetupTree.h"
#include "setup/core/InstallSteps.h"
#include "setup/core/SetupJob.h"
#include "setup/core/UninstallList.h"

using namespace vyn;
using namespace vyn::test;

namespace {

constexpr long long kMediumTime = 1577836800;  // 2020: the medium of the first install
constexpr long long kOlderTime = 946684800;    // 2000
constexpr long long kNewerTime = 1893456000;   // 2030

// The installed files, below the destination, with their place on the medium.
struct Installed {
    const char* target;
    const char* source;
    bool usersOnceThere;  // the method library and the demo plate
};
const Installed kFiles[] = {
    {"vyn", "bin/vyn", false},
    {"vyn.version", "bin/vyn.version", false},
    {"vynsetup", "setup", false},
    {"vyn.inf", "vyn.inf", false},
    {"VYN.MTW", "demo/VYN.MTW", true},
    {"data/Demo.plt", "demo/Demo.plt", true},
};

// The medium as its build target lays it out, with the shipped INF, all of it made in 2020.
void ShippedMedium(SetupTree& tree)
{
    const std::string& m = tree.setupFolder;
    WriteFile(m + "vyn.inf", ReadFile(std::string(VYN_SOURCE_DIR) + "/resources/setup/vyn.inf"));
    WriteFile(m + "demo/VYN.MTW", "MNAM 'Demo method';'';\r\nQEND\r\n");
    WriteFile(m + "demo/Demo.plt", "MNAM 'Demo';'';\r\nQEND\r\n");
    for (const Installed& f : kFiles) SetMTime(m + f.source, kMediumTime);
}

// A later build of the medium: the same files, each written again.
void NewerMedium(SetupTree& tree)
{
    const long long now = static_cast<long long>(std::time(nullptr));
    for (const Installed& f : kFiles) {
        WriteFile(tree.setupFolder + f.source, ReadFile(tree.setupFolder + f.source) + "later build\n");
        SetMTime(tree.setupFolder + f.source, now + 1000);
    }
}

int Install(SetupTree& tree, ScriptedUi& ui)
{
    SetupContext ctx;
    tree.PrepareInstall(ctx, ui);
    ctx.log.Open();
    int rc = RunInstall(ctx);
    ctx.log.Close();
    return rc;
}

enum class Held { None, Older, Newer, UserChanged };
enum class Op { Install, Reinstall, Upgrade };

// Puts the state into the target of every installed file; returns the bytes put there.
std::map<std::string, std::string> Hold(SetupTree& tree, Held held)
{
    std::map<std::string, std::string> put;
    for (const Installed& f : kFiles) {
        const std::string path = tree.destination + f.target;
        std::string bytes;
        switch (held) {
        case Held::None: std::remove(path.c_str()); continue;
        case Held::Older:
            bytes = std::string("an older copy of ") + f.target + "\r\n";
            WriteFile(path, bytes);
            SetMTime(path, kOlderTime);
            break;
        case Held::Newer:
            bytes = std::string("a newer copy of ") + f.target + "\r\n";
            WriteFile(path, bytes);
            SetMTime(path, kNewerTime);
            break;
        case Held::UserChanged:
            // As the program writes the library: the whole file again, with one more method.
            bytes = ReadFile(path) + "MNAM 'Lab Method A';'';\r\nQEND\r\n";
            WriteFile(path, bytes);
            break;
        }
        put[f.target] = bytes;
    }
    return put;
}

}  // namespace

TEST(KeepUserFiles, EachInstalledFileAgainstWhatTheTargetHoldsThroughInstallUpgradeAndUninstall)
{
    struct Row {
        const char* name;
        Op op;
        Held held;
        // What a program file holds afterwards: "medium" (this medium's), "held" (what was there).
        const char* programFile;
        // And after the uninstall, Return pressed at every question: "gone" or "held".
        const char* programFileAfterUninstall;
    };
    const Row rows[] = {
        {"install into none", Op::Install, Held::None, "medium", "gone"},
        {"install over older", Op::Install, Held::Older, "medium", "gone"},
        {"install beside newer", Op::Install, Held::Newer, "held", "held"},
        {"reinstall into none", Op::Reinstall, Held::None, "medium", "gone"},
        {"reinstall over older", Op::Reinstall, Held::Older, "medium", "gone"},
        {"reinstall beside newer", Op::Reinstall, Held::Newer, "held", "held"},
        {"reinstall beside user-changed", Op::Reinstall, Held::UserChanged, "held", "held"},
        {"upgrade into none", Op::Upgrade, Held::None, "medium", "gone"},
        {"upgrade over older", Op::Upgrade, Held::Older, "medium", "gone"},
        {"upgrade beside newer", Op::Upgrade, Held::Newer, "held", "held"},
        {"upgrade over user-changed", Op::Upgrade, Held::UserChanged, "medium", "gone"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetupTree tree;
        ShippedMedium(tree);
        if (r.op != Op::Install) {
            ScriptedUi first;
            ASSERT_EQ(Install(tree, first), 0);
        }
        const std::map<std::string, std::string> held = Hold(tree, r.held);
        if (r.op == Op::Upgrade) NewerMedium(tree);

        ScriptedUi ui;
        ASSERT_EQ(Install(tree, ui), 0) << (ui.shown.empty() ? "" : ui.shown[0].text);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
        UninstallList records;
        ASSERT_EQ(records.Load(tree.destination + "zzzzzzzz.zzz"), 0);
        for (const Installed& f : kFiles) {
            SCOPED_TRACE(f.target);
            const std::string path = tree.destination + f.target;
            const std::string medium = ReadFile(tree.setupFolder + f.source);
            const bool keepsHeld = r.held != Held::None && (f.usersOnceThere || std::string(r.programFile) == "held");
            EXPECT_EQ(ReadFile(path), keepsHeld ? held.at(f.target) : medium);
            if (f.usersOnceThere && r.held != Held::None) {
                EXPECT_EQ(records.FindRecordByPath(path), nullptr) << "the user's file is recorded for removal";
            }
        }

        ScriptedUi removal;
        removal.answers = {kAnswerYes};
        for (int i = 0; i < 10; ++i) removal.answers.push_back(ScriptedUi::kPressReturn);
        SetupContext ctx;
        tree.Start(ctx, tree.destination + "vynsetup", {"-U"}, removal);
        EXPECT_EQ(RunSetupJob(ctx, [](SetupContext&) { return 0; }), 1);
        for (const ScriptedUi::Shown& s : removal.shown)
            if (s.text.rfind("File has changed", 0) == 0) {
                EXPECT_EQ(s.flags & kDefaultMask, kDefaultSecond) << "No is the default: " << s.text;
            }
        for (const Installed& f : kFiles) {
            SCOPED_TRACE(f.target);
            const std::string path = tree.destination + f.target;
            const bool kept = r.held != Held::None && (f.usersOnceThere || std::string(r.programFileAfterUninstall) == "held");
            if (kept) {
                EXPECT_EQ(ReadFile(path), held.at(f.target));
            } else {
                EXPECT_FALSE(Exists(path));
            }
        }
    }
}
