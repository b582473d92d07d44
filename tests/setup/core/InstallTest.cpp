// An installation into a temporary tree from the test INF, its uninstall with "-U", and the
// failures that must leave the disk as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "SetupTree.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "setup/core/FileCopy.h"
#include "setup/core/InstallSteps.h"
#include "setup/core/SetupJob.h"
#include "setup/core/SetupRegistry.h"
#include "setup/core/SetupResIds.h"
#include "setup/core/Uninstall.h"

using namespace vyn;
using namespace vyn::test;

namespace {

// The setup key under HKEY_LOCAL_MACHINE that holds IniDataDir, SysFilesDir and FileList; the
// uninstall finds its record file through FileList.
const char* kSetupKey = "Software\\Talvorne\\Vyn\\Setup";

std::vector<unsigned char> RegBytes(RegRoot root, const std::string& key, const std::string& name)
{
    // The value's type is read but discarded; only the bytes are compared.
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    RegQueryValue(root, key, name, &type, data);
    return data;
}

// Installs from the tree; the records stay in the returned context.
int Install(SetupTree& tree, SetupContext& ctx, ScriptedUi& ui)
{
    // Starts the context as the medium's setup, opens the test INF and sets the destination; this
    // has to come before the log is opened.
    tree.PrepareInstall(ctx, ui);
    ctx.log.Open();
    int rc = RunInstall(ctx);
    // Closed before returning, so the tests read a finished log at tmp/vst1.tmp.
    ctx.log.Close();
    return rc;
}

int UninstallFrom(SetupTree& tree, ScriptedUi& ui)
{
    // A fresh context each time, so nothing from the install's context carries into the uninstall.
    SetupContext ctx;
    tree.Start(ctx, tree.destination + "vynsetup", {"-U"}, ui);
    // The job passed in does nothing and returns 0. The tests get 1 from a completed uninstall,
    // and 0 when it is declined, cancelled or finds no records.
    return RunSetupJob(ctx, [](SetupContext&) { return 0; });
}

}  // namespace

