// Settings through "VYN.INI", the folders from the registry store or the defaults, and the
// demo installation of the first start.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <iterator>
#include <thread>
#include <gtest/gtest.h>

#include "ShellEnv.h"
#include "StalledFolder.h"
#include "StallingFolder.h"
#include "app/AppPaths.h"
#include "app/StartupChecks.h"
#include "platform/core/AtomicFile.h"
#include "app/AppSettings.h"
#include "document/MethodPaths.h"
#include "evaluator/NumFormat.h"
#include "plate/Profile.h"
#include "printing/PageSettings.h"
#include "platform/core/Environment.h"
#include "platform/core/Registry.h"
#include "Patience.h"

using namespace vyn;

TEST(AppSettingsTest, RoundTripThroughTheSettingsFile)
{
    ShellEnv env;
    ProfileWriteInt(kAppSection, "comma", 2);
    ProfileWriteInt(kAppSection, "iniMaxShow", 2);
    ProfileWriteString(kAppSection, "exp_format", "2 6");  // one number short: default kept
    ProfileWriteString(kAppSection, "cell_format", "1 5 3");
    ProfileWriteString(kAppSection, "port", "garbage");
    ProfileWriteString(kAppSection, "res_over", ">HIGH");
    AppSettings s;
    int show = 1;
    LoadAppSettings(s, show);
    EXPECT_EQ(gDecimalChar, ',');
    EXPECT_EQ(show, 1) << "only exactly 1 maximises";
    EXPECT_EQ(s.expFormat, QNumFormat());
    EXPECT_EQ(s.cellFormat.mode, 1);
    EXPECT_EQ(s.cellFormat.digits, 5);
    EXPECT_EQ(s.cellFormat.decimals, 3);
    EXPECT_EQ(s.port, "garbage") << "the port settings decide whether a text is usable, when they take it";
    EXPECT_EQ(s.resOver, ">HIGH");
    EXPECT_EQ(s.autoMakeAftLoad, 1);

    s.expIdLen = 12;
    ASSERT_TRUE(SaveAppSettings(s, 3));
    EXPECT_EQ(ProfileGetInt(kAppSection, "comma", 0), 1);
    EXPECT_EQ(ProfileGetInt(kAppSection, "iniMaxShow", 0), 1);
    AppSettings back;
    int show2 = 1;
    LoadAppSettings(back, show2);
    EXPECT_EQ(show2, 3) << "a run that ended maximised starts maximised";
    EXPECT_EQ(back.expIdLen, 12);
    EXPECT_EQ(back.cellFormat, s.cellFormat);
    gDecimalChar = '.';
}

// A save of the settings (the application's and the print settings, as the end writes them)
// rewrites the settings file once each, not once a key: on a network folder every rewrite is a
// lock, a read, a temporary file, two flushes and a rename, each a request of the folder.
TEST(AppSettingsTest, ASaveOfTheSettingsIsOneRewriteOfTheFile)
{
    ShellEnv env;
    std::filesystem::create_directories(env.config);
    vyn::test::StallingFolder folder(env.config);
    if (!folder.Works()) GTEST_SKIP() << folder.Why();
    folder.Put("VYN.INI", "; kept\r\n[application]\r\ncomma=0\r\nmine=1\r\n");
    AppSettings s;
    int show = 1;
    LoadAppSettings(s, show);
    s.expIdLen = 17;
    s.resOver = ">HIGH";
    const int renames = folder.Seen(vyn::test::StallingFolder::Step::Rename);
    ASSERT_TRUE(SaveAppSettings(s, 3));
    EXPECT_EQ(folder.Seen(vyn::test::StallingFolder::Step::Rename) - renames, 1) << "one rewrite for the whole save";
    ASSERT_TRUE(SavePrintSettings(kProfileName));
    EXPECT_EQ(folder.Seen(vyn::test::StallingFolder::Step::Rename) - renames, 2) << "one rewrite for the print settings";

    const std::string ini = folder.Content("VYN.INI");
    EXPECT_EQ(ini.rfind("; kept\r\n[application]\r\ncomma=0\r\nmine=1\r\nport=", 0), 0u)
        << "the file's own lines stay first and in their order:\n" << ini;
    AppSettings back;
    int show2 = 1;
    LoadAppSettings(back, show2);
    EXPECT_EQ(show2, 3);
    EXPECT_EQ(back.expIdLen, 17);
    EXPECT_EQ(back.resOver, ">HIGH");
    EXPECT_EQ(ProfileGetInt("application", "mine", 0), 1) << "a key the program does not know is kept";
    EXPECT_NE(ini.find("[Pages]"), std::string::npos);
    EXPECT_NE(ini.find("[Fonts]"), std::string::npos);
    EXPECT_EQ(ProfileGetInt("Pages", "GlobalMode", -1), gGlobalMode);
}

