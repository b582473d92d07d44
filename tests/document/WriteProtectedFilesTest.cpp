// A file its owner made read-only is not replaced, however writable its folder: every writer of
// the document refuses with its own message, the old bytes stay, and a plate keeps its changes.
// The folder is open to everybody, so only the file's own mode can stop a rename over it; the
// writes run as another user, since root may write any file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../common/AsOtherUser.h"
#include "EvaluatedPlate.h"
#include "QDocTestUtil.h"
#include "document/DocShell.h"
#include "platform/core/AtomicFile.h"

namespace vyn {
namespace {

using test::AsOtherUser;
using test::EvaluatedPlate;
using test::ScriptedDialogs;

const std::string kDemoPlateFile = std::string(VYN_SOURCE_DIR) + "/resources/demo/Demo.plt";

enum class Target { ReadOnly, Writable, Missing };

// A folder everybody may write, removed when the test ends.
struct OpenFolder {
    OpenFolder()
    {
        char name[] = "/tmp/vyn_protected_XXXXXX";
        path = ::mkdtemp(name) ? name : "";
        ::chmod(path.c_str(), 0777);
    }
    ~OpenFolder() { std::filesystem::remove_all(path); }
    // The file of the other user with the content and the mode the target asks for.
    std::string Place(const std::string& name, const std::string& content, Target target) const
    {
        const std::string file = path + "/" + name;
        if (target == Target::Missing) return file;
        EXPECT_TRUE(WriteFileAtomic(file, content));
        uid_t uid = 0;
        gid_t gid = 0;
        EXPECT_TRUE(test::OtherUser(uid, gid));
        EXPECT_EQ(::chown(file.c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(file.c_str(), target == Target::ReadOnly ? 0444 : 0644), 0);
        return file;
    }
    std::string path;
};

std::string Bytes(const std::string& path)
{
    std::string content;
    bool exists = false;
    ReadWholeFile(path, content, &exists);
    return exists ? content : "(missing)";
}

TEST(WriteProtectedFiles, AreRefusedWithEachWritersMessageAndKeepTheirBytes)
{
    if (!test::CanBecomeOtherUser()) GTEST_SKIP() << "only root can run a write as another user";
    std::string demo;
    ASSERT_TRUE(ReadWholeFile(kDemoPlateFile, demo));
    const std::string oldText = "old content\r\n";

    // Each writer: the file it replaces, then in the other user's process the write, which
    // answers whether it worked and the message it showed.
    struct Writer {
        const char* name;
        std::string old;
        std::function<bool(const std::string& path)> write;
        const char* message;
    };
    const Writer writers[] = {
        {"plate save", demo,
         [](const std::string& path) {
             auto doc = std::make_unique<QDoc>();
             doc->SetDocPath(kDemoPlateFile);
             if (!doc->InitDoc()) return false;
             doc->SetDocPath(path);
             doc->SetSampleName("changed", 1);
             // A refused save leaves the plate changed, so that it can still be saved elsewhere:
             // a plate clean after a refusal counts as written.
             return doc->Commit(true) || !doc->IsDirty();
         },
         "Cannot create file. It cannot be written: Permission denied."},
        {"data export", oldText,
         [](const std::string& path) {
             EvaluatedPlate f;
             ScriptedDialogs ui;
             ui.Pick(path);
             return f.doc.ExportData(ui, false) == 1;
         },
         "Cannot write data. It cannot be written: Permission denied."},
        {"results export", oldText,
         [](const std::string& path) {
             EvaluatedPlate f;
             ScriptedDialogs ui;
             ui.Pick(path);
             return f.doc.ExportResults(ui) == 1;
         },
         "Cannot write data. It cannot be written: Permission denied."},
    };
    for (const Writer& w : writers)
        for (const Target target : {Target::ReadOnly, Target::Writable, Target::Missing}) {
            SCOPED_TRACE(std::string(w.name) + (target == Target::ReadOnly   ? ", read-only file"
                                                : target == Target::Writable ? ", writable file"
                                                                             : ", new file"));
            OpenFolder folder;
            const std::string path = folder.Place("target.txt", w.old, target);
            const bool refused = target == Target::ReadOnly;
            const int status = AsOtherUser([&] {
                ClearLastDocMessage();
                const bool written = w.write(path);
                return refused ? !written && LastDocMessage() == w.message : written && LastDocMessage().empty();
            });
            EXPECT_EQ(status, 0) << (refused ? "not refused with \"" + std::string(w.message) + "\"" : "not written");
            if (refused) {
                EXPECT_EQ(Bytes(path), w.old) << "the old bytes went";
                struct stat st {};
                EXPECT_EQ(::stat(path.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0444u);
            } else {
                EXPECT_NE(Bytes(path), w.old) << "nothing was written";
            }
        }
}

}  // namespace
}  // namespace vyn
