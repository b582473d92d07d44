// The built program started twice on one settings folder, both times as a user starts it: the
// second start finds the first through the settings folder they share, whatever the rest of its
// session says (its runtime folder unset, or another one), hands its names over and ends with 0.
// With the first's instance lock removed it still finds it and never runs a second program
// beside it. A channel that cannot be used is said on the terminal at once.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BuiltProgram.h"
#include "app/FileHandOver.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/StringTable.h"
#include "platform/gui/testing/UserInput.h"

using namespace vyn;

namespace second_start {

// Folders of the test's own: settings, data, a home and two private runtime folders.
struct Session {
    std::string root, config, data, runA, runB;
    QProcess first;
    Session()
    {
        char tmpl[] = "/tmp/vyn-second-XXXXXX";
        root = ::mkdtemp(tmpl);
        config = root + "/config";
        data = root + "/data";
        runA = root + "/runA";
        runB = root + "/runB";
        for (const std::string& d : {config, data, root + "/home", runA, runB}) std::filesystem::create_directories(d);
        for (const std::string& d : {runA, runB}) ::chmod(d.c_str(), 0700);
    }
    ~Session()
    {
        if (first.state() != QProcess::NotRunning) {
            first.terminate();
            if (!first.waitForFinished(10000)) {
                first.kill();
                first.waitForFinished();
            }
        }
        std::filesystem::remove_all(root);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The environment of a start; runtime empty: no XDG_RUNTIME_DIR at all.
    QProcessEnvironment Environment(const std::string& runtime) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("HOME", QString::fromStdString(root + "/home"));
        e.insert("VYN_CONFIG_DIR", QString::fromStdString(config));
        e.insert("VYN_DATA_DIR", QString::fromStdString(data));
        e.remove("XDG_CONFIG_HOME");
        if (runtime.empty()) e.remove("XDG_RUNTIME_DIR");
        else e.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        return e;
    }

    // The first program, started without names; true once it has installed the demo plate.
    bool StartFirst(const std::string& runtime)
    {
        first.setProcessEnvironment(Environment(runtime));
        first.setWorkingDirectory(QString::fromStdString(data));
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(VYN_PROGRAM), {});
        return first.waitForStarted(10000) &&
               WaitUntil([&] { return std::filesystem::exists(data + "/Demo.plt"); }, 10000);
    }

    using Outcome = BuiltProgramRun;
    // "vyn <plate>" from a shell; the plate is made from the demo plate the first start installed.
    Outcome Second(const std::string& runtime, const std::string& plate) const
    {
        const std::string path = data + "/" + plate;
        std::error_code ec;
        std::filesystem::copy_file(data + "/Demo.plt", path, std::filesystem::copy_options::overwrite_existing, ec);
        return RunBuiltProgram(Environment(runtime), {path}, data);
    }
};

}  // namespace second_start

namespace ss = second_start;

TEST(SecondStartFindsTheFirst, WhateverTheRuntimeFolderOfEither)
{
    struct Start {
        const char* name;
        std::string (*runtime)(const ss::Session&);
    };
    const Start starts[] = {
        {"runtime folder A", [](const ss::Session& s) { return s.runA; }},
        {"no runtime folder", [](const ss::Session&) { return std::string(); }},
        {"runtime folder B", [](const ss::Session& s) { return s.runB; }},
    };
    for (const Start& firstStart : {starts[0], starts[1]}) {
        SCOPED_TRACE(std::string("first started with ") + firstStart.name);
        ss::Session s;
        ASSERT_TRUE(s.StartFirst(firstStart.runtime(s)));
        int n = 0;
        for (const Start& second : starts) {
            SCOPED_TRACE(std::string("second started with ") + second.name);
            const ss::Session::Outcome o = s.Second(second.runtime(s), "X" + std::to_string(++n) + ".plt");
            EXPECT_EQ(o.status, 0) << o.said;
            EXPECT_EQ(o.said, "");
        }
        EXPECT_EQ(s.first.state(), QProcess::Running);
    }
}

TEST(SecondStartFindsTheFirst, WhenItsInstanceLockWasRemoved)
{
    ss::Session s;
    ASSERT_TRUE(s.StartFirst(s.runA));
    ASSERT_EQ(s.Second(s.runA, "A.plt").status, 0) << "the first program runs and takes names";
    ASSERT_TRUE(std::filesystem::remove(s.config + "/vyn.lock"));
    for (const char* plate : {"B.plt", "C.plt"}) {
        SCOPED_TRACE(plate);
        const ss::Session::Outcome o = s.Second(s.runA, plate);
        EXPECT_EQ(o.status, 0) << "-1: a second program runs beside the first; it said: " << o.said;
        EXPECT_EQ(o.said, "");
    }
    EXPECT_FALSE(std::filesystem::exists(s.config + "/vyn.lock")) << "no fresh lock was taken";
}

// The instance lock held, and a folder where the channel should be: the second start says at
// once that the running program cannot be reached there and why, and which files were not
// opened; the folder stays.
TEST(SecondStartFindsTheFirst, ThroughAChannelThatCannotBeUsedSaysWhyAtOnce)
{
    ss::Session s;
    TInstanceLock running(s.config + "/vyn.lock");
    ASSERT_TRUE(running.Acquired());
    const std::string channel = s.config + "/vyn.sock";
    std::filesystem::create_directories(channel);
    const ss::Session::Outcome o = s.Second(s.runA, "B.plt");
    // Had it waited for the channel it would have been held for the whole hand-over's bound; its
    // time on a processor, or waiting for one however busy the machine, is no wait.
    EXPECT_LT(o.heldMs, kHandOverTimeoutMs / 2) << "it waited for the channel";
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.said, FormatWithArg(GetResString(kMsgChannelUnreachable), channel.c_str()) + "\n" + GetResStringStd(21140) +
                          "\n" + GetResStringStd(kMsgHandOverLost) + "\n  " + s.data + "/B.plt\n");
    EXPECT_TRUE(std::filesystem::is_directory(channel));
}
