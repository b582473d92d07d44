/*
 * Checks LineReader against a table of byte sequences, each read once from a temporary file and
 * once from memory with the same expected lines. The rows cover CR LF and LF line ends, a CR
 * inside a line being dropped, Ctrl-Z ending the content, NUL bytes kept as content, lines cut at
 * a limit and flagged as overflow, and lines meeting chunk boundaries. CheckLines is the path
 * every row takes: it reads the listed lines, then requires one more read to find the end with no
 * error, and the end to last. Separate tests cover the caller-buffer ReadLine, Seek, failed opens
 * and a folder that stalls after the open.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "StallingFolder.h"
#include "TempFile.h"
#include "document/LineReader.h"
#include "platform/core/AtomicFile.h"

namespace vyn {
namespace {

using test::TempFile;

// One expected line, and whether IsOverflow must be set right after it was read.
struct Line {
    std::string text;
    bool overflow = false;
};

// Each ReadLine of the row is given limit; once lines is used up, the next read must meet the end.
struct Row {
    const char* name;
    std::string bytes;
    std::size_t limit;
    std::vector<Line> lines;  // then the reader is at its end
};

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// Many short lines after a NUL at the very start: everything after the NUL must still come.
Row NulThenManyLines()
{
    // The explicit length 5 keeps the NUL and what follows it, which the plain literal would drop;
    // the 200 lines after it test that the NUL does not end the chunk.
    Row r{"NUL early in a chunk loses nothing after it", std::string("x\0y\r\n", 5), 255,
          {{std::string("x\0y", 3)}}};
    for (int i = 0; i < 200; ++i) {
        std::string l = "line " + std::to_string(i);
        r.bytes += l + "\r\n";
        r.lines.push_back({l});
    }
    return r;
}

std::vector<Row> Rows()
{
    // The chunk rows treat a chunk as 1022 bytes: 1020 bytes plus CR LF fill exactly one, and 1021
    // bytes plus CR LF put the LF in the next chunk.
    return {
        {"CR LF lines", "MNAM 'a';\r\nQEND\r\n", 255, {{"MNAM 'a';"}, {"QEND"}}},
        {"LF-only lines", "one\ntwo\n", 255, {{"one"}, {"two"}}},
        {"last line without line end", "one\r\ntwo", 255, {{"one"}, {"two"}}},
        {"empty lines are lines", "a\r\n\r\n\nb\r\n", 255, {{"a"}, {""}, {""}, {"b"}}},
        {"CR inside a line is dropped", "a\rb\r\r\n", 255, {{"ab"}}},
        {"Ctrl-Z in the middle ends the file", "one\r\ntw\x1ao\r\nthree\r\n", 255,
         {{"one"}, {"tw"}}},
        {"Ctrl-Z at the start of a line", "one\r\n\x1amore\r\n", 255, {{"one"}}},
        {"Ctrl-Z alone", "\x1a", 255, {}},
        {"empty file", "", 255, {}},
        {"NUL bytes are content", std::string("ab\0cd\r\n\0\r\nef", 12), 255,
         {{std::string("ab\0cd", 5)}, {std::string("\0", 1)}, {"ef"}}},
        NulThenManyLines(),
        {"over-long line is cut and flagged, the next line follows", Repeat('a', 300) + "\r\nnext",
         255, {{Repeat('a', 255), true}, {"next"}}},
        {"line of exactly the limit is whole", Repeat('a', 255) + "\r\n", 255,
         {{Repeat('a', 255)}}},
        {"over-long last line without line end", Repeat('a', 300), 255,
         {{Repeat('a', 255), true}}},
        {"line longer than a chunk, no limit", Repeat('b', 2500) + "\r\nz", LineReader::kNoLimit,
         {{Repeat('b', 2500)}, {"z"}}},
        {"CR LF split across two chunks", Repeat('c', 1021) + "\r\nd\r\n", LineReader::kNoLimit,
         {{Repeat('c', 1021)}, {"d"}}},
        {"line end is the last byte of a chunk", Repeat('c', 1020) + "\r\nd", LineReader::kNoLimit,
         {{Repeat('c', 1020)}, {"d"}}},
        {"Ctrl-Z first byte of the second chunk", Repeat('c', 1020) + "\r\n\x1a" + "after",
         LineReader::kNoLimit, {{Repeat('c', 1020)}}},
        {"file of exactly one chunk", Repeat('c', 1020) + "\r\n", LineReader::kNoLimit,
         {{Repeat('c', 1020)}}},
    };
}

void CheckLines(LineReader& reader, const Row& r, const char* source)
{
    SCOPED_TRACE(std::string(r.name) + " (" + source + ")");
    std::string line;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const std::size_t n = reader.ReadLine(line, r.limit);
        // The returned count must match the bytes put in line, NULs included.
        EXPECT_EQ(n, line.size()) << "line " << i;
        EXPECT_EQ(line, r.lines[i].text) << "line " << i << " came back with " << line.size()
                                         << " bytes";
        EXPECT_EQ(reader.IsOverflow(), r.lines[i].overflow) << "line " << i;
        // Even after a last line without a line end, the end is reported only by the read that
        // finds nothing.
        EXPECT_FALSE(reader.IsEnd()) << "line " << i;
    }
    EXPECT_EQ(reader.ReadLine(line, r.limit), 0u);
    EXPECT_EQ(line, "");
    // A row listing too few lines fails here rather than passing silently.
    EXPECT_TRUE(reader.IsEnd()) << "no end after the expected lines";
    EXPECT_FALSE(reader.IsError());
    EXPECT_EQ(reader.ReadLine(line, r.limit), 0u) << "stays at its end";
}

TEST(LineReader, LinesFromFileAndMemoryAlike)
{
    for (const Row& r : Rows()) {
        TempFile file(r.bytes);
        LineReader fromFile(file.Path());
        ASSERT_FALSE(fromFile.IsError()) << r.name;
        CheckLines(fromFile, r, "file");

        // The memory reader gets the same bytes, so file and memory reads must agree row for row.
        LineReader fromMemory;
        fromMemory.OpenMemory(r.bytes);
        CheckLines(fromMemory, r, "memory");
    }
}

TEST(LineReader, CallerBufferIsCutAndTerminated)
{
    LineReader reader;
    reader.OpenMemory("abcdef\r\nxy\r\n");
    char buf[4] = {'?', '?', '?', '?'};
    // The 4-byte buffer holds three characters and the terminator, so "abcdef" comes back as "abc"
    // with 3 and overflow set; the next read gives "xy", so the cut-off "def" is skipped.
    EXPECT_EQ(reader.ReadLine(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_TRUE(reader.IsOverflow());
    EXPECT_EQ(reader.ReadLine(buf, sizeof buf), 2);
    EXPECT_STREQ(buf, "xy");
    EXPECT_FALSE(reader.IsOverflow());
    // At the end the buffer is still terminated, as an empty string.
    EXPECT_EQ(reader.ReadLine(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(reader.IsEnd());
}

TEST(LineReader, SeekBackToTheStartOfTheCurrentLine)
{
    // The second line straddles the first chunk boundary, the third starts in the second
    // chunk: seeking back must find each one's true start.
    const std::string first = Repeat('a', 1000);
    // The first line takes 1000 bytes plus CR LF, so the second starts at 1002; the second takes
    // 100 + 2, so "third" starts at 1104.
    const std::string second = Repeat('b', 100);
    const std::string bytes = first + "\r\n" + second + "\r\nthird\r\nfourth";
    TempFile file(bytes);
    LineReader reader(file.Path());
    std::string line;

    reader.ReadLine(line);
    EXPECT_EQ(reader.GetLineOffset(), 0);
    reader.ReadLine(line);
    EXPECT_EQ(line, second);
    EXPECT_EQ(reader.GetLineOffset(), 1002);
    // Seek(-1) goes back to the start of the line just read, found here across the chunk boundary.
    ASSERT_TRUE(reader.Seek(-1));
    reader.ReadLine(line);
    EXPECT_EQ(line, second) << "the same line comes again";

    reader.ReadLine(line);
    EXPECT_EQ(line, "third");
    EXPECT_EQ(reader.GetLineOffset(), 1104);
    ASSERT_TRUE(reader.Seek(-1));
    reader.ReadLine(line);
    EXPECT_EQ(line, "third");

    ASSERT_TRUE(reader.Seek(0));
    reader.ReadLine(line);
    EXPECT_EQ(line, first);
    ASSERT_TRUE(reader.Seek(1104));
    reader.ReadLine(line);
    EXPECT_EQ(line, "third");
    reader.ReadLine(line);
    EXPECT_EQ(line, "fourth");
    EXPECT_FALSE(reader.IsEnd());
    // "fourth" has no line end, yet its start is still known.
    ASSERT_TRUE(reader.Seek(-1)) << "a last line without line end can be read again";
    reader.ReadLine(line);
    EXPECT_EQ(line, "fourth");

    EXPECT_EQ(reader.ReadLine(line), 0u);
    EXPECT_TRUE(reader.IsEnd());
    // Once the end has been read the reader is closed, so a seek fails and sets the error flag.
    EXPECT_FALSE(reader.Seek(0)) << "a closed reader has nothing to move in";
    EXPECT_TRUE(reader.IsError());
}

TEST(LineReader, SeekInMemoryAndBeyondTheEnd)
{
    LineReader reader;
    reader.OpenMemory("ab\r\ncd\r\n");
    std::string line;
    ASSERT_TRUE(reader.Seek(4));
    reader.ReadLine(line);
    EXPECT_EQ(line, "cd");
    // A seek past the end of the memory succeeds; the read that follows simply meets the end
    // without an error.
    ASSERT_TRUE(reader.Seek(400));
    EXPECT_EQ(reader.ReadLine(line), 0u);
    EXPECT_TRUE(reader.IsEnd());
    EXPECT_FALSE(reader.IsError());

    reader.OpenMemory("ab\r\n");
    // Any negative offset other than -1 is refused and leaves the reader closed.
    EXPECT_FALSE(reader.Seek(-5)) << "no offset before the file";
    EXPECT_TRUE(reader.IsError());
    EXPECT_TRUE(reader.IsEnd());
}

TEST(LineReader, OpenAndReadFailuresLeaveItClosedInError)
{
    // A reader that was never opened counts as both at its end and in error.
    LineReader closed;
    EXPECT_TRUE(closed.IsEnd());
    EXPECT_TRUE(closed.IsError());

    LineReader missing("/nonexistent/dir/VYN.MTW");
    EXPECT_TRUE(missing.IsEnd());
    // GetError keeps the errno of the failed open.
    EXPECT_EQ(missing.GetError(), ENOENT);
    std::string line = "old";
    EXPECT_EQ(missing.ReadLine(line), 0u);
    // A read on a closed reader empties the caller's line as well.
    EXPECT_EQ(line, "");

    // A directory is refused as it is opened, as a pipe or a device would be.
    LineReader dir("/tmp");
    EXPECT_EQ(dir.GetError(), EISDIR);
    EXPECT_TRUE(dir.IsEnd());
    EXPECT_EQ(dir.ReadLine(line), 0u);
    EXPECT_TRUE(dir.IsError());
    dir.Close();
    // Closing an already closed reader must be harmless.
    dir.Close();

    TempFile file("ok\r\n");
    // The same object can be opened again after an error.
    ASSERT_TRUE(dir.Open(file.Path())) << "reopening clears the flags";
    EXPECT_FALSE(dir.IsError());
    dir.ReadLine(line);
    EXPECT_EQ(line, "ok");
}

// A plate on a folder that answers the open and then never sends the content (a network folder
// that hangs mid-way): the reader gives up within a whole read's bound, says why, and the next
// plate of that folder is given up on at once.
TEST(LineReader, AFolderThatStopsAnsweringAfterTheOpenNeverHoldsTheCaller)
{
    char made[] = "/tmp/vyn-reader-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string path = std::string(made) + "/Demo.plt";
    std::optional<test::StallingFolder> folder(std::in_place, made);
    // Skipped where the test cannot set up a stalling folder, with its reason.
    if (!folder->Works()) GTEST_SKIP() << folder->Why();
    folder->Put("Demo.plt", "PLAT;1\r\nWELL;A1\r\n");
    folder->Stall(test::StallingFolder::Answers::LooksAndOpens);
    // A request left unanswered for a look's bound gives the folder up.
    SetRequestWaitMs(kLookWaitMs);
    struct Back {
        ~Back() { SetRequestWaitMs(-1); }
    } back;
    // Read on a thread of the test's own, so that a reader that waits for good fails the test
    // instead of holding it; it ends once the folder is unmounted.
    auto read = [path] {
        LineReader reader;
        std::string line;
        if (reader.Open(path)) reader.ReadLine(line);
        return reader.IsError() ? ReadFaultText(reader.GetError()) : "read: " + line;
    };
    // The first bound allows one look's wait plus 1500 ms; the 500 ms bound checks that the second
    // read of the same folder is given up at once.
    for (const int boundMs : {kLookWaitMs + 1500, 500}) {
        std::packaged_task<std::string()> task(read);
        std::future<std::string> said = task.get_future();
        std::thread reader(std::move(task));
        const bool ended = said.wait_for(std::chrono::milliseconds(boundMs)) == std::future_status::ready;
        if (!ended) {
            ADD_FAILURE() << "the reader waited on the folder (bound " << boundMs << " ms)";
            // Unmounting the folder ends the stuck read, so join can return before the loop is
            // left.
            folder.reset();
            reader.join();
            break;
        }
        reader.join();
        // The error text must say that the folder does not answer, not merely that reading failed.
        EXPECT_NE(said.get().find("does not answer"), std::string::npos);
    }
    // The folder is unmounted before its mount point is removed.
    folder.reset();
    ::rmdir(made);
}

}  // namespace
}  // namespace vyn
