/*
 * Tests how a document loads, saves, reverts and creates plate files, using the demo plate and
 * method library from the source tree. Each test either opens a file through Open, or builds a
 * document from the shared line reader, and then checks the plate, the dirty flag and the last
 * document message. Save failures are forced in two ways: a scoped FileFault at each step of the
 * atomic write, and a process file-size limit. After each forced failure the on-disk file and the
 * folder listing must be unchanged. A TempDir gives each test its own folder, and the Messages
 * fixture clears the last message before every test.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <unistd.h>

#include "QDocTestUtil.h"
#include "StalledFolder.h"
#include "document/LineReader.h"
#include "document/NewPlate.h"
#include "document/PlateFile.h"
#include "platform/core/AtomicFile.h"

namespace vyn {
namespace {

using test::Heard;
using test::W;

// Both paths hang off VYN_SOURCE_DIR, so these tests need the source tree's resources folder at
// run time.
const std::string kDemoPlate = std::string(VYN_SOURCE_DIR) + "/resources/demo/Demo.plt";
const std::string kDemoLibrary = std::string(VYN_SOURCE_DIR) + "/resources/demo/VYN.MTW";

// A scratch folder, emptied and removed when the test ends.
struct TempDir {
    // mkdtemp replaces the six X's in the local buffer itself, so the name is copied into path
    // before the buffer goes out of scope; if creation fails, path is left empty.
    TempDir()
    {
        char name[] = "/tmp/vyn_qdoc_XXXXXX";
        path = ::mkdtemp(name) ? name : "";
    }
    // Unlinks only the names Files() lists directly inside the folder, then removes the folder
    // itself.
    ~TempDir()
    {
        for (const std::string& f : Files()) ::unlink((path + "/" + f).c_str());
        ::rmdir(path.c_str());
    }
    // The readdir order is not specified; the tests compare this against one-name vectors, so the
    // order never matters to them.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d)) {
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
            }
            ::closedir(d);
        }
        return names;
    }
    std::string path;
};

// Returns null when InitDoc fails; the reason stays in LastDocMessage, which the callers print or
// compare.
std::unique_ptr<QDoc> Open(const std::string& path)
{
    auto doc = std::make_unique<QDoc>();
    doc->SetDocPath(path);
    if (!doc->InitDoc()) return nullptr;
    return doc;
}

// Renders the plate as its file block, so two documents can be compared as text rather than field
// by field.
std::string Block(QDoc& doc)
{
    std::string block;
    RenderPlateBlock(doc.GetPlate(), pwPlate, block);
    return block;
}

struct Messages : ::testing::Test {
    // Clearing before each test keeps a message from an earlier test from satisfying an
    // expectation here.
    void SetUp() override { ClearLastDocMessage(); }
};

using QDocFile = Messages;

// Blank 0.05 subtracted, the standards on the line 0.005 per ng/ml through the origin, each
// sample's replicates 0.01 either side of its signal: the concentrations are the signals'
// means divided by 0.005, worked out by hand.
TEST_F(QDocFile, TheDemoPlateEvaluatesToHandComputedResults)
{
    auto doc = Open(kDemoPlate);
    ASSERT_TRUE(doc) << LastDocMessage();
    EXPECT_FALSE(doc->IsDirty());
    QPlate& p = doc->GetPlate();
    ASSERT_EQ(p.sampleCount, 4);
    EXPECT_EQ(p.measuredCount, 22);
    // A finished run returns 1.
    EXPECT_EQ(doc->CalculatePlate(), 1);
    EXPECT_NEAR(p.blankValue.Number(), 0.05, 1e-15);
    ASSERT_EQ(p.calibr.state, csValid) << p.calibr.message;
    const struct {
        double conc;
        double high;
    } expected[] = {{30, 0}, {60, 1}, {100, 1}, {150, 1}};
    for (int i = 0; i < 4; ++i) {
        const QSample* s = p.GetSample(i);
        ASSERT_EQ(s->ResultCount(), 2) << "sample " << i;
        EXPECT_NEAR(s->results[0].Number(), expected[i].conc, 1e-9) << "sample " << i;
        EXPECT_EQ(s->results[1].Number(), expected[i].high) << "sample " << i;
        EXPECT_EQ(s->resultState, rsCalculated) << "sample " << i;
    }
    // The plate's first calculation result equals the blank, 0.05.
    EXPECT_NEAR(p.calculations.results[0].Number(), 0.05, 1e-15);
    EXPECT_EQ(p.validity, pvValid);
}

TEST_F(QDocFile, ASavedPlateReadsBackEqual)
{
    TempDir dir;
    auto doc = Open(kDemoPlate);
    ASSERT_TRUE(doc);
    doc->CalculatePlate();
    doc->SetSampleName("Patient 1", 0);
    const std::string path = dir.path + "/copy.plt";
    // Moving the path before Commit writes a new file in the scratch folder, leaving the demo
    // resource untouched.
    doc->SetDocPath(path);
    ASSERT_TRUE(doc->Commit()) << LastDocMessage();
    EXPECT_FALSE(doc->IsDirty());
    // Only the target name remains, so the atomic writer's intermediate file was renamed or
    // removed.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"copy.plt"})) << "no temporary file left";

    auto again = Open(path);
    ASSERT_TRUE(again) << LastDocMessage();
    // The read-back plate renders to the same block, and the changed name and measure time survive
    // too.
    EXPECT_EQ(Block(*again), Block(*doc));
    EXPECT_EQ(again->GetPlate().GetSample(0)->ident, "Patient 1");
    EXPECT_EQ(again->GetPlate().measureTime, doc->GetPlate().measureTime);
    again->CalculatePlate();
    EXPECT_NEAR(again->GetPlate().GetSample(3)->results[0].Number(), 150.0, 1e-9);
}

TEST_F(QDocFile, SavingWithoutAPathDoesNothing)
{
    QDoc doc;
    doc.SetDirty();
    EXPECT_FALSE(doc.Commit());
    EXPECT_TRUE(doc.IsDirty());
    // Without a path nothing is attempted, so no message is set and the dirty flag stays.
    EXPECT_EQ(LastDocMessage(), "");
}

TEST_F(QDocFile, AFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.path + "/plate.plt";
    std::string original;
    ASSERT_TRUE(ReadWholeFile(kDemoPlate, original));
    // The test breaks saves on its own copy, never on the resource file.
    ASSERT_TRUE(WriteFileAtomic(path, original));
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    doc->SetSampleName("changed", 1);

    // The disk fails at each step of the save in turn, as a full or broken disk would.
    struct Row {
        FileStep step;
        const char* message;
    };
    const Row rows[] = {
        {FileStep::Open, "Cannot create file."},   {FileStep::Write, "Error writing file."},
        {FileStep::Sync, "Error writing file."},   {FileStep::Close, "Cannot close file."},
        {FileStep::Rename, "Error writing file."},
    };
    for (const Row& r : rows) {
        ClearLastDocMessage();
        bool saved = true;
        {
            // The fault lives only in this block, so it is gone before the file is read back and
            // before the next row.
            FileFault fault(r.step, 1, ENOSPC);
            saved = doc->Commit();
        }
        EXPECT_FALSE(saved) << r.message;
        // The writer's own message and why the disk refused.
        EXPECT_EQ(LastDocMessage(), std::string(r.message) + " It cannot be written: " + std::strerror(ENOSPC) + ".");
        EXPECT_TRUE(doc->IsDirty()) << r.message;
        std::string now;
        ASSERT_TRUE(ReadWholeFile(path, now));
        EXPECT_EQ(now, original) << "the old file is whole: " << r.message;
        EXPECT_EQ(dir.Files(), (std::vector<std::string>{"plate.plt"})) << "no temporary file left: " << r.message;
    }

    // A file-size limit makes every write past 200 bytes fail, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved limits can be put back right after Commit,
    // before the following reads and writes.
    small.rlim_cur = 200;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved_ok = doc->Commit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(LastDocMessage(), std::string("Error writing file. It cannot be written: ") + std::strerror(EFBIG) + ".");
    std::string now;
    ASSERT_TRUE(ReadWholeFile(path, now));
    EXPECT_EQ(now, original) << "the old file is whole";
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"plate.plt"})) << "no temporary file left";

    // With the old limit back the same dirty document saves, and the new sample name appears
    // quoted in the file.
    EXPECT_TRUE(doc->Commit()) << "with room again the save goes through";
    ASSERT_TRUE(ReadWholeFile(path, now));
    EXPECT_NE(now.find("'changed'"), std::string::npos);
}

TEST_F(QDocFile, OpeningFailuresShowTheirMessage)
{
    TempDir dir;
    const struct {
        const char* name;
        const char* content;  // nullptr: no file at all
        const char* message;
        bool stalled = false;  // its folder does not answer (a network share that hangs)
    } rows[] = {
        {"no such file", nullptr, "Cannot open file."},
        {"an empty line", "MNAM 'x';'';\r\n\r\nQEND \r\n", "Unexpected file structure."},
        {"a bad descriptor", "MNAM 'x';'';\r\nDESC ZZ;a;1;\r\nQEND \r\n", "Wrong item description."},
        {"a folder that does not answer", nullptr,
         "Cannot open file. Its folder does not answer (a network folder or a file system that stalls): ", true},
    };
    for (const auto& r : rows) {
        // Stalled rows put the file under the share subfolder that StalledFolder makes
        // unresponsive.
        const std::string path = dir.path + (r.stalled ? "/share/bad.plt" : "/bad.plt");
        ::unlink(path.c_str());
        if (r.content) {
            ASSERT_TRUE(WriteFileAtomic(path, r.content)) << r.name;
        }
        std::unique_ptr<test::StalledFolder> stalled;
        if (r.stalled) {
            ::mkdir((dir.path + "/share").c_str(), 0700);
            stalled = std::make_unique<test::StalledFolder>(dir.path + "/share");
            // Skips the test where the environment cannot make a folder stall.
            if (!stalled->Stalls()) GTEST_SKIP() << stalled->Why();
            // A request left unanswered for a look's bound gives the folder up.
            SetRequestWaitMs(kLookWaitMs);
        }
        ClearLastDocMessage();
        EXPECT_EQ(Open(path), nullptr) << r.name;
        // The wait bound is reset straight after Open, so later rows and tests do not inherit the
        // short look bound.
        SetRequestWaitMs(-1);
        // The message names the file whose folder does not answer.
        EXPECT_EQ(LastDocMessage(), r.stalled ? r.message + path + "." : std::string(r.message)) << r.name;
    }
}

TEST_F(QDocFile, RevertReadsTheFileAgain)
{
    TempDir dir;
    const std::string path = dir.path + "/plate.plt";
    std::string original;
    ASSERT_TRUE(ReadWholeFile(kDemoPlate, original));
    ASSERT_TRUE(WriteFileAtomic(path, original));
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    // The view records the notifications the document sends.
    auto* view = new test::RecordingView(*doc);
    const QPlate* plate = &doc->GetPlate();
    const std::string before = Block(*doc);
    // All 96 wells selected; clearing them leaves the plate with no samples, so the revert has
    // something to restore.
    std::vector<unsigned char> all(96, 1);
    doc->ClearSelectedWells(all);
    ASSERT_EQ(doc->GetPlate().sampleCount, 0);
    // Dropping what the clear produced leaves only the revert's notifications to compare.
    view->heard.clear();

    EXPECT_TRUE(doc->Revert());
    EXPECT_FALSE(doc->IsDirty());
    // Revert reloads into the same QPlate object rather than replacing it.
    EXPECT_EQ(&doc->GetPlate(), plate) << "views keep their pointer to the plate";
    EXPECT_EQ(Block(*doc), before);
    EXPECT_EQ(view->heard, (std::vector<Heard>{{vnPlateChanged, 0}}));
    // The last well, 95, is marked changed, so the change set covers the whole plate after a
    // revert.
    EXPECT_TRUE(doc->GetPlate().rst.WellChanged(95));

    // A file that has gone leaves the plate as it is, and the document dirty.
    doc->SetSampleName("kept", 0);
    ::unlink(path.c_str());
    EXPECT_FALSE(doc->Revert());
    EXPECT_EQ(LastDocMessage(), "Cannot open file.");
    EXPECT_EQ(doc->GetPlate().GetSample(0)->ident, "kept");
    EXPECT_TRUE(doc->IsDirty());
}

TEST_F(QDocFile, ANewPlateComesFromTheChosenMethodAndRevertsToIt)
{
    std::string library;
    ASSERT_TRUE(ReadWholeFile(kDemoLibrary, library));
    // With no document path, InitDoc builds the plate from the method the global reader is
    // positioned at; the sample limit of 2 caps how many sequential samples it places.
    gPlateLineReader.OpenMemory(library);  // positioned at the first method
    gSeqSampleLimit = 2;
    QDoc doc;
    ASSERT_TRUE(doc.InitDoc()) << LastDocMessage();
    // Both globals are reset immediately, so the other tests and the empty document below see a
    // closed reader and no limit.
    gPlateLineReader.Close();
    gSeqSampleLimit = -1;
    EXPECT_EQ(doc.GetPlate().methodName, "Demo Linear");
    EXPECT_EQ(doc.GetPlate().sampleCount, 2) << "the first two sequential samples";
    const std::string fresh = Block(doc);

    // Places a new sample from the third descriptor on H1 to H4; with no file behind the document,
    // Revert must rebuild the same fresh plate as InitDoc did.
    doc.PlaceNewSampleAt(doc.GetPlate().descs[2].get(), W("H1"), W("H4"), false, arSingle);
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_TRUE(doc.Revert());
    EXPECT_EQ(Block(doc), fresh);
    EXPECT_FALSE(doc.IsDirty());

    // After "Empty" the reader stays closed: the new plate has an empty method.
    QDoc empty;
    EXPECT_TRUE(empty.InitDoc());
    EXPECT_EQ(empty.GetPlate().methodName, "");
    EXPECT_EQ(empty.GetPlate().sampleCount, 0);
}

}  // namespace
}  // namespace vyn
