// Single instance and the hand-over of a command line to the running instance.
#include <gtest/gtest.h>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

#include "ShellEnv.h"
#include "app/FileHandOver.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/StringTable.h"
#include "platform/gui/HandOverChannel.h"
#include "platform/gui/TestHook.h"

using namespace vyn;

TEST(HandOverTest, CommandLineRecords)
{
    using R = THandOverRecord;
    struct Row { const char* name; std::string line; std::vector<R> names; };
    const Row rows[] = {
        {"two names, two blanks between", "a.plt  b.plt",
         {{kHandOverTokenName, true, "a.plt"}, {kHandOverTokenName, true, "b.plt"}}},
        {"quoted path and a name after it", "\"/x/my plate.plt\" other.plt",
         {{kHandOverWholeName, true, "/x/my plate.plt"}, {kHandOverTokenName, true, "other.plt"}}},
        {"escaped quote and backslash in a quoted name", "\"/x/sp ace 'q\\\"uote\\\\.plt\" b.plt",
         {{kHandOverWholeName, true, "/x/sp ace 'q\"uote\\.plt"}, {kHandOverTokenName, true, "b.plt"}}},
        {"a backslash outside quotes is a character", "a\\b.plt", {{kHandOverTokenName, true, "a\\b.plt"}}},
        {"unclosed quote runs to the end", "\"/x/open end", {{kHandOverWholeName, true, "/x/open end"}}},
        {"a tab does not separate", "a\tb", {{kHandOverTokenName, true, "a\tb"}}},
    };
    for (const Row& r : rows) {
        std::vector<R> expected{{kHandOverBegin, true, r.line}};
        expected.insert(expected.end(), r.names.begin(), r.names.end());
        expected.push_back({kHandOverEnd, false, {}});
        EXPECT_EQ(CommandLineRecords(r.line), expected) << r.name;
    }
    EXPECT_TRUE(CommandLineRecords("").empty());
}

TEST(HandOverTest, WireFormRejectsNonsense)
{
    std::string bytes = EncodeHandOver(CommandLineRecords("a b"));
    std::string partial = bytes.substr(0, bytes.size() - 3);
    std::vector<THandOverRecord> got;
    ASSERT_TRUE(DecodeHandOver(partial, got));
    EXPECT_EQ(got.size(), 3u) << "the incomplete end record waits for its bytes";
    std::string huge("\x45\xAB\x02\x00\xFF\xFF\xFF\x7F", 8);
    got.clear();
    EXPECT_FALSE(DecodeHandOver(huge, got));
    EXPECT_TRUE(got.empty());
}

TEST(HandOverTest, SecondInstanceFindsTheLockHeld)
{
    ShellEnv env;
    const std::string path = env.root + "/lock/vyn.lock";
    {
        TInstanceLock first(path);
        ASSERT_TRUE(first.Acquired());
        TInstanceLock second(path);
        EXPECT_FALSE(second.Acquired());
        EXPECT_TRUE(second.HeldElsewhere());
    }
    TInstanceLock again(path);
    EXPECT_TRUE(again.Acquired()) << "the lock goes with its holder, nothing stale stays";
}