TEST(AppSettingsTest, BlankNameAndPortTexts)
{
    struct Row { const char* name; const char* in; const char* out; };
    const Row rows[] = {
        {"plain", "Blk", "Blk"},
        {"leading blanks and lower case", "  blank2", "Blank"},
        {"digit first after blanks", "  3x", ""},
        {"cut at a non-letter", "Ab-c", "Ab"},
    };
    for (const Row& r : rows) EXPECT_EQ(NormalizeBlankName(r.in), r.out) << r.name;
    EXPECT_TRUE(IsPortText("COM2:19200,N,8,1"));
    for (const char* bad : {"", "COM0:9600,E,7,2", "COM1:9600,E,7", "COM1:9600,X,7,2", "COM1:9600,E,7,2x"})
        EXPECT_FALSE(IsPortText(bad)) << bad;
}

TEST(AppPathsTest, FoldersFromTheRegistryOrTheDefaults)
{
    ShellEnv env;
    InitAppPaths();
    EXPECT_EQ(GetDataDir(), env.data) << "no registry values: the default data folder";
    EXPECT_EQ(GetSysDir(), env.data);
    EXPECT_EQ(GetMtwFilePath(), env.data + "/VYN.MTW");

    const std::string data2 = env.root + "/plates", sys2 = env.root + "/system";
    std::filesystem::create_directories(data2);
    std::filesystem::create_directories(sys2);
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetupKey, "IniDataDir", data2.c_str()), 0);
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetupKey, "SysFilesDir", sys2.c_str()), 0);
    InitAppPaths();
    EXPECT_EQ(GetDataDir(), env.data) << "the environment names the data folder whatever was stored";
    vyn::SetEnvironment("VYN_DATA_DIR", nullptr);
    InitAppPaths();
    EXPECT_EQ(GetDataDir(), data2);
    EXPECT_EQ(GetMtwFilePath(), sys2 + "/VYN.MTW");
    EXPECT_EQ(GetLastPlatePath(), sys2 + "/__LAST__.PLT");

    ASSERT_EQ(::chdir(sys2.c_str()), 0);
    SaveIniDataDir();
    char buf[4096];
    RegReadValue(HKEY_LOCAL_MACHINE, kSetupKey, "IniDataDir", buf, sizeof buf);
    EXPECT_EQ(std::string(buf), sys2) << "the folder the user ended in is where the next start opens";
    SetSysFilesDir("");
}

