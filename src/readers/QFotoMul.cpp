/*
 * Drives the Multiscan readers over a line protocol in which each command goes out as one CR LF
 * line and is answered by one reply line, read into line_ by ReadLine through Exchange. Measure
 * parses the shaking options, resets with "R", sets step-wise mode and shaking, and then ReadPlate
 * selects the filter and reads eight reply rows of twelve fields into a 96-reading array. With a
 * reference wavelength, a second plate is read and subtracted well by well, and a well invalid on
 * either side stays invalid. Failures travel as ESerExc; Quit sends "Q" before the failures raised
 * here, and Measure turns any failure into a status.
 */
#include "readers/QFotoMul.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "evaluator/NoValue.h"
#include "plate/FilterTable.h"
#include "platform/core/Clock.h"
#include "platform/core/StringTable.h"
#include "readers/ReaderStrings.h"
#include "plate/ReaderOptionsText.h"
#include "readers/ReaderText.h"
#include "readers/ReaderTiming.h"
#include "readers/TComm.h"

namespace vyn {

namespace {
// Indexed by mode 0..2, so every lookup clamps mode first.
constexpr const char* kModes[3] = {"heavy", "normal", "light"};
}

// ---- options ------------------------------------------------------------------------------

MulOptions MulOptions::Parse(const std::string& text)
{
    MulOptions o;
    int v[2];
    // Both numbers after SHAKE must be found, or time and mode keep their zero defaults.
    // Out-of-range values are clamped, not dropped, so "SHAKE 150 7" gives time 99 and mode 2.
    if (ScanOptionInts(text, "SHAKE", v, 2) == 2) {
        o.time = std::clamp(v[0], 0, 99);
        o.mode = std::clamp(v[1], 0, 2);
    }
    // STPW is looked for anywhere in the text, not only after the SHAKE numbers.
    o.stepWise = text.find("STPW") != std::string::npos;
    return o;
}

std::string MulOptions::Format() const
{
    const int t = std::clamp(time, 0, 99);
    std::string s;
    // With time 0 no SHAKE part is written, so the mode is lost. Time 30, mode 1 and step-wise
    // give "SHAKE 30 1 STPW".
    if (t != 0) s = "SHAKE " + std::to_string(t) + " " + std::to_string(std::clamp(mode, 0, 2)) + " ";
    if (stepWise) s += "STPW";
    return s;
}

std::string MulOptions::Describe() const
{
    // Lines are joined with CR LF for a multi-line display. Time is shown as stored, while mode is
    // clamped so the kModes lookup stays in range.
    std::string s = time == 0 ? "Without\r\nShaking\r\n"
                              : "Shaking\r\ntime " + std::to_string(time) + " [s]\r\n" +
                                    kModes[std::clamp(mode, 0, 2)] + "\r\n";
    if (stepWise) s += "step-wise";
    return s;
}

// ---- driver -------------------------------------------------------------------------------

QFotoMul::QFotoMul()
{
    // Any subtype other than 1 or 2 is named RC.
    switch (gReaderSubType) {
    case 1: gReaderName = "Multiscan EX"; break;
    case 2: gReaderName = "Multiscan MS"; break;
    default: gReaderName = "Multiscan RC"; break;
    }
    // Data bits, stop bits and parity are pinned to fixed values, so the user's port settings
    // cannot change them for this reader.
    gCommSettings.FixDataBits(1);
    gCommSettings.FixStopBits(0);
    gCommSettings.FixParity(0);
}

int QFotoMul::OptionsDialog(TWindow* parent, std::string& opts)
{
    ReaderOptionsDialogFn dialog = GetReaderOptionsDialog();
    // When no dialog is registered, the result is 0.
    return dialog ? dialog(ReaderOptionsKind::Mul, parent, opts) : 0;
}

char* QFotoMul::GetOptionsText(char* buffer, int size, const std::string& opts)
{
    // The text is built from the parsed options, so it shows the clamping Parse applies.
    CopyTextToBuffer(MulOptions::Parse(opts).Describe(), buffer, size);
    return buffer;
}

namespace {
// A field read whole, as a reading in thousandths.
int MulReading(const ReaderField& f)
{
    // The negated range test also rejects NaN. For example, 4.25 gives kInvalid and 1.2344 gives
    // 1234.
    if (f.kind != ReaderField::Number || !(f.value >= -0.2 && f.value <= 4.2)) return QFotoMul::kInvalid;
    // Rounded to the nearest thousandth on both sides of zero, so -0.050 stays -50.
    return static_cast<int>(std::lround(f.value * 1000.0));
}
}  // namespace

std::optional<int> QFotoMul::ParseField(std::string_view field)
{
    const ReaderField f = ReadReaderField(field, FieldNumber::Decimal);
    // Only a garbled field gives no result; any other non-number becomes kInvalid through
    // MulReading.
    if (f.kind == ReaderField::Garbled) return std::nullopt;
    return MulReading(f);
}

void QFotoMul::ReadLine(long firstMs)
{
    // line_ is shared with Exchange and Reject, and it holds the last reply until the next read.
    line_.clear();
    QStopwatch watch;
    const long firstLimit = BoundMs(firstMs);
    bool first = true;
    for (;;) {
        unsigned char b = 0;
        if (first) {
            // The first character may take the command's own time; the port's time-out is
            // shorter, so keep asking until that time is spent.
            for (;;) {
                try {
                    b = ReadTextByte(&watch);
                    break;
                } catch (const ESerExc& e) {
                    // Only a time-out is retried, and only until firstLimit has passed; any other
                    // error, or a time-out after the limit, propagates.
                    if (e.Code() != ESerExc::kTimeout || watch.Passed(firstLimit)) throw;
                }
            }
            first = false;
        } else {
            // Bytes after the first get only the port's own time-out, with no retry.
            b = ReadTextByte(&watch);
        }
        // LF ends the line and is not stored. CR is dropped wherever it appears, so an "OK\r\n"
        // reply compares equal to "OK".
        if (b == '\n') return;
        if (b == '\r') continue;
        // A line longer than kLineMax (127) characters is bad data, so line_ never exceeds 127.
        if (line_.size() >= kLineMax) throw ESerExc(ESerExc::kBadData);
        line_ += static_cast<char>(b);
    }
}

const std::string& QFotoMul::Exchange(const std::string& command, long firstMs)
{
    CheckLine();
    Pause(60);
    // The command line and then the reply are shown through PostString. The returned reference
    // stays valid only until the next read replaces line_.
    SendBytes(command + "\r\n");
    PostString(command);
    ReaderWait(100);
    ReadLine(firstMs);
    PostString(line_);
    return line_;
}

void QFotoMul::Quit()
{
    try {
        // Errors while quitting are swallowed, so the caller's own exception is the one reported.
        Exchange("Q");
    } catch (const ESerExc&) {
    }
}

void QFotoMul::Reject(const std::string& command)
{
    // The error text is built before Quit, because Quit's exchange overwrites line_ with its own
    // reply.
    SetErrorText(GetResStringStd(idsRejected) + command + " : " + line_);
    Quit();
    throw ESerExc(ESerExc::kComm);
}

void QFotoMul::ExpectOk(const std::string& command)
{
    // Any reply other than exactly "OK" rejects the command.
    if (Exchange(command) != "OK") Reject(command);
}

int QFotoMul::FilterPosition(int wl)
{
    const int n = GetFilterCount();
    // Positions are 1-based, so a wavelength at filter index 2 gives position 3.
    for (int i = 0; i < n; ++i)
        if (GetFilter(i) == wl) return i + 1;
    SetErrorId(idsWrongFilter);
    Quit();
    throw ESerExc(ESerExc::kComm);
}

int QFotoMul::ReadPlate(int position, int* readings)
{
    ExpectOk("F" + std::to_string(position));
    ExpectOk("A");
    ExpectOk("I");
    // "P" gets 68000 ms for the first character of its reply, which is row 1 of the plate.
    Exchange("P", 68000);
    int valid = 0;
    for (int r = 0; r < 8; ++r) {
        PostCount(r + 1, 8);
        // Each row needs at least 72 characters, which is 12 fields of width 6 starting at 0.
        if (line_.size() < 72) Reject("P");
        ReaderField fields[12];
        if (!ReadReaderFields(line_, 0, 12, 6, FieldNumber::Decimal, fields)) {
            // A row with a field that is not read whole is no row of this plate: no well of it is
            // taken, shifted or cut.
            Quit();
            throw ESerExc(ESerExc::kBadData);
        }
        for (int c = 0; c < 12; ++c) {
            const int v = MulReading(fields[c]);
            // Readings are stored row-major, so row 2, column 3 lands at index 27.
            readings[r * 12 + c] = v;
            if (v != kInvalid) ++valid;
        }
        if (r < 7) {
            // Rows 2 to 8 arrive as further lines without a command, each with 6000 ms for its
            // first character.
            ReadLine(6000);
            PostString(line_);
        }
    }
    return valid;
}

QFotoStatus QFotoMul::Measure()
{
    try {
        const MulOptions opts = MulOptions::Parse(options);
        // A reply to "R" other than "OK" is not rejected; the 300 ms wait follows only on "OK".
        if (Exchange("R") == "OK") ReaderWait(300);
        ExpectOk(opts.stepWise ? "E1" : "E0");
        if (opts.time != 0) {
            // Mode 0..2 is sent as X1..X3.
            ExpectOk("X" + std::to_string(opts.mode + 1));
            char z[16];
            const int t = opts.time;
            // Z takes two digits: time 7 gives "Z07", time 45 gives "Z45". Parse clamps time to
            // 0..99, so two digits suffice.
            z[0] = 'Z';
            z[1] = static_cast<char>('0' + t / 10);
            z[2] = static_cast<char>('0' + t % 10);
            z[3] = '\0';
            ExpectOk(z);
        }
        std::array<int, 96> plate{};
        int valid = ReadPlate(FilterPosition(wavelength), plate.data());
        if (useReference) {
            std::array<int, 96> ref{};
            ReadPlate(FilterPosition(refWavelength), ref.data());
            // With a reference, only wells valid on both plates are counted again.
            valid = 0;
            for (int i = 0; i < 96; ++i) {
                if (plate[i] == kInvalid || ref[i] == kInvalid) {
                    plate[i] = kInvalid;
                } else {
                    // Readings are in thousandths: 1200 minus 300 gives 900, stored below as 0.9.
                    plate[i] -= ref[i];
                    ++valid;
                }
            }
        }
        // A plate with no valid well at all is bad data.
        if (valid == 0) {
            Quit();
            throw ESerExc(ESerExc::kBadData);
        }
        PostText(idsSuccess);
        ReaderWait(260);
        for (int i = 0; i < 96; ++i)
            StoreValue(i / 12, i % 12, plate[i] == kInvalid ? NoValue : plate[i] * 0.001);
        Exchange("Q");
        return fsDone;
    } catch (const ESerExc& e) {
        // Every ESerExc from the whole sequence, including the final "Q", becomes a status here.
        return StatusOf(e);
    }
}

}  // namespace vyn