TEST(Install, CopiesFilesWritesRegistryShortcutsLogAndRecords)
{
    SetupTree tree;
    SetupContext ctx;
    ScriptedUi ui;
    // If the install fails, the text of the first message shown is printed with the failure.
    ASSERT_EQ(Install(tree, ctx, ui), 0) << (ui.shown.empty() ? "" : ui.shown[0].text);
    EXPECT_TRUE(ui.shown.empty());
    const std::string& d = tree.destination;

    EXPECT_EQ(ReadFile(d + "vyn"), "#!/bin/sh\n# the program\n");
    EXPECT_EQ(ReadFile(d + "vynsetup"), "#!/bin/sh\n# the uninstaller copy\n");
    EXPECT_EQ(ReadFile(d + "demo/Demo.plt"), "PLAT;demo;\n");
    // The medium's bin/vyn was made 0755, and the copy must keep the execute bit.
    EXPECT_EQ(access((d + "vyn").c_str(), X_OK), 0) << "the program stays executable";

    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kSetupKey, "IniDataDir"), d + "demo");
    // The destination with its trailing slash cut off: ".../opt/Talvorne/Vyn/" becomes
    // ".../opt/Talvorne/Vyn".
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kSetupKey, "SysFilesDir"), d.substr(0, d.size() - 1));
    // Only a file name is stored, so the uninstall looks for it in the destination folder.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kSetupKey, "FileList"), "zzzzzzzz.zzz");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "Software\\Talvorne\\Vyn", "ProductName"), "Vyn Test Product");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "Software\\Talvorne\\Vyn", "Version"), "1.2.3.4");
    // Most significant word (1.2) first, each little-endian.
    EXPECT_EQ(RegBytes(HKEY_LOCAL_MACHINE, "Software\\Talvorne\\Vyn", "VersionBin"),
              (std::vector<unsigned char>{2, 0, 1, 0, 4, 0, 3, 0}));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vyn Immunochemical Processing",
                            "UninstallString"),
              "\"" + d + "vynsetup\" -U");
    EXPECT_EQ(ReadRegString(HKEY_CLASSES_ROOT, ".plt", ""), "VynPlate");
    EXPECT_EQ(ReadRegString(HKEY_CLASSES_ROOT, "VynPlate\\shell\\open\\command", ""), "\"" + d + "vyn\" \"%1\"");

    // The menu folder is named after the product, and the desktop link to the demo folder sits on
    // the desktop itself.
    std::string link = ReadFile(tree.menuFolder + "Vyn Test/Vyn.desktop");
    EXPECT_NE(link.find("Exec=\"" + d + "vyn\"\n"), std::string::npos) << link;
    EXPECT_NE(link.find("Path=" + d + "demo\n"), std::string::npos) << link;
    std::string folderLink = ReadFile(tree.desktop + "Vyn Demo Data.desktop");
    EXPECT_NE(folderLink.find("Type=Link\nURL=file://" + d + "demo\n"), std::string::npos) << folderLink;
    // A shortcut whose target is missing is only logged ("File target for nothing failed") and
    // does not fail the install.
    EXPECT_FALSE(Exists(tree.menuFolder + "Vyn Test/Broken Link.desktop"));

    // The log goes to TMPDIR, which the tree redirected to root/tmp.
    std::string log = ReadFile(tree.root + "tmp/vst1.tmp");
    for (const char* part : {"Vyn setup logging information.\r\n", "File copy starts:\r\n", "demo/Demo.plt\r\n   OK\r\n",
                             "File copy ends:\r\n", "Create Shortcut: ", "   File target for nothing failed.\r\n",
                             " Add regs by SetupInstallFromInfSection(...) OK\r\n"})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;

    // The records as saved: folders the copy made, then the files in copy order, then the
    // menu folder and shortcuts, then the keys.
    UninstallList saved;
    ASSERT_EQ(saved.Load(d + "zzzzzzzz.zzz"), 0);
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (const UninstallRecord& r : saved.Records()) got.emplace_back(r.kind, r.path);
    // The comparison is on the whole vector, so order matters. Software/Talvorne is recorded as
    // created because the tree only made "opt". Its key is flagged to be removed only when empty,
    // since other products may share it.
    std::vector<std::pair<std::uint32_t, std::string>> want = {
        {kRecCreatedFolder, tree.programFiles + "/Talvorne"},
        {kRecCreatedFolder, d.substr(0, d.size() - 1)},
        {kRecCreatedFolder, d + "demo"},
        {kRecCopiedFile, d + "vyn"},
        {kRecCopiedFile, d + "vyn.version"},
        {kRecCopiedFile, d + "vynsetup"},
        {kRecCopiedFile, d + "zzzzzzzz.zzz"},
        {kRecCopiedFile, d + "demo/Demo.plt"},
        {kRecCreatedFolder, tree.menuFolder + "Vyn Test"},
        {kRecShortcut, tree.menuFolder + "Vyn Test/Vyn.desktop"},
        {kRecShortcut, tree.desktop + "Vyn Demo Data.desktop"},
        {kRecRegistryKey | kRecKeyOnlyWhenEmpty, "Software\\Talvorne"},
        {kRecRegistryKey, "Software\\Talvorne\\Vyn"},
        {kRecRegistryKey, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vyn"},
        {kRecRegistryKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vyn Immunochemical Processing"},
        {kRecRegistryKey, ".plt"},
        {kRecRegistryKey, "VynPlate"},
    };
    EXPECT_EQ(got, want);
}

TEST(Install, UninstallRemovesExactlyWhatWasInstalledAndLeavesForeignFiles)
{
    SetupTree tree;
    {
        SetupContext ctx;
        ScriptedUi ui;
        ASSERT_EQ(Install(tree, ctx, ui), 0);
    }
    const std::string& d = tree.destination;
    // A user's file inside an installed folder, and a sibling key under the shared Talvorne key;
    // the uninstall must keep both.
    WriteFile(d + "demo/My plate.plt", "mine");
    RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Talvorne\\Other");

    ScriptedUi ui;
    // One Yes answers the confirmation; no other question is expected, because no installed file
    // was changed.
    ui.answers = {kAnswerYes};
    EXPECT_EQ(UninstallFrom(tree, ui), 1);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, "Do you really want to remove:\r\nVyn Test Product\r\nfrom your system ?");
    EXPECT_EQ(ui.shown[1].text, "Application was uninstalled.");

    for (const char* gone : {"vyn", "vyn.version", "vynsetup", "zzzzzzzz.zzz", "demo/Demo.plt"}) EXPECT_FALSE(Exists(d + gone)) << gone;
    // The demo folder has to stay too, or this file could not be read back.
    EXPECT_EQ(ReadFile(d + "demo/My plate.plt"), "mine");
    EXPECT_FALSE(Exists(tree.menuFolder + "Vyn Test")) << "removed after the shortcut in it";
    EXPECT_FALSE(Exists(tree.desktop + "Vyn Demo Data.desktop"));
    EXPECT_TRUE(Exists(tree.desktop)) << "not ours";
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Talvorne\\Vyn"));
    // Kept because the Other key is still below it.
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Talvorne")) << "only when empty, and it is not";
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, ".plt"));
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, "VynPlate"));
}