// The data folder kept for the next start is always a whole path of a folder that is there:
// when the folder the user ended in has been removed, the last one of the run still there; a
// stored value that is no such folder (".", a relative name, a removed folder) is not taken.
TEST(AppPathsTest, TheDataFolderKeptIsAWholeFolderThatIsThere)
{
    ShellEnv env;
    vyn::SetEnvironment("VYN_DATA_DIR", nullptr);
    // The default data folder is made where HOME says: in this test's own folder.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    vyn::SetEnvironment("HOME", env.root.c_str());
    namespace fs = std::filesystem;
    const std::string start = env.root + "/start", a = env.root + "/a", b = env.root + "/b";
    auto stored = [] {
        char buf[4096] = "";
        RegReadValue(HKEY_LOCAL_MACHINE, kSetupKey, "IniDataDir", buf, sizeof buf);
        return std::string(buf);
    };
    struct Row {
        const char* what;
        std::vector<std::string> chosen;  // folders a file was chosen in, in order
        std::vector<std::string> removed;  // then removed before the end
        std::string kept;                  // "IniDataDir" afterwards
    };
    const std::vector<Row> rows = {
        {"the folder ended in", {a, b}, {}, b},
        {"the last chosen removed", {a, b}, {b}, a},
        {"every chosen removed", {a, b}, {a, b}, start},
        {"every folder removed", {a}, {a, start}, start},  // nothing written: the old value stays
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const std::string& d : {start, a, b}) fs::create_directories(d);
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetupKey, "IniDataDir", start.c_str()), 0);
        InitAppPaths();
        ASSERT_EQ(GetDataDir(), start);
        for (const std::string& d : r.chosen) ASSERT_TRUE(FollowDataFolder(d));
        for (const std::string& d : r.removed) fs::remove_all(d);
        SaveIniDataDir();
        EXPECT_EQ(stored(), r.kept);
        ASSERT_EQ(::chdir(env.root.c_str()), 0);
    }
    for (const std::string& bad : {std::string("."), std::string("start"), env.root + "/gone"}) {
        SCOPED_TRACE(bad);
        fs::create_directories(start);
        ASSERT_EQ(::chdir(env.root.c_str()), 0);  // where "." and "start" would lead
        ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetupKey, "IniDataDir", bad.c_str()), 0);
        InitAppPaths();
        EXPECT_EQ(GetDataDir(), DefaultDataDir()) << "a stored value that is no whole folder is not taken";
    }
    SetSysFilesDir("");
    if (home) vyn::SetEnvironment("HOME", savedHome.c_str());
    else vyn::SetEnvironment("HOME", nullptr);
}

TEST(AppPathsTest, StartUpTellsWhatItCouldNotSetUp)
{
    ShellEnv env;
    InitAppPaths();
    EXPECT_TRUE(SettingsFolderUsable());
    EXPECT_TRUE(StartupProblems(2, true, true).empty());

    // A data folder that takes no file: the demo cannot be installed, and the user is told.
    vyn::SetEnvironment("VYN_DATA_DIR", "/proc/self");
    InitAppPaths();
    const int demo = InstallDemoData();
    EXPECT_EQ(demo, -1);
    std::vector<std::string> texts = StartupProblems(demo, true, true, LastWriteFault());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(GetDataDir()), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(" It cannot be written: "), std::string::npos) << "and why: " << texts[0];

    // A settings folder that cannot be made (a file stands where its parent should be).
    { std::ofstream(env.root + "/blocker") << "x"; }
    vyn::SetEnvironment("VYN_CONFIG_DIR", (env.root + "/blocker/config").c_str());
    EXPECT_FALSE(SettingsFolderUsable());
    texts = StartupProblems(0, false, false);
    ASSERT_EQ(texts.size(), 1u) << "the settings message says it all";
    EXPECT_NE(texts[0].find(env.root + "/blocker/config"), std::string::npos) << texts[0];
    EXPECT_EQ(StartupProblems(0, true, false).size(), 1u) << "no private place for the hand-over";
    SetSysFilesDir("");
}

