/*
 * Tests the driver for the Slt family of readers over the emulator that ReaderBench provides. Each
 * test builds an emu::Script, starts a QFoto driver on it with Start(script, type, subType) and
 * runs one operation: Measure, ReadFilters or MovePlate. It then checks the plate or filter table
 * the program ends with and the commands the emulator received. The script's framed flag picks the
 * short or the framed dialect, so the two are run side by side. The looping tests reset gReader
 * and emu after each case, so the next Start begins with a fresh reader. The last test checks
 * SltOptions parsing, formatting and description without any reader.
 */
#include "ReaderBench.h"
#include "readers/QFotoSlt.h"

namespace vyn::test {
namespace {

using emu::Fault;

class SltReader : public ReaderBench {
protected:
    // Base script for both dialects: the plate is Ramp(50) and the reference plate is 40 in every
    // well, so a subtracted reference gives plate minus 40 in each well unless a test changes a
    // well.
    emu::Script Script(bool framed)
    {
        emu::Script s;
        s.family = emu::Family::Slt;
        s.framed = framed;
        s.plate = Ramp(50);
        s.refPlate.fill(40);
        return s;
    }
};

TEST_F(SltReader, ShortDialectMeasuresThePlate)
{
    emu::Script s = Script(false);
    s.plate[5] = emu::kNoReading;
    s.plate[17] = 3501;   // beyond the reader's range
    s.plate[18] = -3500;  // the lowest reading there is
    QFoto* d = Start(s, 1, 2);
    EXPECT_EQ(gReaderName, "Sunrise");
    EXPECT_EQ(Measure(d, 405, 0, false), fsDone) << ErrorText();
    std::array<int, 96> expected = s.plate;
    // 3501 is past the reader's range, so the expected plate has no reading in well 17, while the
    // -3500 in well 18 is expected as sent.
    expected[17] = emu::kNoReading;
    ExpectPlate(expected, "short dialect");
    // The short dialect sends the filter as one F command, sends no shaking command when the
    // options are empty, and ends the session with E.
    EXPECT_TRUE(emu->Received("F405"));
    EXPECT_FALSE(emu->Received("Y 20 6"));
    EXPECT_EQ(emu->Commands().back(), "E");
}

TEST_F(SltReader, ShortDialectSendsReferenceAndShaking)
{
    emu::Script s = Script(false);
    QFoto* d = Start(s, 1, 0);
    // With reference 620 and "SHAKE 20 6" the emulator must receive "F405 620" and the shaking
    // command "Y 20 6" carrying the option's two numbers.
    EXPECT_EQ(Measure(d, 405, 620, true, "SHAKE 20 6"), fsDone) << ErrorText();
    std::array<int, 96> expected;
    for (int i = 0; i < 96; ++i) expected[i] = s.plate[i] - 40;
    ExpectPlate(expected, "reference subtracted by the reader");
    EXPECT_TRUE(emu->Received("F405 620"));
    EXPECT_TRUE(emu->Received("Y 20 6"));
}

TEST_F(SltReader, FramedDialectSubtractsTheReference)
{
    emu::Script s = Script(true);
    s.plate[0] = -101;              // below the framed reader's range
    s.refPlate[1] = emu::kNoReading;
    s.refPlate[2] = 1250;           // a reference above the reading gives a negative value
    QFoto* d = Start(s, 1, 0);
    std::array<int, 96> expected;
    for (int i = 0; i < 96; ++i) expected[i] = s.plate[i] - s.refPlate[i];
    // Well 0 (-101) is below range and well 1 has a reference without a reading, so neither has a
    // reading; well 2 gives Ramp's value minus 1250, a negative number.
    expected[0] = emu::kNoReading;
    expected[1] = emu::kNoReading;
    // The reader serves each measurement alike, the second one of a session too.
    for (const char* run : {"framed dialect, first measurement", "framed dialect, second measurement"}) {
        ASSERT_EQ(gComm.Open(), 0) << gComm.LastErrorText();  // as the runner opens it for each operation
        EXPECT_EQ(Measure(d, 405, 620, true, "SHAKE 20 6"), fsDone) << run << ": " << ErrorText();
        EXPECT_TRUE(static_cast<QFotoSlt*>(d)->IsFramed());
        ExpectPlate(expected, run);
    }
    // The framed dialect names each wavelength in its own SW command rather than in one F command.
    EXPECT_TRUE(emu->Received("SW405"));
    EXPECT_TRUE(emu->Received("SW620"));
    // Outside shaking: no carrier move before it, milliseconds on the wire.
    EXPECT_TRUE(emu->Received("SH 2 20000"));
    EXPECT_FALSE(emu->Received("TR1"));
}

TEST_F(SltReader, ReadsFiltersInBothDialects)
{
    struct Case {
        const char* name;
        bool framed;
        std::vector<int> reader;
        std::vector<int> table;
    } cases[] = {
        {"short", false, {405, 450, 492, 620}, {405, 450, 492, 620}},
        {"framed", true, {405, 450, 492, 620}, {405, 450, 492, 620}},
        {"stops at a number out of range", false, {405, 45, 620}, {405}},
        {"at most six", true, {340, 405, 450, 492, 550, 620, 690}, {340, 405, 450, 492, 550, 620}},
    };
    // In the out-of-range case the 45 ends the table after 405, so the 620 behind it is never
    // taken; in the last case the seventh wavelength, 690, is dropped.
    for (const Case& c : cases) {
        emu::Script s = Script(c.framed);
        s.filters = c.reader;
        QFoto* d = Start(s, 1, 0);
        EXPECT_EQ(d->ReadFilters(), fsDone) << c.name << ": " << ErrorText();
        std::vector<int> table;
        for (int i = 0; i < GetFilterCount(); ++i) table.push_back(GetFilter(i));
        EXPECT_EQ(table, c.table) << c.name;
        gComm.Close();
        gReader.reset();
        emu.reset();
    }
}

TEST_F(SltReader, MovesTheCarrier)
{
    struct Case {
        const char* name;
        bool framed;
        bool out;
        const char* command;
    } cases[] = {
        {"short eject", false, true, "TR1"},
        {"short insert", false, false, "TR0"},
        {"framed eject", true, true, "TR0"},
        {"framed insert", true, false, "TR1"},
    };
    // The carrier commands are swapped between the dialects: the short one ejects with TR1 and the
    // framed one with TR0. Each session ends with E or ER according to its dialect.
    for (const Case& c : cases) {
        QFoto* d = Start(Script(c.framed), 1, 0);
        EXPECT_EQ(d->MovePlate(c.out), fsDone) << c.name;
        EXPECT_TRUE(emu->Received(c.command)) << c.name;
        EXPECT_EQ(emu->Commands().back(), c.framed ? "ER" : "E") << c.name;
        gComm.Close();
        gReader.reset();
        emu.reset();
    }
}

TEST_F(SltReader, FailuresEndWithStatusAndMessage)
{
    struct Case {
        const char* name;
        bool framed;
        Fault fault;
        int status;
        const char* message;  // nullptr: the system's text for a lost line
    } cases[] = {
        {"no answer", false, Fault::NoAnswer, fsNoResponse, "Device not responding."},
        {"garbage", false, Fault::Garbage, fsError, "Data garbled."},
        {"line cut mid-plate", false, Fault::CutMidPlate, fsNoResponse, "Device not responding."},
        {"framed line cut mid-plate", true, Fault::CutMidPlate, fsNoResponse, "Device not responding."},
        {"hang-up mid-plate", false, Fault::HangUp, fsError, nullptr},
        {"wrong plate check sum", false, Fault::BadChecksum, fsError, "Data garbled."},
        {"wrong frame check byte", true, Fault::BadChecksum, fsError, "Data garbled."},
        {"short column", false, Fault::BadLength, fsError, "Data garbled."},
        {"missing row", true, Fault::BadLength, fsError, "Data garbled."},
        {"overlong reply", false, Fault::LongLine, fsError, "Data garbled."},
        {"filter refused", false, Fault::Reject, fsError, "Filter(s) not accepted."},
        {"framed filter refused", true, Fault::Reject, fsError, "Filter(s) not accepted."},
        {"reader error", false, Fault::DeviceError, fsError, "E12 Lamp failure"},
        {"framed reader error", true, Fault::DeviceError, fsError, "E12 Lamp failure"},
        {"no plate", false, Fault::NoPlate, fsError, "Insert a plate and click start."},
    };
    // Each fault must give its status and error text. A hang-up leaves a system text, which is
    // only checked to be non-empty.
    for (const Case& c : cases) {
        emu::Script s = Script(c.framed);
        s.fault = c.fault;
        QFoto* d = Start(s, 1, 0);
        EXPECT_EQ(Measure(d, 405, 0, false), c.status) << c.name;
        if (c.message) {
            EXPECT_EQ(ErrorText(), c.message) << c.name;
        } else {
            EXPECT_FALSE(ErrorText().empty()) << c.name;
        }
        gReader.reset();
        emu.reset();
    }
}

TEST_F(SltReader, AbortEndsAWaitingMeasurement)
{
    emu::Script s = Script(false);
    s.busyPolls = 1000000;  // the reader never finishes
    QFoto* d = Start(s, 1, 0);
    // The stopper thread raises abort after 300 ms while Measure keeps polling the always-busy
    // reader on this thread. It is joined before the checks so that it has ended.
    std::thread stopper([d] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        d->abort = true;
    });
    d->SetRequest(nullptr, 8, 12, 405, 0, 0, "");
    const int status = d->Measure();
    stopper.join();
    EXPECT_EQ(status, fsAborted);
    // ConcludeOperation turns the status into the error text, which ErrorText then reads back as
    // "Aborted.".
    QFoto::ConcludeOperation(status);
    EXPECT_EQ(ErrorText(), "Aborted.");
}

TEST(SltOptionsText, ParseFormatDescribe)
{
    struct Case {
        const char* name;
        const char* text;
        int time, where, how;
        const char* formatted;
    } cases[] = {
        {"outside normal", "SHAKE 20 6", 20, 1, 1, "SHAKE 20 6"},
        {"empty: no shaking", "", 0, 0, 0, ""},
        {"time out of range", "SHAKE 300 2", 0, 0, 1, ""},
        {"code out of range", "SHAKE 5 9", 5, 0, 0, "SHAKE 5 1"},
        {"one number only", "SHAKE 5", 0, 0, 0, ""},
    };
    // For each case the parsed time, where and how are checked, along with the text Format gives
    // back. A time of 300 formats as an empty text, and a single number parses to zeros
    // throughout.
    for (const Case& c : cases) {
        const SltOptions o = SltOptions::Parse(c.text);
        EXPECT_EQ(o.time, c.time) << c.name;
        EXPECT_EQ(o.where, c.where) << c.name;
        EXPECT_EQ(o.how, c.how) << c.name;
        EXPECT_EQ(o.Format(), c.formatted) << c.name;
    }
    // Describe puts a blank line break between its parts; with no shaking it gives the two-line
    // "Without Shaking".
    EXPECT_EQ(SltOptions::Parse("SHAKE 20 6").Describe(), "Shaking\r\ntime 20 [s]\r\noutside/normal");
    EXPECT_EQ(SltOptions::Parse("").Describe(), "Without\r\nShaking");
    TempConfigDir dir;  // the driver reads and writes the filter table
    QFotoSlt d;
    // With an 8-byte buffer only the description's first line, "Shaking", comes back: 7 characters
    // and the terminator fill the buffer.
    char small[8];
    EXPECT_STREQ(d.GetOptionsText(small, sizeof small, "SHAKE 20 6"), "Shaking");
}

}  // namespace
}  // namespace vyn::test
