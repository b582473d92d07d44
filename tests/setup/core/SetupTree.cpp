/*
 * Builds the disposable world each setup test runs in and the helpers that inspect it. SetupTree
 * makes a fresh folder under the outer temp folder, lays out a medium from the test INF with every
 * medium file dated to one past time, and points the installer's environment variables at folders
 * inside the tree. The destructor restores TMPDIR and deletes the tree. ScriptedUi stands in for
 * message boxes: it logs every message and answers from a queue. Start wires a UI into a context
 * before start-up, and PrepareInstall adds the INF and target folders on top of it.
 */
#include "SetupTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace vyn::test {

int ScriptedUi::Message(const std::string& text, const std::string& caption, unsigned flags)
{
    shown.push_back({text, caption, flags});
    // When the queue is empty, an OK-only box answers OK and any other box answers Cancel.
    if (answers.empty()) return (flags & 0xF) == kBoxOk ? kAnswerOk : kAnswerCancel;
    int a = answers.front();
    answers.pop_front();
    // Any scripted answer other than kPressReturn is returned as it is, even if the box has no
    // such button.
    if (a != kPressReturn) return a;
    // The buttons in the order a message box shows them; the flags name the default by place.
    std::vector<int> buttons;
    switch (flags & 0xF) {
    case kBoxOkCancel: buttons = {kAnswerOk, kAnswerCancel}; break;
    case kBoxYesNoCancel: buttons = {kAnswerYes, kAnswerNo, kAnswerCancel}; break;
    case kBoxYesNo: buttons = {kAnswerYes, kAnswerNo}; break;
    default: buttons = {kAnswerOk}; break;
    }
    // The default bits, shifted down by 8, give the default button's place; that place is capped
    // at the last button. For example, place 1 in a Yes/No/Cancel box gives No.
    const std::size_t def = std::min<std::size_t>((flags & kDefaultMask) >> 8, buttons.size() - 1);
    return buttons[def];
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened reads as an empty string.
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // Makes any missing parent folders, so tests can write deep paths directly.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path)
{
    struct stat st{};
    // lstat, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

namespace {

// The tree redirects TMPDIR into itself; the next tree is made where the first one was.
const std::string& OuterTempFolder()
{
    // Captured once, on first use before any tree sets TMPDIR, so later trees are not nested
    // inside earlier ones.
    static const std::string dir = std::filesystem::temp_directory_path().string();
    return dir;
}

}  // namespace

SetupTree::SetupTree()
{
    // mkdtemp replaces the six X characters with a unique name and creates the folder.
    std::string base = OuterTempFolder() + "/vyn-setup-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    // Resolved, as the installer resolves the folders it records.
    root = std::filesystem::canonical(::mkdtemp(name.data())).string() + "/";
    setupFolder = root + "medium/";
    programFiles = root + "opt";
    destination = programFiles + "/Talvorne/Vyn/";
    menuFolder = root + "data/applications/";
    desktop = root + "Desktop/";
    std::filesystem::create_directories(desktop);
    std::filesystem::create_directories(programFiles);
    // Receives the installer's log and temporary files once TMPDIR points here.
    std::filesystem::create_directories(root + "tmp");
    ::setenv("VYN_CONFIG_DIR", (root + "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
    ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    ::setenv("TMPDIR", (root + "tmp").c_str(), 1);
    ::setenv("VYN_PROGRAM_FILES", programFiles.c_str(), 1);

    // Copies the test INF from the source tree's test data onto the medium.
    WriteFile(setupFolder + "vyn.inf", ReadFile(std::string(VYN_TEST_DATA) + "/setup/install/vyn.inf"));
    WriteFile(setupFolder + "setup", "#!/bin/sh\n# the installer\n");
    ::chmod((setupFolder + "setup").c_str(), 0755);
    WriteFile(setupFolder + "bin/vyn", "#!/bin/sh\n# the program\n");
    ::chmod((setupFolder + "bin/vyn").c_str(), 0755);
    WriteFile(setupFolder + "bin/vyn.version", "1.2.3.4\n");
    WriteFile(setupFolder + "bin/setup", "#!/bin/sh\n# the uninstaller copy\n");
    WriteFile(setupFolder + "zzzzzzzz.zzz", "");
    WriteFile(setupFolder + "Demo.plt", "PLAT;demo;\n");
    // The medium was made long ago: a file written by a test is newer, one dated back older.
    for (const char* f : {"setup", "bin/vyn", "bin/vyn.version", "bin/setup", "zzzzzzzz.zzz", "Demo.plt"}) SetMTime(setupFolder + f, 1577836800);
}

void SetMTime(const std::string& path, long long unixSeconds)
{
    timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    // Sets access and modification times to the same second. The ASSERT returns only from this
    // function, so the caller carries on after a failure.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

SetupTree::~SetupTree()
{
    ::setenv("TMPDIR", OuterTempFolder().c_str(), 1);
    std::error_code ec;
    // Takes an error code so a failed removal cannot throw from the destructor.
    std::filesystem::remove_all(root, ec);
}

void SetupTree::Start(SetupContext& ctx, const std::string& program, const std::vector<std::string>& args, SetupUi& ui)
{
    // The UI is attached before StartUp, so any message shown during start-up reaches it.
    ctx.ui = &ui;
    ctx.StartUp(program, args);
}

void SetupTree::PrepareInstall(SetupContext& ctx, SetupUi& ui, const std::string& menuName)
{
    // Runs as the medium's setup with no arguments, which selects the install rather than the
    // uninstall.
    Start(ctx, setupFolder + "setup", {}, ui);
    ctx.infPath = setupFolder + "vyn.inf";
    // Stops the test if the INF cannot be opened, printing the parser's error text.
    ASSERT_TRUE(ctx.inf.Open(ctx.infPath)) << ctx.inf.ErrorText();
    ctx.destination = destination;
    ctx.menuName = menuName;
}

}  // namespace vyn::test