// A data folder that does not answer from the very start (a network home that hangs): the start
// and the end give up on it within their bound, say so, install nothing there, and the settings
// folder beside it is still written.
TEST(AppPathsTest, ADataFolderThatDoesNotAnswerFromTheStartInstallsNothingAndIsSaid)
{
    ShellEnv env;
    std::filesystem::create_directories(env.data);
    int demo = 0;
    std::vector<std::string> texts;
    {
        vyn::test::StalledFolder stalled(env.data);
        if (!stalled.Stalls()) GTEST_SKIP() << stalled.Why();
        const auto start = std::chrono::steady_clock::now();
        // Within the start's own bound on a request, as the program starts.
        CapRequestWaitMs(kStartRequestWaitMs, true);
        InitAppPaths();
        demo = InstallDemoData();
        texts = StartupProblems(demo, true, true, LastWriteFault());
        SaveIniDataDir();
        CapRequestWaitMs(0);
        // The settings beside it still answer: they are written at the end.
        EXPECT_TRUE(FolderAnswers(env.config)) << "the folder beside the data folder was taken as not answering";
        const auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(tookMs, kStartRequestWaitMs + 2 * kLookWaitMs + 1500) << "the start waited on the data folder";
        ASSERT_EQ(::chdir(env.root.c_str()), 0);
    }
    EXPECT_EQ(demo, -1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("does not answer"), std::string::npos) << texts[0];
    EXPECT_TRUE(std::filesystem::is_empty(env.data)) << "something was installed into the folder that did not answer";
    SetSysFilesDir("");
}

// A settings folder that does not answer at the start may answer later: the start names the
// settings file and says that what becomes of this run's settings is not known, rather than that
// they will not be kept.
TEST(AppPathsTest, ASettingsFolderThatDoesNotAnswerAtTheStartIsToldAsNotKnown)
{
    ShellEnv env;
    std::filesystem::create_directories(env.config);
    std::vector<std::string> texts;
    {
        vyn::test::StalledFolder stalled(env.config);
        if (!stalled.Stalls()) GTEST_SKIP() << stalled.Why();
        // The start's first look at the folder, within the start's bound (cut short here).
        CapRequestWaitMs(1000, true);
        struct stat seen {};
        const int looked = StatWithin(env.config + "/.", seen);
        CapRequestWaitMs(0);
        ASSERT_EQ(looked, ETIMEDOUT);
        texts = StartupProblems(2, false, true);
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(env.config + "/VYN.INI"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("not known"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("will not be kept"), std::string::npos) << texts[0];
}

// A settings folder that answers each request slowly, each system call there several requests
// (a network home over a slow line): once it has answered the start's first look, it is slow, not
// stalled, and the start reads the settings from it however long each call takes, rather than
// giving it up for its own short bound and telling a folder that answers as one that does not.
TEST(AppPathsTest, ASettingsFolderThatAnswersSlowlyAtTheStartIsReadNotGivenUp)
{
    ShellEnv env;
    ProfileWriteString(kAppSection, "port", "mine");
    const std::string ini = env.config + "/VYN.INI";
    std::string mine;
    ASSERT_TRUE(ReadWholeFile(ini, mine));
    // The registry store, in a folder of its own below the settings folder.
    const std::string store = RegistryFilePath(HKEY_LOCAL_MACHINE);
    ASSERT_EQ(store.rfind(env.config + "/", 0), 0u) << store;
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetupKey, "SysFilesDir", "/mine"), ERROR_SUCCESS);
    std::string myStore;
    ASSERT_TRUE(ReadWholeFile(store, myStore));
    std::string port, files;
    bool answered = false;
    std::vector<std::string> texts;
    {
        vyn::test::StallingFolder folder(env.config);
        if (!folder.Works()) GTEST_SKIP() << folder.Why();
        folder.Put("VYN.INI", mine);
        folder.Put(store.substr(env.config.size() + 1), myStore);
        // Each request under the start's bound, a call of two over it (the bound cut to keep the
        // test short, the requests with it).
        folder.SlowBy(std::chrono::milliseconds(700));
        CapRequestWaitMs(1000, true);
        struct stat seen {};
        answered = StatWithin(env.config + "/.", seen) == 0;
        // One value read as the start reads each (the whole settings file each time).
        port = ProfileGetString(kAppSection, "port", "");
        char value[64] = "";
        if (RegReadValue(HKEY_LOCAL_MACHINE, kSetupKey, "SysFilesDir", value, sizeof value) > 0) files = value;
        texts = StartupProblems(2, answered, true);
        CapRequestWaitMs(0);
        EXPECT_TRUE(FolderAnswers(env.config)) << "a folder that answered was taken as not answering";
        ASSERT_EQ(::chdir(env.root.c_str()), 0);
    }
    ForgetReadsGivenUpOn();
    EXPECT_TRUE(answered);
    EXPECT_EQ(port, "mine") << "the settings were not read";
    EXPECT_EQ(files, "/mine") << "the registry store, below the folder that answered, was not read";
    for (const std::string& text : texts) EXPECT_EQ(text.find("does not answer"), std::string::npos) << text;
}

