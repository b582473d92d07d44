// Every writer of a file the user chose or the program keeps says why a write failed, and leaves
// the old file byte for byte as it was. The disk is really full (a small tmpfs), the folder is
// really read-only (that tmpfs mounted read-only) and the user really may not write (another
// user's folder and file): each in a child process of its own, which takes the mounts with it
// when it ends. Where the suite may not mount, the file service's fault seam plays the full disk
// and a folder without write permission the read-only one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "../common/AsOtherUser.h"
#include "EvaluatedPlate.h"
#include "document/DocShell.h"
#include "document/QMetod.h"
#include "plate/Profile.h"
#include "platform/core/AtomicFile.h"

namespace vyn {
namespace {

using test::EvaluatedPlate;
using test::ScriptedDialogs;

const std::string kFaultsDemoPlate = std::string(VYN_SOURCE_DIR) + "/resources/demo/Demo.plt";

enum class Fault { FullDisk, NoPermission, ReadOnlyFolder };

const char* FaultName(Fault f)
{
    return f == Fault::FullDisk ? "full disk" : f == Fault::NoPermission ? "no permission" : "read-only folder";
}

// One writer: the name of the file it replaces in the folder, how that file is made, and the
// write itself, which answers the message it showed ("" when it reported success).
struct Writer {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> place;
    std::function<std::string(const std::string& path)> write;
};

std::string BytesOrMissing(const std::string& path)
{
    std::string content;
    bool exists = false;
    ReadWholeFile(path, content, &exists);
    return exists ? content : "(missing)";
}

// Fills the file system of folder to the last byte.
void Fill(const std::string& folder)
{
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

// Runs the writer under the fault in a child process; the child's answer: 0 the writer said why
// and left the old bytes, 77 the fault could not be made this way, else a failure, with what
// the writer said in said.
int RunUnderFault(const Writer& w, Fault fault, bool mount, const std::string& folder, std::string& said)
{
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        auto answer = [&](int code, const std::string& text) {
            if (::write(out[1], text.data(), text.size()) < 0) code = 5;
            ::_exit(code);
        };
        const std::string path = folder + "/" + w.file;
        if (mount) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
                answer(77, "cannot mount");
        }
        ::setenv("VYN_CONFIG_DIR", folder.c_str(), 1);
        w.place(path);
        const std::string old = BytesOrMissing(path);
        if (old == "(missing)") answer(6, "the old file was not made");
        int cause = ENOSPC;
        std::unique_ptr<FileFault> seam;
        if (fault == Fault::FullDisk) {
            if (mount) Fill(folder);
            else seam = std::make_unique<FileFault>(FileStep::Write, 1, ENOSPC);
        } else if (fault == Fault::ReadOnlyFolder && mount) {
            cause = EROFS;
            if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) answer(77, "no remount");
        } else {
            // The folder and the file are root's: another user may read them, not write them.
            cause = EACCES;
            if (fault == Fault::ReadOnlyFolder) ::chmod(folder.c_str(), 0555);
            uid_t uid = 0;
            gid_t gid = 0;
            if (!test::OtherUser(uid, gid) || ::setgid(gid) != 0 || ::setuid(uid) != 0) answer(77, "no other user");
        }
        ClearLastDocMessage();
        const std::string message = w.write(path);
        seam.reset();
        const std::string now = BytesOrMissing(path);
        if (now != old) answer(2, message + " [the old file changed]");
        const bool named = message.find(std::strerror(cause)) != std::string::npos ||
                           // The settings file's own sentence for a file or folder not to be written.
                           message.find("is read-only") != std::string::npos;
        answer(named ? 0 : 1, message);
    }
    ::close(out[1]);
    said.clear();
    char buf[1024];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(WriteFaults, EveryWriterSaysWhyAndKeepsTheOldFile)
{
    if (!test::CanBecomeOtherUser()) GTEST_SKIP() << "the faults are made as root and met as another user";
    const std::string oldText = "old content\r\n";
    auto placeText = [oldText](const std::string& path) { WriteFileAtomic(path, oldText); };
    const Writer writers[] = {
        {"plate save", "plate.plt",
         [](const std::string& path) {
             std::string demo;
             ReadWholeFile(kFaultsDemoPlate, demo);
             WriteFileAtomic(path, demo);
         },
         [](const std::string& path) {
             QDoc doc;
             doc.SetDocPath(path);
             if (!doc.InitDoc()) return std::string("(not opened)");
             doc.SetSampleName("changed", 1);
             return doc.Commit(true) ? std::string() : LastDocMessage();
         }},
        {"data export", "data.txt", placeText,
         [](const std::string& path) {
             EvaluatedPlate f;
             ScriptedDialogs ui;
             ui.Pick(path);
             return f.doc.ExportData(ui, false) == 1 ? std::string() : LastDocMessage();
         }},
        {"results export", "results.csv", placeText,
         [](const std::string& path) {
             EvaluatedPlate f;
             ScriptedDialogs ui;
             ui.Pick(path);
             return f.doc.ExportResults(ui) == 1 ? std::string() : LastDocMessage();
         }},
        {"method library", "VYN.MTW",
         [](const std::string& path) {
             // Methods enough that the next one no longer fits the last page of the file: a
             // full disk refuses only what needs a new page.
             EvaluatedPlate f;
             std::size_t block = 0, size = 0;
             for (int i = 10; i < 40; ++i) {
                 QMetod(path).AddMethod(f.p, "M" + std::to_string(i), "");
                 const std::size_t now = BytesOrMissing(path).size();
                 block = now - size;
                 size = now;
                 if (i > 10 && 4096 - size % 4096 < block) break;
             }
         },
         [](const std::string& path) {
             EvaluatedPlate f;
             QMetod lib(path);
             lib.List();
             return lib.AddMethod(f.p, "Two", "") == 0 ? std::string() : lib.LastMessage();
         }},
        {"settings", "VYN.INI", [](const std::string& path) { WriteFileAtomic(path, "[application]\r\nexp_fixes=0\r\n"); },
         [](const std::string&) {
             return ProfileWriteString("application", "exp_fixes", "1") ? std::string() : SettingsNotKeptText();
         }},
    };
    for (const Writer& w : writers)
        for (const Fault fault : {Fault::FullDisk, Fault::NoPermission, Fault::ReadOnlyFolder}) {
            SCOPED_TRACE(std::string(w.name) + ", " + FaultName(fault));
            char name[] = "/tmp/vyn_write_faults_XXXXXX";
            ASSERT_NE(::mkdtemp(name), nullptr);
            const std::string folder = name;
            ::chmod(folder.c_str(), 0755);
            std::string said;
            int status = RunUnderFault(w, fault, fault != Fault::NoPermission, folder, said);
            if (status == 77) {
                std::filesystem::remove_all(folder);
                std::filesystem::create_directory(folder);
                ::chmod(folder.c_str(), 0755);
                status = RunUnderFault(w, fault, false, folder, said);
            }
            ::chmod(folder.c_str(), 0755);
            std::filesystem::remove_all(folder);
            EXPECT_EQ(status, 0) << "the writer said: \"" << said << "\"";
            EXPECT_FALSE(said.empty()) << "the write was refused with a message";
        }
}

}  // namespace
}  // namespace vyn