// Sends the records on the channel while this thread handles the receiver's events; true when
// the sender was told they were taken and got holds them all.
bool Delivered(const std::string& channel, const std::vector<THandOverRecord>& records, std::vector<THandOverRecord>& got)
{
    bool sent = false;
    std::thread sender([&] { sent = SendHandOver(channel, records, 5000); });
    for (int i = 0; i < 500 && got.size() < records.size(); ++i) {
        TTestHook::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sender.join();
    return sent && got == records;
}

TEST(HandOverTest, RecordsReachTheRunningInstance)
{
    ShellEnv env;
    const std::string name = HandOverNameFor(env.root + "/vyn.lock");
    std::vector<THandOverRecord> got;
    THandOverServer server(name, [&got](const THandOverRecord& r) { got.push_back(r); });
    ASSERT_TRUE(server.Listen());
    const auto records = CommandLineRecords("one.plt \"two words.plt\"");
    EXPECT_TRUE(Delivered(name, records, got));
    EXPECT_FALSE(SendHandOver(HandOverNameFor(env.root + "/nobody"), records, 200)) << "nobody listening";
}

// The toolkit's own options, with their values, are the toolkit's: a restored session's
// "-session <id>" or a "-display :1" is never a file the program tries to open. A name that
// merely begins with a dash is a name.
TEST(HandOverTest, TheToolkitsOwnOptionsAreNoNames)
{
    struct Row {
        std::vector<std::string> args;
        const char* line;
    };
    const Row rows[] = {
        {{"-session", "1a2b3c", "A.plt"}, "/d/A.plt"},
        {{"A.plt", "-display", ":1"}, "/d/A.plt"},
        {{"--display", ":1", "A.plt"}, "/d/A.plt"},
        {{"-platform", "xcb", "-platformtheme", "gtk3", "-platformpluginpath", "/p", "-plugin", "x", "A.plt"}, "/d/A.plt"},
        {{"-style", "Fusion", "-style=Fusion", "--style=Fusion", "-stylesheet", "s.qss", "-stylesheet=s.qss", "A.plt"}, "/d/A.plt"},
        {{"-name", "vyn", "-title", "T", "-geometry", "800x600", "-icon", "i.png", "A.plt"}, "/d/A.plt"},
        {{"-qwindowgeometry", "1x1", "-qwindowtitle", "T", "-qwindowicon", "i.png", "-visual", "32", "A.plt"}, "/d/A.plt"},
        {{"-reverse", "-nograb", "-dograb", "-widgetcount", "-testability", "-qdevel", "A.plt"}, "/d/A.plt"},
        {{"-qmljsdebugger", "port:1", "-qmljsdebugger=port:1", "A.plt"}, "/d/A.plt"},
        {{"A.plt", "-session"}, "/d/A.plt"},
        {{"-A.plt", "-sessions.plt"}, "/d/-A.plt /d/-sessions.plt"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args{"vyn"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(JoinArguments(static_cast<int>(args.size()), argv.data(), "/d"), row.line) << row.args.front();
    }
}

TEST(HandOverTest, NamesAreMadeWholeAndKeptWhole)
{
    // Relative names are taken against the folder the program was started in, since the
    // running instance and the program after its set-up work elsewhere.
    char a0[] = "vyn", a1[] = "B.plt", a2[] = "/abs/C.plt", a3[] = "sub/with blank.plt";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    EXPECT_EQ(JoinArguments(4, argv, "/home/u/plates"), "/home/u/plates/B.plt /abs/C.plt \"/home/u/plates/sub/with blank.plt\"");
    EXPECT_EQ(JoinArguments(2, argv, "/"), "/B.plt");

    // Whatever a name holds, the line made of the names gives every one of them back whole,
    // in order.
    const std::vector<std::string> names = {"/d/sp ace 'q\"uote.plt", "/d/plain.plt", "/d/\"", "/d/back\\slash.plt",
                                            "/d/end in backslash\\", "/d/two  blanks \\\" mixed\"\".plt", "/d/tab\tname.plt"};
    std::vector<char*> args{a0};
    std::vector<std::string> kept = names;
    for (std::string& n : kept) args.push_back(n.data());
    args.push_back(nullptr);
    const std::string line = JoinArguments(static_cast<int>(args.size()) - 1, args.data(), "/d");
    std::vector<std::string> back;
    for (const THandOverRecord& r : CommandLineRecords(line))
        if (((r.data >> 16) & 0xF) == 2) back.push_back(r.payload);
    EXPECT_EQ(back, names) << line;

    // A path longer than the old platform's 259 characters is opened as it is, not cut.
    const std::string deep = "/" + std::string(300, 'd') + "/plate.plt";
    TFileDrop drop(true, deep);
    EXPECT_EQ(drop.GetName(), deep);

    // A second start with no names still reaches the running instance, which comes to the front.
    EXPECT_EQ(SecondStartRecords(""), (std::vector<THandOverRecord>{{kHandOverBegin, false, {}}}));
    EXPECT_EQ(SecondStartRecords("a.plt"), CommandLineRecords("a.plt"));
}

// The channel lies beside the lock, so every start on one settings folder meets it. A socket
// left there by a program that ended is taken over; one a running program listens on is not,
// and that program goes on taking names. A settings folder too deep for a socket address has
// its channel all the same, open to this user alone.
TEST(HandOverTest, TheChannelBesideTheLockIsTakenOverOnlyWhenNobodyListens)
{
    ShellEnv env;
    EXPECT_EQ(HandOverNameFor(env.config + "/vyn.lock"), env.config + "/vyn.sock");
    const std::string deep = env.root + "/" + std::string(120, 'd') + "/" + std::string(60, 'e');
    std::filesystem::create_directories(deep);
    for (const std::string& folder : {env.config, deep}) {
        SCOPED_TRACE(folder.size());
        const std::string channel = HandOverNameFor(folder + "/vyn.lock");
        {
            // What a program that ended without removing its socket leaves behind.
            const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
            const std::string via = channel.size() < sizeof a.sun_path ? channel : "/proc/self/fd/" + std::to_string(dir) + "/vyn.sock";
            std::memcpy(a.sun_path, via.c_str(), via.size() + 1);
            EXPECT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << via;
            ::close(left);
            ::close(dir);
        }
        std::vector<THandOverRecord> got, late;
        THandOverServer running(channel, [&got](const THandOverRecord& r) { got.push_back(r); });
        ASSERT_TRUE(running.Listen()) << running.FaultText();
        struct stat st {};
        ASSERT_EQ(::lstat(channel.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << "others cannot connect";

        THandOverServer another(channel, [&late](const THandOverRecord& r) { late.push_back(r); });
        EXPECT_FALSE(another.Listen());
        EXPECT_EQ(another.FaultText(), GetResStringStd(21147));
        EXPECT_TRUE(Delivered(channel, CommandLineRecords("one.plt"), got)) << "the running program keeps its channel";
        EXPECT_TRUE(late.empty());
    }
    for (const std::string& folder : {env.config, deep})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder + "/vyn.sock"))) << "the channel goes with its program";
}
