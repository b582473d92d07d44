// The report stream and the report file: byte-exact round trips and a table of damaged input,
// each refused with its message.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReportFixtures.h"
#include <unistd.h>

#include "document/DocShell.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Utf8Text.h"
#include "reports/ByteIO.h"
#include "reports/QRepDoc.h"

namespace vyn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A report with no objects gives a 500-byte stream: a 196-byte header, four 56-byte band records
// and the 80-byte detail record. The header holds the total size at offset 4, the record count of
// 5 at 148, the largest record size of 80 at 152, and the name's length word at 22.
TEST(ReportStream, EmptyReportLayout)
{
    RPReport r;
    r.SetName(std::string(50, 'n'));
    const Bytes s = r.WriteStream();
    ASSERT_EQ(s.size(), 500u);
    EXPECT_EQ(GetU32(s.data() + 4), 500u);
    EXPECT_EQ(GetU32(s.data() + 148), 5u);
    EXPECT_EQ(GetU32(s.data() + 152), 80u);
    EXPECT_EQ(GetU16(s.data() + 22), 42u) << "a 50-character name is stored cut to 42";
    EXPECT_EQ(GetU32(s.data() + 196 + 56 * 2), 80u) << "detail record";
}

// The stream's fields of fixed size keep whole characters of every width: the name and the
// description in their header fields (bytes up to the two closing zeros, the length word counting
// them), the face name of a text box's font in its 32 bytes. A name an older installation wrote
// in the Windows code page reads as the characters it meant.
TEST(ReportStream, FixedFieldsKeepWholeCharacters)
{
    // times returns c repeated n times.
    auto times = [](const std::string& c, std::size_t n) {
        std::string t;
        for (std::size_t i = 0; i < n; ++i) t += c;
        return t;
    };
    // The three characters take 2, 3 and 4 bytes in UTF-8, and the counts straddle each field's
    // size, so the cut must fall between characters at every width.
    for (const std::string c : {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9D\x84\x9E"}) {
        for (const std::size_t count : {10u, 20u, 41u, 100u}) {
            SCOPED_TRACE(std::to_string(count) + " x " + c);
            const std::string text = "a" + times(c, count);
            RPReport r;
            r.SetName(text);
            r.SetDescription(text);
            auto* t = test::Add<RPObjectTextBox>(r, bandDetail, 0, 0, 1000, 300);
            RPLogFont lf = DefaultReportFont();
            lf.SetFace(text);
            t->SetFont(lf);
            const Bytes s = r.WriteStream();
            const struct {
                const char* what;
                std::size_t at, size;
                TextLimit limit;
            } fields[] = {{"name", 24, 44, kReportNameField}, {"description", 72, 76, kReportDescriptionField}};
            for (const auto& f : fields) {
                SCOPED_TRACE(f.what);
                // The field is read at its fixed offset and size. The bytes before the first zero
                // must equal FittingText for the field's limit, and the length word two bytes
                // before the field must count exactly those bytes.
                const std::string field(reinterpret_cast<const char*>(s.data() + f.at), f.size);
                const std::string stored = field.substr(0, field.find('\0'));
                EXPECT_TRUE(IsValidUtf8(stored));
                EXPECT_EQ(stored, FittingText(text, f.limit)) << "as many whole characters as fit";
                EXPECT_EQ(GetU16(s.data() + f.at - 2), stored.size()) << "the length counts the bytes kept";
                EXPECT_EQ(field.find_first_not_of('\0', stored.size()), std::string::npos) << "the rest is zero";
            }
            RPReport back;
            // Reading back gives the same cut name, and the face name, kept in 32 bytes, also
            // comes back as whole characters.
            ASSERT_EQ(back.ReadStream(s.data(), s.size()), 0);
            EXPECT_EQ(back.Name(), FittingText(text, kReportNameField));
            const std::string face = back.Detail().ObjectAt(0)->GetFont()->Face();
            EXPECT_TRUE(IsValidUtf8(face));
            EXPECT_EQ(face, FittingText(text, kFaceNameField));
        }
    }
    // Windows-1252 from an older installation.
    RPReport r;
    r.SetName("x");
    Bytes s = r.WriteStream();
    // A Windows-1252 name is written over the field by hand, with its length. On reading, these
    // bytes, which are not valid UTF-8, are converted as Windows-1252: 0xFC becomes ü and 0xB5
    // becomes µ.
    const std::string legacy = "M\xFCller \xB5g";
    std::copy(legacy.begin(), legacy.end(), s.begin() + 24);
    PutU16(s.data() + 22, static_cast<std::uint32_t>(legacy.size()));
    RPReport back;
    ASSERT_EQ(back.ReadStream(s.data(), s.size()), 0);
    EXPECT_EQ(back.Name(), "M\xC3\xBCller \xC2\xB5g");

    // The texts of its objects too: a unit in a text box, a condition and a sample named in the
    // Windows code page read as the characters they are, not as bytes no character begins.
    RPReport old;
    // The contents, condition and sample id are set directly with Windows-1252 bytes, written, and
    // then expected back as UTF-8.
    auto* box = test::Add<RPObjectTextBox>(old, bandDetail, 0, 0, 1000, 300);
    box->SetContents("='\xB5g/ml \xB0" "C'");
    box->StoreCondition("Id = 'M\xFCller'");
    QRSource sample;
    sample.kind = srSample;
    sample.id = "M\xFCller";
    box->StoreSource(sample);
    const Bytes olds = old.WriteStream();
    RPReport oldBack;
    ASSERT_EQ(oldBack.ReadStream(olds.data(), olds.size()), 0);
    const RPObject* read = oldBack.Detail().ObjectAt(0);
    EXPECT_EQ(read->GetContents(), "='\xC2\xB5g/ml \xC2\xB0" "C'");
    EXPECT_EQ(read->GetCondition(), "Id = 'M\xC3\xBCller'");
    EXPECT_EQ(read->GetSource().id, "M\xC3\xBCller");
}

TEST(ReportStream, RichReportWriteReadWriteIsByteIdentical)
{
    RPReport r;
    test::BuildRichReport(r);
    // Writing, reading and writing again must give the same bytes, so every field the reader keeps
    // goes back to its place.
    const Bytes first = r.WriteStream();
    RPReport back;
    ASSERT_EQ(back.ReadStream(first.data(), first.size()), 0);
    const Bytes second = back.WriteStream();
    EXPECT_EQ(first, second);
    // A few values that would be lost silently by a wrong field order.
    EXPECT_EQ(back.Name(), "Rich report");
    EXPECT_EQ(back.GridY().Divisions(), 12);
    EXPECT_EQ(back.Detail().GetNOfColumns(), 3);
    EXPECT_FALSE(back.Band(bandPageFooter).Enabled());
    const auto& t = static_cast<const RPObjectTextBox&>(*back.Detail().ObjectAt(0));
    EXPECT_EQ(t.GetContents(), "=page");
    EXPECT_EQ(t.GetFormat().decimals, 5);
    EXPECT_EQ(t.GetFont()->Face(), "Courier New");
    EXPECT_EQ(t.GetSource().CellName(), "B12");
    EXPECT_EQ(t.GetTextAlignH(), 2);
    const auto& g = static_cast<const RPObjectGraph&>(*back.Band(bandReportFooter).ObjectAt(1));
    EXPECT_EQ(g.GetAxisX().high, 2000);
    EXPECT_EQ(g.GetCurveWidth(), 3);
    const auto& p = static_cast<const RPObjectPicture&>(*back.Band(bandPageHeader).ObjectAt(0));
    EXPECT_EQ(p.Bits().size(), 7u);
    EXPECT_EQ(p.GetSizeMode(), 2);
}

TEST(ReportStream, ReaderWidensWidthAndHeights)
{
    RPReport r;
    // Stored directly, the width of 100 and the detail height of 500 skip the setters' bounds. The
    // reader raises the width to 720 and the height to 4000, the rectangle's bottom (1000 + 3000).
    r.StoreWidth(100);
    test::Add<RPObjectRectangle>(r, bandDetail, 0, 1000, 10, 3000);
    r.Detail().StoreHeight(500);
    const Bytes s = r.WriteStream();
    RPReport back;
    ASSERT_EQ(back.ReadStream(s.data(), s.size()), 0);
    EXPECT_EQ(back.Width(), 720);
    EXPECT_EQ(back.Detail().StoredHeight(), 4000);
}

// One damaging edit of a valid stream and whether the reader must refuse it.
struct Damage {
    const char* name;
    void (*apply)(Bytes&);
    // What ReadStream must return for the damaged stream: 1 to refuse it, 0 to accept it.
    int expected;
};

// Offset of the first object record when the stream holds the five standard band records: the
// 196-byte header, four 56-byte bands and the 80-byte detail record.
std::size_t FirstObject(const Bytes&) { return 196 + 4 * 56 + 80; }

TEST(ReportStream, HostileStreams)
{
    RPReport rich;
    test::BuildRichReport(rich);
    const Bytes good = rich.WriteStream();
    // Each row damages one field of a valid rich stream. In the header these are the version at 12
    // (0x1FFFF accepted, 0x20000 refused), the format mark at 8, the first-record offset at 16,
    // the record count at 148, the largest-record size at 152 and a byte of each text field's
    // closing zeros. Band records start at 196, and in the first object the type is at +4, the
    // band at +24, the condition block size at +60 and the condition length at +62.
    const std::vector<Damage> rows = {
        {"version 0x20000", [](Bytes& s) { PutU32(s.data() + 12, 0x20000); }, 1},
        {"version 0x1FFFF accepted", [](Bytes& s) { PutU32(s.data() + 12, 0x1FFFF); }, 0},
        {"name not terminated", [](Bytes& s) { s[66] = 'x'; }, 1},
        {"description not terminated", [](Bytes& s) { s[147] = 'x'; }, 1},
        {"bad format mark", [](Bytes& s) { PutU32(s.data() + 8, 0x00100001); }, 1},
        {"truncated header", [](Bytes& s) { s.resize(100); }, 1},
        {"truncated records", [](Bytes& s) { s.resize(s.size() - 30); }, 1},
        {"huge record count", [](Bytes& s) { PutU32(s.data() + 148, 0xFFFFFFFF); }, 1},
        {"first record past the end", [](Bytes& s) { PutU32(s.data() + 16, 0x7FFFFFFF); }, 1},
        {"detail record of 56 bytes", [](Bytes& s) { PutU32(s.data() + 196 + 112, 56); }, 1},
        {"band index 7", [](Bytes& s) { PutU32(s.data() + 196 + 4, 0x00020007); }, 1},
        {"record size 0", [](Bytes& s) { PutU32(s.data() + 196, 0); }, 1},
        {"record larger than the largest", [](Bytes& s) { PutU32(s.data() + 152, 20); }, 1},
        {"object in band 5", [](Bytes& s) { PutU32(s.data() + FirstObject(s) + 24, 5); }, 1},
        {"object type 9", [](Bytes& s) { PutU32(s.data() + FirstObject(s) + 4, 0x00040009); }, 1},
        {"condition block past its record", [](Bytes& s) { PutU16(s.data() + FirstObject(s) + 60, 0xFFF0); }, 1},
        {"condition length past its block", [](Bytes& s) { PutU16(s.data() + FirstObject(s) + 62, 0x4000); }, 1},
    };
    for (const Damage& d : rows) {
        // Every row starts from a fresh copy of the good stream, so each damage is tested alone.
        Bytes s = good;
        d.apply(s);
        RPReport r;
        EXPECT_EQ(r.ReadStream(s.data(), s.size()), d.expected) << d.name;
    }
}

// Values from a file or a clipboard record are bounded as the designer bounds them: lengths
// outside 0..31680 twips refuse the stream; counts, steps and sizes beyond their range are
// clamped, so nothing painted or laid out from them can loop for long or overflow.
TEST(ReportStream, HostileValuesAreRefusedOrClamped)
{
    // The graph's x axis has a low limit of 123.25 and its font has a distinctive face name, so
    // both can be located by searching the written stream.
    RPReport src;
    src.Detail().StoreHeight(3000);
    auto* g = test::Add<RPObjectGraph>(src, bandDetail, 100, 200, 2880, 2000);
    RPAxisSpec ax;
    ax.Set(1, 0, 7, 123.25, 500, 25);
    g->SetAxisX(ax);
    g->SetCurveWidth(2);
    RPLogFont lf = DefaultReportFont();
    lf.SetFace("Hostile Face");
    g->SetFont(lf);
    const Bytes good = src.WriteStream();
    // Places in the stream: the graph's record, its x axis (found by its low limit) and font.
    const std::size_t object = 196 + 4 * 56 + 80;
    // find returns the offset of the first match of the given bytes, or the stream size when there
    // is none; the two ASSERT_LT lines catch that case.
    auto find = [&good](const void* bytes, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        return static_cast<std::size_t>(std::search(good.begin(), good.end(), b, b + n) - good.begin());
    };
    const double low = 123.25;
    // The axis data starts 24 bytes before its low limit and the font 28 bytes before its face
    // name. The graph's own data begins 60 bytes before the axis.
    const std::size_t axis = find(&low, sizeof low) - 24, font = find("Hostile Face", 12) - 28;
    const std::size_t payload = axis - 60;
    ASSERT_LT(font, good.size());
    ASSERT_LT(axis, good.size());
    struct Row {
        const char* name;
        std::size_t at;
        int bits;  // 16 or 32
        std::uint32_t value;
        int refused;
        std::function<int(const RPReport&)> read;  // the value as the report holds it
        int expected;
    };
    auto graph = [](const RPReport& r) -> const RPObjectGraph& {
        return static_cast<const RPObjectGraph&>(*r.Detail().ObjectAt(0));
    };
    // Lengths outside 0..31680 and a negative left refuse the stream (1). The other rows are
    // accepted (0), with the value clamped as it is read: subticks to 64, font height to 32767,
    // band height to 31680, columns into 1..24, and an unknown kind or an out-of-range width or
    // flag to -1 or 0.
    const std::vector<Row> rows = {
        {"height of 2,000,000,000", object + 40, 32, 2000000000u, 1, nullptr, 0},
        {"height of 31681", object + 40, 32, 31681u, 1, nullptr, 0},
        {"height of 31680", object + 40, 32, 31680u, 0, [&](const RPReport& r) { return graph(r).GetHeight(); }, 31680},
        {"negative left", object + 28, 32, 0xFFFFFFFFu, 1, nullptr, 0},
        {"width past the report", object + 36, 32, 0x7FFFFFFFu, 1, nullptr, 0},
        {"65535 subticks", axis + 4, 16, 65535u, 0, [&](const RPReport& r) { return graph(r).GetAxisX().subticks; }, 64},
        {"zero increment", axis + 40, 32, 0u, 0, [&](const RPReport& r) { return graph(r).GetAxisX().RangeError(); }, 1},
        {"axis kind 7", axis, 16, 7u, 0, [&](const RPReport& r) { return graph(r).GetAxisX().kind; }, -1},
        {"font height 2^31 - 1", font, 32, 0x7FFFFFFFu, 0, [&](const RPReport& r) { return graph(r).GetFont()->height; }, 32767},
        {"curve width 65535", payload + 172 + 12, 16, 65535u, 0, [&](const RPReport& r) { return graph(r).GetCurveWidth(); }, 0},
        {"band height 65535", 196 + 8, 32, 65535u, 0, [](const RPReport& r) { return r.Band(bandPageHeader).StoredHeight(); }, 31680},
        {"65535 columns", 196 + 2 * 56 + 56, 16, 65535u, 0, [](const RPReport& r) { return r.Detail().GetNOfColumns(); }, 24},
        {"no columns", 196 + 2 * 56 + 56, 16, 0u, 0, [](const RPReport& r) { return r.Detail().GetNOfColumns(); }, 1},
        {"force new page 9", 196 + 56 + 18, 16, 9u, 0, [](const RPReport& r) { return r.Band(bandReportHeader).GetForceNewPage(); }, 0},
    };
    for (const Row& row : rows) {
        Bytes s = good;
        // The increment is a double: its upper word zero with the lower one gives 0.0.
        if (std::string(row.name) == "zero increment") PutU32(s.data() + row.at + 4, 0);
        // A 16-bit field takes only the low half of value.
        if (row.bits == 16) PutU16(s.data() + row.at, row.value);
        else PutU32(s.data() + row.at, row.value);
        RPReport r;
        ASSERT_EQ(r.ReadStream(s.data(), s.size()), row.refused) << row.name;
        if (row.read) {
            EXPECT_EQ(row.read(r), row.expected) << row.name;
        }
        // Every length the reader kept lies where the designer could have put it.
        for (int b = 0; b < 5; ++b) {
            // The bound is twice kMaxTwips because bottoms are checked, and a bottom adds a top to
            // a height.
            EXPECT_LE(r.Band(b).StoredHeight(), 2 * kMaxTwips) << row.name;
            for (const auto& o : r.Band(b).Objects()) EXPECT_LE(o->TwipsRect().bottom, 2 * kMaxTwips) << row.name;
        }
    }
}

TEST(ReportStream, TextBoxFormatIsCheckedOnReading)
{
    RPReport r;
    auto* t = test::Add<RPObjectTextBox>(r, bandDetail, 0, 0, 100, 100);
    (void)t;
    Bytes s = r.WriteStream();
    // The text box's own data starts after the 60 common bytes, 8 bytes of empty condition and 12
    // of Default source. Its number-format kind lies at +4 and its decimals at +6.
    const std::size_t payload = FirstObject(s) + 60 + 8 + 12;  // common, empty condition, Default source
    PutU16(s.data() + payload + 4, 7);
    PutU16(s.data() + payload + 6, 40);
    RPReport back;
    // A kind of 7 and 40 decimals do not refuse the stream; the reader resets the format as Set
    // does, to kind -1 and 15 decimals.
    ASSERT_EQ(back.ReadStream(s.data(), s.size()), 0);
    const auto& b = static_cast<const RPObjectTextBox&>(*back.Detail().ObjectAt(0));
    EXPECT_EQ(b.GetFormat().kind, -1);
    EXPECT_EQ(b.GetFormat().decimals, 15);
}

struct ScratchFile {
    // The process id in the name keeps concurrent test processes apart. The destructor removes the
    // file whether or not a test wrote it.
    ScratchFile() { path = std::string("/tmp/vyn_report_") + std::to_string(::getpid()) + ".qrp"; }
    ~ScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

using test::ReadAll;
using test::WriteAll;

TEST(ReportFile, SaveAndReopen)
{
    ScratchFile f;
    QRepDoc doc;
    test::BuildRichReport(doc.Report());
    // Commit fails while the document has no path.
    EXPECT_FALSE(doc.Commit()) << "no path";
    doc.SetDocPath(f.path);
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Commit());
    EXPECT_FALSE(doc.IsDirty());
    const Bytes file = ReadAll(f.path);
    const Bytes stream = doc.Report().WriteStream();
    // The file is the report stream behind a 64-byte header that starts with the magic "QRPD" and
    // holds the file size at offset 16.
    ASSERT_EQ(file.size(), stream.size() + 64);
    EXPECT_EQ(GetU32(file.data() + 16), file.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "QRPD");

    QRepDoc again;
    again.SetDocPath(f.path);
    ASSERT_TRUE(again.ReadFile());
    // Reopening and writing again reproduces the saved stream byte for byte.
    EXPECT_EQ(again.Report().WriteStream(), stream);
}

TEST(ReportFile, DamagedFilesGiveTheirMessage)
{
    RPReport r;
    test::BuildRichReport(r);
    const Bytes good = QRepDoc::FileBytes(r);
    struct Row {
        const char* name;
        Bytes bytes;
        bool write;
        const char* message;
    };
    // Each damaged file changes one thing: the magic's fourth byte, a cut at 40 bytes inside the
    // header, the stream's format mark set to zero, or a stream offset at 8 far past the end.
    // moved inserts 16 zero bytes after the header and points the offset at 80, and that file must
    // still read.
    Bytes badMagic = good;
    badMagic[3] = 'X';
    Bytes shortFile(good.begin(), good.begin() + 40);
    Bytes moved = good;  // the stream offset is honoured
    moved.insert(moved.begin() + 64, 16, 0);
    PutU32(moved.data() + 8, 80);
    Bytes badStream = good;
    PutU32(badStream.data() + 64 + 8, 0);
    Bytes offsetPast = good;
    PutU32(offsetPast.data() + 8, 0x7FFFFFF0);
    const std::vector<Row> rows = {
        {"missing file", {}, false, "CANNOT OPEN FILE"},
        {"short file", shortFile, true, "CANNOT READ FILE"},
        {"other magic", badMagic, true, "NOT OUR FILE"},
        {"bad stream", badStream, true, "CANNOT READ FILE"},
        {"stream offset past the end", offsetPast, true, "CANNOT READ FILE"},
        {"moved stream", moved, true, ""},
    };
    // ReadFile succeeds exactly when the row expects no message. The missing-file row writes
    // nothing, so opening fails. The message is cleared first so that one left by an earlier row
    // cannot pass.
    for (const Row& row : rows) {
        ScratchFile f;
        if (row.write) WriteAll(f.path, row.bytes);
        ClearLastDocMessage();
        QRepDoc doc;
        doc.SetDocPath(f.path);
        EXPECT_EQ(doc.ReadFile(), std::string(row.message).empty()) << row.name;
        EXPECT_EQ(LastDocMessage(), row.message) << row.name;
    }
}

TEST(ReportFile, FailedSaveKeepsTheOldFile)
{
    // The first commit writes the empty report, and those bytes are compared after each failed
    // save.
    ScratchFile f;
    QRepDoc doc;
    doc.SetDocPath(f.path);
    ASSERT_TRUE(doc.Commit());
    const Bytes before = ReadAll(f.path);
    test::BuildRichReport(doc.Report());
    const struct {
        FileStep step;
        const char* message;
    } rows[] = {
        {FileStep::Open, "CANNOT CREATE FILE"}, {FileStep::Write, "CANNOT WRITE FILE"},
        {FileStep::Sync, "CANNOT WRITE FILE"},  {FileStep::Close, "CANNOT WRITE FILE"},
        {FileStep::Rename, "CANNOT WRITE FILE"},
    };
    const std::filesystem::path file(f.path);
    for (const auto& r : rows) {
        {
            // While the fault object lives, the chosen step of saving fails. The disk error it
            // gives is EIO, as the expected message shows, and the inner scope ends the fault
            // before the checks.
            FileFault fault(r.step, 1);
            ClearLastDocMessage();
            EXPECT_FALSE(doc.Commit()) << r.message;
        }
        // The report's own message and why the disk refused.
        EXPECT_EQ(LastDocMessage(), std::string(r.message) + ". It cannot be written: " + std::strerror(EIO) + ".");
        // After each failure the old file's bytes are intact, and no temporary file named after
        // it, starting with its name or with a dot and its name, is left in its directory.
        EXPECT_EQ(ReadAll(f.path), before) << r.message;
        for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) {
            const std::string name = e.path().filename().string();
            const std::string own = file.filename().string();
            EXPECT_FALSE(name != own && (name.rfind(own, 0) == 0 || name.rfind("." + own, 0) == 0))
                << "left behind: " << name;
        }
    }
    // Without a fault the save succeeds and replaces the old bytes.
    EXPECT_TRUE(doc.Commit());
    EXPECT_NE(ReadAll(f.path), before);
}

}  // namespace
}  // namespace vyn
