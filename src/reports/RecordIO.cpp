/*
 * Reads and writes the report file's fixed binary records. RecordReader walks a byte buffer with a
 * failure flag that the code here only ever clears. Each Read function checks its record's size
 * fields through the reader before it takes the bytes. The string and source writers fill a
 * caller's buffer and return their padded size; with a null buffer they only compute that size, so
 * a caller can size the buffer first. Texts are read back through the legacy code page conversion.
 */
#include "reports/RecordIO.h"

#include <algorithm>
#include <cstring>

#include "evaluator/NoValue.h"
#include "reports/ByteIO.h"
#include "platform/core/Utf8Text.h"

namespace vyn {

// Seeking past the end clamps the position to the end and fails the reader; a seek within the
// buffer leaves the flag as it was.
void RecordReader::Seek(std::size_t pos)
{
    if (pos > size_) {
        ok_ = false;
        pos_ = size_;
    } else {
        pos_ = pos;
    }
}

// Fails once the reader has failed or fewer than n bytes remain; Seek and Take keep pos_ at most
// size_, so the subtraction cannot wrap.
bool RecordReader::Need(std::size_t n)
{
    if (!ok_ || size_ - pos_ < n) {
        ok_ = false;
        return false;
    }
    return true;
}

const std::uint8_t* RecordReader::Take(std::size_t n)
{
    if (!Need(n)) return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

// Each reader returns 0 when its bytes are missing, so a caller checks Ok rather than the value.
std::uint32_t RecordReader::U8()
{
    const auto* p = Take(1);
    return p ? p[0] : 0;
}
std::uint32_t RecordReader::U16()
{
    const auto* p = Take(2);
    return p ? GetU16(p) : 0;
}
std::uint32_t RecordReader::U32()
{
    const auto* p = Take(4);
    return p ? GetU32(p) : 0;
}
double RecordReader::F64()
{
    const auto* p = Take(8);
    return p ? GetF64(p) : 0.0;
}

// Texts longer than a u16 length cannot be stored; they are cut, at a whole character.
static std::size_t StoredLength(const std::string& s) { return FittingLength(s, ByteLimit(65000)); }

// The 4-byte header, the text and at least one zero byte, rounded to four: (n + 8) rounded down is
// always at least n + 5. For example, 5 text bytes give 12, 4 give 12 with four zeros, and an
// empty text gives 8. The 65000 cap keeps the size within the u16 field.
int CountedStringSize(const std::string& s) { return static_cast<int>((StoredLength(s) + 8) & ~std::size_t{3}); }

int WriteCountedString(std::uint8_t* out, const std::string& s)
{
    const int size = CountedStringSize(s);
    if (out) {
        const std::size_t n = StoredLength(s);
        std::memset(out, 0, static_cast<std::size_t>(size));
        PutU16(out, static_cast<std::uint32_t>(size));
        PutU16(out + 2, static_cast<std::uint32_t>(n));
        std::memcpy(out + 4, s.data(), n);
    }
    return size;
}

// The layout is block size, text length, text and padding. The block must hold the header, the
// text and a zero byte, as every block written by WriteCountedString does.
bool ReadCountedString(RecordReader& r, std::string& s)
{
    const std::size_t start = r.Pos();
    const std::uint32_t block = r.U16();
    const std::uint32_t length = r.U16();
    if (!r.Ok() || block < length + 5 || block < 4) return false;
    const auto* p = r.Take(length);
    if (!p) return false;
    // A report of an older installation holds its texts in the Windows code page; read as UTF-8,
    // its "µg/ml" would keep a byte that begins no character.
    s = Utf8FromLegacyBytes(std::string_view(reinterpret_cast<const char*>(p), length));
    // Skips the padding; a block reaching past the buffer fails the reader, and with it the read.
    r.Seek(start + block);
    return r.Ok();
}

// Eight header bytes (size, kind, column, row, length), the text and at least one zero byte,
// padded to four.
int SourceRecordSize(const QRSource& s) { return static_cast<int>((StoredLength(s.id) + 12) & ~std::size_t{3}); }

int WriteSourceRecord(std::uint8_t* out, const QRSource& s)
{
    const int size = SourceRecordSize(s);
    if (out) {
        const std::size_t n = StoredLength(s.id);
        std::memset(out, 0, static_cast<std::size_t>(size));
        PutU16(out, static_cast<std::uint32_t>(size));
        PutU16(out + 2, static_cast<std::uint32_t>(s.kind));
        out[4] = static_cast<std::uint8_t>(s.column);
        out[5] = static_cast<std::uint8_t>(s.row);
        PutU16(out + 6, static_cast<std::uint32_t>(n));
        std::memcpy(out + 8, s.id.data(), n);
    }
    return size;
}

bool ReadSourceRecord(RecordReader& r, QRSource& s)
{
    const std::size_t start = r.Pos();
    const std::uint32_t block = r.U16();
    const std::uint32_t kind = r.U16();
    const std::uint32_t column = r.U8();
    const std::uint32_t row = r.U8();
    const std::uint32_t length = r.U16();
    // The same check as ReadCountedString makes, with the 8-byte header.
    if (!r.Ok() || block < length + 9) return false;
    const auto* p = r.Take(length);
    if (!p) return false;
    // The kind is stored in 16 bits: 0xFFFF is the unset kind.
    s.kind = static_cast<std::int16_t>(kind);
    // Any stored kind outside -1 to 3 is read as unset.
    if (s.kind < -1 || s.kind > 3) s.kind = -1;
    s.column = static_cast<int>(column);
    s.row = static_cast<int>(row);
    s.id = Utf8FromLegacyBytes(std::string_view(reinterpret_cast<const char*>(p), length));
    r.Seek(start + block);
    return r.Ok();
}

// Eight bytes: kind, decimals, digits and a zero word; a kind of -1 is stored as 0xFFFF. The
// buffer must hold all eight.
void WriteNumFormatRecord(std::uint8_t* out, const RPNumFormat& f)
{
    PutU16(out, static_cast<std::uint32_t>(f.kind) & 0xFFFF);
    PutU16(out + 2, static_cast<std::uint32_t>(f.decimals));
    PutU16(out + 4, static_cast<std::uint32_t>(f.digits));
    PutU16(out + 6, 0);
}

// 0xFFFF, the written form of -1, is read back as -1; the fourth word is skipped.
void ReadNumFormatRecord(RecordReader& r, RPNumFormat& f)
{
    const int kind = static_cast<int>(r.U16());
    const int decimals = static_cast<int>(r.U16());
    const int digits = static_cast<int>(r.U16());
    r.U16();
    f.Set(kind == 0xFFFF ? -1 : kind, decimals, digits);
}

// Fills all kAxisRecordSize bytes: kind, scale and subticks as 16-bit words at 0, 2 and 4, zeros
// up to 24, then low, high and increment as doubles at 24, 32 and 40, and NoValue at 48.
void WriteAxisRecord(std::uint8_t* out, const RPAxisSpec& a)
{
    std::memset(out, 0, kAxisRecordSize);
    PutU16(out, static_cast<std::uint32_t>(a.kind) & 0xFFFF);
    PutU16(out + 2, static_cast<std::uint32_t>(a.scale) & 0xFFFF);
    PutU16(out + 4, static_cast<std::uint32_t>(a.subticks) & 0xFFFF);
    PutF64(out + 24, a.low);
    PutF64(out + 32, a.high);
    PutF64(out + 40, a.increment);
    PutF64(out + 48, NoValue);
}

void ReadAxisRecord(RecordReader& r, RPAxisSpec& a)
{
    const std::size_t start = r.Pos();
    // A record cut short leaves the axis as it was, with the reader failed.
    if (!r.Need(kAxisRecordSize)) return;
    // Kind and scale as the axis takes them; more subticks than an axis can show would only
    // cost time in every painting.
    const int kind = static_cast<int>(r.U16());
    // A stored 0xFFFF, the written -1, is above 1 and so also becomes -1.
    a.kind = kind > 1 ? -1 : kind;
    a.scale = r.U16() == 1 ? 1 : 0;
    a.subticks = std::min(static_cast<int>(r.U16()), kMaxSubticks);
    // Bytes 6 to 23 are skipped.
    r.Seek(start + 24);
    a.low = r.F64();
    a.high = r.F64();
    a.increment = r.F64();
    // Ends at the record's end, whatever the bytes from 48 on hold.
    r.Seek(start + kAxisRecordSize);
}

}  // namespace vyn