TEST(Install, UninstallAsksAboutChangedFilesAndCancelStopsTheWalk)
{
    SetupTree tree;
    {
        SetupContext ctx;
        ScriptedUi ui;
        ASSERT_EQ(Install(tree, ctx, ui), 0);
    }
    const std::string& d = tree.destination;
    // Both files now differ from what was installed, so each gets a question.
    WriteFile(d + "demo/Demo.plt", "changed by the user, and longer");
    WriteFile(d + "vyn.version", "9.9.9.9 and more\n");

    ScriptedUi ui;
    // Yes confirms, No keeps Demo.plt, and Cancel at vyn.version ends the walk. The order of the
    // questions shows that records are walked from last to first: keys, shortcuts, then Demo.plt,
    // zzzzzzzz.zzz, vynsetup, vyn.version, and finally vyn, which is never reached.
    ui.answers = {kAnswerYes, kAnswerNo, kAnswerCancel};
    EXPECT_EQ(UninstallFrom(tree, ui), 0);
    ASSERT_EQ(ui.shown.size(), 3u) << "no message after a cancel";
    EXPECT_NE(ui.shown[1].text.find(d + "demo/Demo.plt"), std::string::npos);
    // The second button, No, is the default.
    EXPECT_EQ(ui.shown[1].flags, kBoxYesNoCancel | kIconQuestion | kDefaultSecond) << "Return keeps the file";
    EXPECT_NE(ui.shown[2].text.find(d + "vyn.version"), std::string::npos);
    EXPECT_TRUE(Exists(d + "demo/Demo.plt")) << "No skips it";
    EXPECT_FALSE(Exists(d + "zzzzzzzz.zzz")) << "walked before the cancel";
    EXPECT_FALSE(Exists(d + "vynsetup"));
    EXPECT_TRUE(Exists(d + "vyn.version")) << "cancelled here";
    EXPECT_TRUE(Exists(d + "vyn")) << "not reached";
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, ".plt"));
}

TEST(Install, UninstallFindsItsRecordsOrSaysWhereItLooked)
{
    SetupTree tree;
    // No install has run in this tree; declining the confirmation still ends with result 0 and
    // nothing more shown.
    ScriptedUi declined;
    declined.answers = {kAnswerNo};
    EXPECT_EQ(UninstallFrom(tree, declined), 0);
    EXPECT_EQ(declined.shown.size(), 1u) << "declining shows nothing more";

    ScriptedUi ui;
    ui.answers = {kAnswerYes};
    // Without an install, the uninstall looks for zzzzzzzz.zzz in the destination, fails to read
    // it and names that path.
    EXPECT_EQ(UninstallFrom(tree, ui), 0);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "Cannot find information in the file:\r\n" + tree.destination +
                                    "zzzzzzzz.zzz\r\nUninstall will not complete.");

    // A FileList with a full path is used as it is.
    UninstallList list;
    // A record list saved outside the destination, holding one shortcut.
    list.RecordShortcut(tree.desktop + "x.desktop", 0);
    ASSERT_EQ(list.Save(tree.root + "records.bin"), 0);
    WriteFile(tree.desktop + "x.desktop", "");
    RegCreateKey(HKEY_LOCAL_MACHINE, kSetupKey);
    WriteRegString(HKEY_LOCAL_MACHINE, kSetupKey, "FileList", tree.root + "records.bin");
    ScriptedUi full;
    full.answers = {kAnswerYes};
    EXPECT_EQ(UninstallFrom(tree, full), 1);
    EXPECT_FALSE(Exists(tree.desktop + "x.desktop"));
}

