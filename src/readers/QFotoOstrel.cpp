/*
 * Drives the OSTREL readers over a framed link. Select opens the link with EOT, "20" and ENQ and
 * waits for ACK. Each command goes out as STX, text, ETX and a check byte; an ACK accepts it and a
 * NAK or time-out makes it be sent again. Each reply frame is checked and answered with ACK or
 * NAK. Exchange pairs one command with its reply in reply_, QueryStatus reads the status byte and
 * turns its error bits into exceptions, and WaitUntil polls the status. Measure, ReadFilters,
 * WriteFilters and MovePlate open the link, run their commands and end with EOT. On failure, Fail
 * ends the link and returns the status, while shaker_ and scanning_ (set by OpenLink from the "F"
 * reply) pick the command variants and the data block layout.
 */
#include "readers/QFotoOstrel.h"

#include <algorithm>

#include "evaluator/NoValue.h"
#include "platform/core/Clock.h"
#include "platform/core/StringTable.h"
#include "readers/ReaderStrings.h"
#include "plate/ReaderOptionsText.h"
#include "readers/ReaderText.h"
#include "readers/ReaderTiming.h"
#include "readers/TComm.h"

namespace vyn {

namespace {

constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15;
// This is the most text bytes a reply frame may carry between STX and ETX.
constexpr std::size_t kReplyMax = 254;
// This bounds waits on the plate: the scanning readers' plate prompt and WaitUntil when it is
// given a stopwatch.
constexpr long kPlateWaitMs = 28000;
constexpr const char* kSpeeds[4] = {"slow", "normal", "fast", "fastest"};
constexpr const char* kSteps[4] = {"narrow", "normal", "wide", "widest"};

// The check byte is Checksum of the text XORed with ETX, and subtype 0 also inverts every bit. The
// same rule builds outgoing frames and checks replies.
unsigned char FrameCheck(const std::string& text, int subType)
{
    unsigned char x = static_cast<unsigned char>(Checksum(text.data(), text.size()) ^ ETX);
    return subType == 0 ? static_cast<unsigned char>(~x) : x;
}

// These are WaitUntil predicates over the status byte and subtype. NotBusy wants bit 0x02 clear.
// MeasureDone wants 0x02 and 0x04 clear on subtype 0, and on other subtypes 0x04 set with 0x02
// clear. CalibrateDone wants 0x02 and 0x04 clear on subtype 0, and only 0x02 clear on others.
bool NotBusy(int s, int) { return (s & 0x02) == 0; }
bool MeasureDone(int s, int subType) { return subType == 0 ? (s & 0x06) == 0 : (s & 0x04) && !(s & 0x02); }
bool CalibrateDone(int s, int subType) { return subType == 0 ? (s & 0x06) == 0 : (s & 0x02) == 0; }

}  // namespace

// ---- options ------------------------------------------------------------------------------

OstrelOptions OstrelOptions::Parse(const std::string& text)
{
    OstrelOptions o;
    int v[3];
    if (ScanOptionInts(text, "SHAKE", v, 3) == 3) {
        // A value outside its range falls to 0 instead of being clamped, so "SHAKE 300 2 1" means
        // no shaking. All three numbers must be present.
        o.time = v[0] < 0 || v[0] > 255 ? 0 : v[0];
        o.speed = v[1] < 0 || v[1] > 3 ? 0 : v[1];
        o.step = v[2] < 0 || v[2] > 3 ? 0 : v[2];
    }
    return o;
}

std::string OstrelOptions::Format() const
{
    const int t = std::clamp(time, 0, 255);
    // Without shaking the text is empty, and speed and step are not kept.
    if (t == 0) return "";
    return "SHAKE " + std::to_string(t) + " " + std::to_string(std::clamp(speed, 0, 3)) + " " +
           std::to_string(std::clamp(step, 0, 3));
}

std::string OstrelOptions::Describe() const
{
    if (time == 0) return "Without\r\nShaking";
    // Speed and step are clamped before indexing their four-entry name tables.
    return "Shaking\r\ntime " + std::to_string(time) + " [s]\r\n" + kSpeeds[std::clamp(speed, 0, 3)] + "/" +
           kSteps[std::clamp(step, 0, 3)];
}

// ---- driver -------------------------------------------------------------------------------

QFotoOstrel::QFotoOstrel() : subType_(gReaderSubType)
{
    gReaderName = subType_ == 1 ? "OSTREL Scan" : "OSTREL";
    // Subtype 1 runs at 19200 baud and every other subtype at 9600; the remaining line settings
    // are fixed for all subtypes.
    gCommSettings.FixBaud(subType_ == 1 ? 19200 : 9600);
    gCommSettings.FixDataBits(0);
    gCommSettings.FixStopBits(1);
    gCommSettings.FixParity(2);
}

int QFotoOstrel::OptionsDialog(TWindow* parent, std::string& opts)
{
    ReaderOptionsDialogFn dialog = GetReaderOptionsDialog();
    return dialog ? dialog(ReaderOptionsKind::Ostrel, parent, opts) : 0;
}

char* QFotoOstrel::GetOptionsText(char* buffer, int size, const std::string& opts)
{
    CopyTextToBuffer(OstrelOptions::Parse(opts).Describe(), buffer, size);
    return buffer;
}

std::string QFotoOstrel::Frame(const std::string& command, int subType)
{
    std::string f;
    f += STX;
    f += command;
    f += ETX;
    // The check byte covers only the command text, with ETX folded in by FrameCheck and STX left
    // out.
    f += static_cast<char>(FrameCheck(command, subType));
    return f;
}

unsigned char QFotoOstrel::LinkByte(const QStopwatch* watch)
{
    const unsigned char b = ReadTextByte(watch);
    // The line is checked after every byte, so a line fault ends the read at the byte where it
    // shows.
    CheckLine();
    return b;
}

void QFotoOstrel::Select()
{
    Pause(30);
    CheckLine();
    ThrowIfAborted();
    SendBytes(std::string{EOT, '2', '0', ENQ});
    for (int i = 0;; ++i) {
        // At most five bytes are read looking for ACK, and any other byte is discarded.
        if (i >= 5) throw ESerExc(ESerExc::kBadData);
        ThrowIfAborted();
        if (LinkByte(nullptr) == ACK) break;
    }
    Pause(30);
}

void QFotoOstrel::SendCommand(const std::string& command)
{
    QStopwatch watch;
    SendCommand(command, watch);
}

void QFotoOstrel::SendCommand(const std::string& command, const QStopwatch& watch)
{
    // The frame is sent up to three times. A time-out waits 400 ms and a NAK waits 150 ms before
    // resending; any other byte, or a third failure, throws. The stopwatch is shared with the
    // reply read in Exchange.
    const std::string frame = Frame(command, subType_);
    for (int send = 1;; ++send) {
        Pause(30);
        SendBytes(frame);
        unsigned char b = 0;
        try {
            b = LinkByte(&watch);
        } catch (const ESerExc& e) {
            if (e.Code() != ESerExc::kTimeout || send >= 3) throw;
            Pause(400);
            continue;
        }
        if (b == ACK) {
            ThrowIfAborted();
            return;
        }
        if (b != NAK || send >= 3) throw ESerExc(ESerExc::kBadData);
        Pause(150);
    }
}

void QFotoOstrel::ReadReply(const QStopwatch& watch)
{
    // Up to two tries: a check mismatch on the first one answers NAK and reads the whole frame
    // again.
    for (int attempt = 1;; ++attempt) {
        reply_.clear();
        for (int skipped = 0;; ++skipped) {
            // At most 64 bytes are read looking for STX before the reply counts as bad data.
            if (LinkByte(&watch) == STX) break;
            if (skipped >= 63) throw ESerExc(ESerExc::kBadData);
        }
        for (;;) {
            const char c = static_cast<char>(LinkByte(&watch));
            if (c == ETX) break;
            if (reply_.size() >= kReplyMax) throw ESerExc(ESerExc::kBadData);
            reply_ += c;
        }
        const unsigned char expected = FrameCheck(reply_, subType_);
        // Nothing follows the check byte: the reader waits for ACK or NAK.
        const unsigned char check = ReadCheckByte(&watch, expected, 0x7F, true);
        CheckLine();
        // Only the low seven bits of the check byte are compared, matching the 0x7F mask given to
        // ReadCheckByte.
        if ((check & 0x7F) == (expected & 0x7F)) {
            SendBytes(std::string(1, ACK));
            ThrowIfAborted();
            return;
        }
        if (attempt >= 2) throw ESerExc(ESerExc::kBadData);
        SendBytes(std::string(1, NAK));
    }
}

const std::string& QFotoOstrel::Exchange(const std::string& command)
{
    QStopwatch watch;
    // One stopwatch times both the command's acknowledgement and the reply.
    SendCommand(command, watch);
    ReadReply(watch);
    return reply_;
}

void QFotoOstrel::EndLink()
{
    Pause(30);
    CheckLine();
    SendBytes(std::string(1, EOT));
    Pause(30);
}

int QFotoOstrel::QueryStatus()
{
    // The status byte is the reply's second character.
    Exchange("Q");
    // A status reply too short to hold the status byte is as broken as a garbled one.
    if (reply_.size() < 2) throw ESerExc(ESerExc::kBadData);
    const int status = static_cast<unsigned char>(reply_[1]);
    // A status with bits 0x18 clear is returned. Otherwise "E" is sent; if bit 0x10 is set, the
    // low four bits of the E reply's second byte pick the message, so byte 0x35 gives
    // idsDeviceError0 + 5.
    if ((status & 0x18) == 0) return status;
    Exchange("E");
    if ((status & 0x10) && reply_.size() >= 2) {
        SetErrorId(idsDeviceError0 + (reply_[1] & 0x0F));
        throw ESerExc(ESerExc::kComm);
    }
    throw ESerExc(ESerExc::kBadData);
}

void QFotoOstrel::OpenLink(bool askModel)
{
    PostText(idsConnecting);
    ReaderWait(100);
    Select();
    // The replies to "E" and "Q" are read but not examined.
    Exchange("E");
    Exchange("Q");
    if (askModel && subType_ != 0) {
        Exchange("F");
        // rfind with position 0 is a prefix test. A reply starting "FVisRd" sets both flags, and
        // one starting "FSCH" sets only scanning_. Subtype 0 never asks, so it keeps whatever the
        // caller set.
        shaker_ = reply_.rfind("FVisRd", 0) == 0;
        scanning_ = shaker_ || reply_.rfind("FSCH", 0) == 0;
    }
}

int QFotoOstrel::ReadFilterPositions(int* out)
{
    Exchange("Af");
    // The positions count: a stray byte that splits or joins a number would move every
    // wavelength after it to another position.
    if (!IsPrintableText(reply_)) throw ESerExc(ESerExc::kBadData);
    // Slots the reply does not fill stay 0. The count returned is the number of numbers extracted,
    // at most six.
    std::fill(out, out + 6, 0);
    return ExtractNumbers(reply_, out, 6);
}

void QFotoOstrel::WaitUntil(bool (*ready)(int, int), long waitMs, const QStopwatch* limit, bool showCount)
{
    int n = 0;
    for (;;) {
        // Each round waits waitMs before querying. Without a stopwatch there is no time limit, and
        // only a thrown status error ends the wait early.
        if (showCount) PostCount(++n, 0);
        ReaderWait(waitMs);
        if (ready(QueryStatus(), subType_)) return;
        if (limit && limit->Passed(BoundMs(kPlateWaitMs))) throw ESerExc(ESerExc::kBadData);
    }
}

QFotoStatus QFotoOstrel::Fail(const ESerExc& e)
{
    try {
        // An error while ending the link is swallowed, so the status comes from the original
        // failure.
        EndLink();
    } catch (const ESerExc&) {
    }
    return StatusOf(e);
}

QFotoStatus QFotoOstrel::Measure()
{
    // Both flags are cleared first, so a subtype-0 reader, which is never asked "F", runs as a
    // plain reader.
    scanning_ = shaker_ = false;
    try {
        OpenLink(true);
        Exchange("E");
        int filters[6];
        ReadFilterPositions(filters);
        auto position = [&](int wl) {
            for (int i = 0; i < 6; ++i)
                if (filters[i] != 0 && filters[i] == wl) return i + 1;
            SetErrorId(idsWavelengthNotInReader);
            throw ESerExc(ESerExc::kComm);
        };
        const int pos = position(wavelength);
        const int refPos = useReference ? position(refWavelength) : 0;

        // For example, position 2 with reference 4 on a non-scanning subtype-1 reader without
        // shaking gives "Sf2f4c0i1x3s1w1d0G".
        std::string cmd = "Sf" + std::to_string(pos);
        if (useReference) cmd += "f" + std::to_string(refPos);
        if (scanning_) cmd += "i4";
        else if (subType_ != 0) cmd += "c0i1";
        cmd += "x3";
        // The shaking part is sent to non-scanning and shaker readers only. Without shaking it
        // sends speed 1, step 1 and time 0.
        if (!scanning_ || shaker_) {
            const OstrelOptions o = OstrelOptions::Parse(options);
            const bool shake = o.time != 0;
            cmd += "s" + std::to_string(shake ? o.speed : 1) + "w" + std::to_string(shake ? o.step : 1) + "d" +
                   std::to_string(shake ? o.time : 0);
        }
        cmd += "G";
        SendCommand(cmd);

        if (scanning_) {
            QStopwatch limit;
            int n = 0;
            for (;;) {
                PostCount(++n, 0);
                ReaderWait(300);
                // The scanning readers poll every 300 ms until status bit 0x20 is set. The user
                // must then confirm the plate; a refusal, or no progress window, aborts. The whole
                // wait is bounded by kPlateWaitMs.
                if (QueryStatus() & 0x20) {
                    if (!Progress() || !Progress()->ConfirmPlate()) throw ESerExc(ESerExc::kAborted);
                    SendCommand("SgG");
                    break;
                }
                if (limit.Passed(BoundMs(kPlateWaitMs))) throw ESerExc(ESerExc::kBadData);
            }
        }

        PostText(idsStarted);
        ReaderWait(3000);
        // The wait for measurement has no time limit.
        WaitUntil(MeasureDone, 400, nullptr, true);

        int blocks, length, fields, width, first, high;
        // The block layouts are: subtype 0 sends 12 blocks of 43 characters with 8 five-wide
        // fields from offset 3, one column per block. Non-scanning readers send 6 blocks of 64
        // characters with 16 four-wide fields, two columns per block. Scanning readers send 2
        // blocks of 240 characters with 48 five-wide fields, six columns per block.
        if (subType_ == 0) {
            blocks = 12, length = 43, fields = 8, width = 5, first = 3, high = 3600;
        } else if (!scanning_) {
            blocks = 6, length = 64, fields = 16, width = 4, first = 0, high = 4100;
        } else {
            blocks = 2, length = 240, fields = 48, width = 5, first = 0, high = 4100;
        }
        const long overRange = width == 4 ? 9998 : 99998;
        // With a reference the block count doubles: the first half is the main wavelength and the
        // second half is the reference, in the same column order.
        if (useReference) blocks *= 2;
        SendCommand(subType_ == 0 ? (useReference ? "Ad2" : "Ad1") : "Ax");
        const int half = blocks / 2;
        for (int b = 0; b < blocks; ++b) {
            PostCount(b + 1, blocks);
            QStopwatch watch;
            ReadReply(watch);
            if (reply_.size() != static_cast<std::size_t>(length)) throw ESerExc(ESerExc::kBadData);
            ReaderField read[48];
            if (!ReadReaderFields(reply_, static_cast<std::size_t>(first), fields, width, FieldNumber::Integer, read))
                throw ESerExc(ESerExc::kBadData);
            for (int i = 0; i < fields; ++i) {
                // Every field of a block holds a number: a well without one is no block of this reader.
                if (read[i].kind != ReaderField::Number) throw ESerExc(ESerExc::kBadData);
                const long v = static_cast<long>(read[i].value);
                // The reader's over-range code is a well too dark to read, not a reading:
                // taken as a value it would show below the blank. It gets no value, as a
                // reading outside the range does.
                const bool unreadable = (v == overRange && subType_ != 0) || v < -100 || v > high;
                const int reading = unreadable ? kInvalid : static_cast<int>(v);
                int col, row;
                if (subType_ == 0) {
                    col = b % 12, row = i;
                } else if (!scanning_) {
                    // For example, non-scanning block 3, field 10 gives column 3%6*2 + 10/8 = 7
                    // and row 10%8 = 2. Reference block 9 maps to the same well.
                    col = (b % 6) * 2 + i / 8, row = i % 8;
                } else {
                    col = (b % 2) * 6 + i / 8, row = i % 8;
                }
                int& stored = readings_[static_cast<std::size_t>(row * 12 + col)];
                // Reference readings are subtracted from the stored main readings. A main reading
                // that is already invalid stays invalid, and an invalid reference makes the well
                // invalid.
                if (!useReference || b < half) {
                    stored = reading;
                } else if (stored != kInvalid) {
                    stored = reading == kInvalid ? kInvalid : stored - reading;
                }
            }
        }
        EndLink();
        return fsDone;
    } catch (const ESerExc& e) {
        return Fail(e);
    }
}

void QFotoOstrel::AfterMeasure()
{
    // readings_ holds the last Measure's values in thousandths, which are stored here as units,
    // with kInvalid stored as NoValue.
    for (int i = 95; i >= 0; --i) {
        const int r = readings_[static_cast<std::size_t>(i)];
        StoreValue(i / 12, i % 12, r == kInvalid ? NoValue : r * 0.001);
    }
}

QFotoStatus QFotoOstrel::ReadFilters()
{
    try {
        OpenLink(false);
        PostText(idsCheckingFilters);
        int filters[6];
        int n = ReadFilterPositions(filters);
        while (n > 0 && filters[n - 1] == 0) --n;
        SetFilters(filters, n);
        EndLink();
        return fsDone;
    } catch (const ESerExc& e) {
        return Fail(e);
    }
}

QFotoStatus QFotoOstrel::WriteFilters()
{
    scanning_ = shaker_ = false;
    try {
        OpenLink(true);
        Exchange("E");
        PostText(idsStarted);
        for (int p = 1; p <= 6; ++p) {
            PostText(idsStarted);
            ReaderWait(100);
            PostCount(p, 6);
            const int wl = GetFilter(p - 1);
            Exchange("E");
            // The newer readers take the wavelength as three digits at least.
            std::string w = std::to_string(wl);
            // For the newer readers, 95 at position 2 is sent as "Jf2095G". Negative wavelengths
            // are not padded.
            if ((subType_ != 0 || scanning_) && wl >= 0 && w.size() < 3) w.insert(0, 3 - w.size(), '0');
            SendCommand("Jf" + std::to_string(p) + w + "G");
            PostCount(p, 6);
            ReaderWait(300);
            PostText(idsWaiting);
            // Calibration is polled every 800 ms with no time limit.
            WaitUntil(CalibrateDone, 800, nullptr, false);
            PostText(idsSuccess);
        }
        PostText(idsCheckingFilters);
        int filters[6];
        // Positions are read back after writing, so the filter table shows what the reader holds.
        int n = ReadFilterPositions(filters);
        while (n > 0 && filters[n - 1] == 0) --n;
        SetFilters(filters, n);
        EndLink();
        return fsDone;
    } catch (const ESerExc& e) {
        return Fail(e);
    }
}

QFotoStatus QFotoOstrel::MovePlate(bool out)
{
    scanning_ = shaker_ = false;
    try {
        // The stopwatch starts before the link opens, so one kPlateWaitMs budget covers every wait
        // of the move.
        QStopwatch limit;
        OpenLink(true);
        PostText(idsStarted);
        if (shaker_) {
            SendCommand(out ? "Mm0G" : "Mm5000G");
        } else if (scanning_) {
            if (out) {
                // On a scanning reader, moving out takes two commands, with a wait until not busy
                // between them.
                SendCommand("Mx1jG");
                WaitUntil(NotBusy, 300, &limit, false);
                SendCommand("Mx0m3000G");
            } else {
                SendCommand("IG");
            }
        } else {
            SendCommand(out ? "IG" : "Mm2000G");
        }
        WaitUntil(NotBusy, 300, &limit, false);
        EndLink();
        return fsDone;
    } catch (const ESerExc& e) {
        return Fail(e);
    }
}

}  // namespace vyn