// Settings the start could not read, their folder not answering, are the program's own values in
// this run: once the folder answers again, no save of the settings, the print settings or the
// folders writes them over what the user had, and the start says this run's changes are not kept.
TEST(AppPathsTest, SettingsTheStartCouldNotReadAreNeverWrittenOverOnceTheFolderAnswers)
{
    ShellEnv env;
    const std::string ini = env.config + "/VYN.INI";
    const std::string store = RegistryFilePath(HKEY_LOCAL_MACHINE);
    ASSERT_EQ(store.rfind(env.config + "/", 0), 0u) << store;
    // The user's settings, as a run before wrote them.
    ProfileWriteString(kAppSection, "port", "mine");
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kSetupKey, "SysFilesDir", "/mine"), ERROR_SUCCESS);
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string mine = bytes(ini), myStore = bytes(store);
    ASSERT_FALSE(mine.empty());
    ASSERT_FALSE(myStore.empty());
    std::vector<std::string> texts;
    std::string iniAfter, storeAfter;
    {
        vyn::test::StallingFolder folder(env.config);
        if (!folder.Works()) GTEST_SKIP() << folder.Why();
        folder.Put("VYN.INI", mine);
        folder.Put(store.substr(env.config.size() + 1), myStore);
        folder.Stall();
        SetRequestWaitMs(300);
        AppSettings s;
        int show = 0;
        LoadAppSettings(s, show);
        LoadPrintSettings(kProfileName);
        InitAppPaths();
        EXPECT_NE(s.port, "mine") << "the stalled settings were read after all";
        texts = StartupProblems(2, false, true);
        folder.Answer();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(5000 * vyn::test::Patience()));
        while (!FolderAnswers(env.config) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(FolderAnswers(env.config));
        SetRequestWaitMs(-1);
        // Every save of the end.
        EXPECT_FALSE(SaveAppSettings(s, 3));
        EXPECT_FALSE(SavePrintSettings(kProfileName));
        SaveIniDataDir();
        EXPECT_NE(LeftOutWhy(ini).find("could not be read"), std::string::npos) << LeftOutWhy(ini);
        EXPECT_NE(LeftOutWhy(store).find("could not be read"), std::string::npos) << LeftOutWhy(store);
        iniAfter = bytes(ini);
        storeAfter = bytes(store);
        ASSERT_EQ(::chdir(env.root.c_str()), 0);
    }
    ForgetReadsGivenUpOn();
    SetSysFilesDir("");
    EXPECT_EQ(iniAfter, mine) << "the user's settings were written over";
    EXPECT_EQ(storeAfter, myStore) << "the user's folders were written over";
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(ini), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("not kept"), std::string::npos) << texts[0];
}

TEST(AppPathsTest, FirstStartInstallsTheDemoOnceAndNeverOverwrites)
{
    ShellEnv env;
    InitAppPaths();
    EXPECT_EQ(InstallDemoData(), 2);
    EXPECT_TRUE(std::filesystem::exists(env.data + "/VYN.MTW"));
    EXPECT_TRUE(std::filesystem::exists(env.data + "/Demo.plt"));
    { std::ofstream(env.data + "/Demo.plt") << "mine"; }
    std::filesystem::remove(env.data + "/VYN.MTW");
    EXPECT_EQ(InstallDemoData(), 1) << "the user's plate stays";
    std::ifstream in(env.data + "/Demo.plt");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "mine");
    EXPECT_EQ(InstallDemoData(), 0) << "not a first start any more";
    SetSysFilesDir("");
}