TEST(Install, FailedCopyUndoesEverythingAndReports)
{
    struct Row {
        const char* name;
        void (*breakIt)(SetupTree&);
        // Steps are counted per kind: Open at 3 hits vynsetup, the third file in copy order (vyn,
        // vyn.version, vynsetup).
        FileStep failStep;  // the disk fails at the nth step of this kind
        int failAt;
        // Relative to tree.root, which the test puts in front before searching the message.
        const char* failedPath;  // below the tree
    };
    const Row rows[] = {
        {"source missing", [](SetupTree& t) { std::remove((t.setupFolder + "bin/vyn.version").c_str()); },
         FileStep::None, 0, "medium/bin/vyn.version"},
        {"destination folder is a file", [](SetupTree& t) { WriteFile(t.destination + "demo", "in the way"); },
         FileStep::None, 0, "opt/Talvorne/Vyn/demo/Demo.plt"},
        {"the third file cannot be made", [](SetupTree&) {}, FileStep::Open, 3, "opt/Talvorne/Vyn/vynsetup"},
        {"the disk fills at the third file", [](SetupTree&) {}, FileStep::Write, 3, "opt/Talvorne/Vyn/vynsetup"},
        {"the second file cannot be put in place", [](SetupTree&) {}, FileStep::Rename, 2,
         "opt/Talvorne/Vyn/vyn.version"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetupTree tree;
        // An older installation's file must come back as it was.
        WriteFile(tree.destination + "vyn", "old program");
        // Dated before the medium's 1577836800, so the install replaces it, and the rollback has
        // to bring back the old bytes.
        SetMTime(tree.destination + "vyn", 946684800);
        r.breakIt(tree);
        SetupContext ctx;
        ScriptedUi ui;
        {
            // Scoped so the fault ends with the install, before any checks touch the disk.
            FileFault fault(r.failStep, r.failAt, ENOSPC);
            EXPECT_EQ(Install(tree, ctx, ui), 1);
        }
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].caption, "Problem");
        EXPECT_NE(ui.shown[0].text.find(tree.root + r.failedPath), std::string::npos) << ui.shown[0].text;
        EXPECT_NE(ui.shown[0].text.find("Nothing was installed"), std::string::npos);

        EXPECT_EQ(ReadFile(tree.destination + "vyn"), "old program");
        for (const char* gone : {"vyn.version", "vynsetup", "zzzzzzzz.zzz", "demo/Demo.plt"})
            EXPECT_FALSE(Exists(tree.destination + gone)) << gone;
        std::vector<std::string> left;
        for (auto& e : std::filesystem::directory_iterator(tree.destination)) left.push_back(e.path().filename().string());
        // At most "vyn" and, in the row that put a file there, "demo". Any leftover temporary copy
        // would push the count over two.
        EXPECT_LE(left.size(), 2u) << "no temporary files stay";
        EXPECT_FALSE(Exists(tree.menuFolder + "Vyn Test"));
        // Nothing else was under Talvorne, so the rollback removes the whole key.
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Talvorne"));
        // The context's records are emptied after the undo.
        EXPECT_EQ(ctx.records.RecordCount(), 0);
    }
}

TEST(Install, ReinstallKeepsNewerFilesAndAFullRecordListDropsTheRest)
{
    SetupTree tree;
    // Written now, so it is newer than the medium's 1577836800; the install leaves it and does not
    // record it.
    WriteFile(tree.destination + "demo/Demo.plt", "newer, edited after the medium was made");
    SetupContext ctx;
    ScriptedUi ui;
    ASSERT_EQ(Install(tree, ctx, ui), 0);
    EXPECT_EQ(ReadFile(tree.destination + "demo/Demo.plt"), "newer, edited after the medium was made");
    EXPECT_EQ(ctx.records.FindRecordByPath(tree.destination + "demo/Demo.plt"), nullptr) << "not ours to remove";

    UninstallList list;
    // Fills the list to exactly kMaxRecords, each call succeeding.
    for (int i = 0; i < UninstallList::kMaxRecords; ++i) ASSERT_TRUE(list.RecordRegistryKey(HKEY_CURRENT_USER, "K" + std::to_string(i), false));
    // One past the limit is refused, and the count does not move.
    EXPECT_FALSE(list.RecordShortcut("/x.desktop", 0));
    EXPECT_EQ(list.RecordCount(), UninstallList::kMaxRecords);
}
