// The report stream: a 196-byte header, the five band records in band order, then the
// object records band by band in z-order.
#include <algorithm>
#include <cstring>

#include "reports/ByteIO.h"
#include "reports/RPReport.h"
#include "reports/RecordIO.h"

namespace vyn {

// The block gets its own size and the byte length of the kept text as 16-bit words, then the text
// from offset 4. Fitting applies the limit first. std::min still keeps the copy within fieldSize.
void PutStreamHeaderText(std::uint8_t* block, std::uint32_t blockSize, std::size_t fieldSize, const std::string& text,
                         TextLimit limit)
{
    const std::string_view kept = Fitting(text, limit);
    // Zeroing the whole field first leaves a zero after any text shorter than the field, so no
    // bytes of an earlier, longer text remain after it.
    std::memset(block + 4, 0, fieldSize);
    PutU16(block, blockSize);
    // The length counts the bytes kept: a reader that takes so many bytes gets whole characters.
    PutU16(block + 2, static_cast<std::uint32_t>(kept.size()));
    std::memcpy(block + 4, kept.data(), std::min(kept.size(), fieldSize));
}

std::string StreamHeaderText(const std::uint8_t* field, std::size_t fieldSize)
{
    // The scan stops at fieldSize, so a field without a zero yields all of its bytes and never
    // reads past the field.
    std::size_t n = 0;
    while (n < fieldSize && field[n] != 0) ++n;
    return Utf8FromLegacyBytes(std::string_view(reinterpret_cast<const char*>(field), n));
}

// Two passes. Write(nullptr) on each band and object returns the record's size without writing,
// which gives the total length, the largest record and the record count for the header. The second
// pass writes into a buffer of exactly that total, so both passes must visit the records in the
// same order and report the same sizes.
std::vector<std::uint8_t> RPReport::WriteStream() const
{
    std::uint32_t total = kStreamHeaderSize, largest = 0, records = 0;
    for (int i = 0; i < 5; ++i) {
        const auto size = static_cast<std::uint32_t>(Band(i).Write(nullptr));
        total += size;
        largest = std::max(largest, size);
        ++records;
    }
    for (int i = 0; i < 5; ++i) {
        for (const auto& o : Band(i).Objects()) {
            const auto size = static_cast<std::uint32_t>(o->Write(nullptr));
            total += size;
            largest = std::max(largest, size);
            ++records;
        }
    }
    std::vector<std::uint8_t> out(total, 0);
    std::uint8_t* h = out.data();
    PutU32(h + 0, kStreamHeaderSize);
    PutU32(h + 4, total);
    PutU32(h + 8, kStreamFormatMark);
    PutU32(h + 12, kStreamVersion);
    PutU32(h + 16, kStreamHeaderSize);
    // The name block at 20 is 48 bytes: two size words and a 44-byte field. The description block
    // at 68 is 80 bytes with a 76-byte field. It ends at 148, where the record count goes.
    PutStreamHeaderText(h + 20, 48, 44, name_, kReportNameField);
    PutStreamHeaderText(h + 68, 80, 76, description_, kReportDescriptionField);
    PutU32(h + 148, records);
    PutU32(h + 152, largest);
    PutU32(h + 156, static_cast<std::uint32_t>(width_));
    PutU16(h + 160, static_cast<std::uint32_t>(gridX_.Divisions()));
    PutU16(h + 162, static_cast<std::uint32_t>(gridY_.Divisions()));
    std::size_t pos = kStreamHeaderSize;
    for (int i = 0; i < 5; ++i) pos += static_cast<std::size_t>(Band(i).Write(out.data() + pos));
    for (int i = 0; i < 5; ++i)
        for (const auto& o : Band(i).Objects()) pos += static_cast<std::size_t>(o->Write(out.data() + pos));
    return out;
}

int RPReport::ReadStream(const std::uint8_t* data, std::size_t size, std::size_t start)
{
    if (start > size || size - start < kStreamHeaderSize) return 1;
    const std::uint8_t* h = data + start;
    // The words at 66 and 146 are the last two bytes of the name and description fields. Requiring
    // them to be zero means StreamHeaderText always finds a zero inside its field.
    if (GetU32(h) != kStreamHeaderSize || GetU32(h + 8) != kStreamFormatMark || GetU32(h + 12) >= 0x00020000 ||
        GetU16(h + 66) != 0 || GetU16(h + 146) != 0)
        return 1;
    name_ = StreamHeaderText(h + 24, 44);
    description_ = StreamHeaderText(h + 72, 76);
    const std::uint32_t largest = GetU32(h + 152);
    width_ = static_cast<int>(GetU32(h + 156));
    gridX_.SetDivisions(static_cast<int>(GetU16(h + 160)));
    gridY_.SetDivisions(static_cast<int>(GetU16(h + 162)));
    const std::uint32_t count = GetU32(h + 148);
    // Records start where header word 16 says, not necessarily at 196. The 64-bit pos keeps start
    // plus that offset, and every later step, from wrapping.
    std::uint64_t pos = start + static_cast<std::uint64_t>(GetU32(h + 16));
    for (std::uint32_t i = 0; i < count; ++i) {
        if (pos > size || size - pos < 8) return 1;
        const std::uint8_t* rec = data + pos;
        const std::uint32_t recSize = GetU32(rec);
        const std::uint32_t type = GetU32(rec + 4);
        // A record shorter than its own two words would never move the reader on.
        if (recSize < 8 || recSize > size - pos) return 1;
        // A record with neither flag is passed over by its size alone.
        if (type & kBandRecordFlag) {
            const std::uint32_t index = type & 0xFFFF;
            // A band record must have an index from 0 to 4. It must be no larger than the header's
            // largest record, and Band::Read must consume exactly its size.
            if (index > 4 || recSize > largest) return 1;
            RecordReader r(rec, recSize);
            if (Band(static_cast<int>(index)).Read(r) != static_cast<int>(recSize)) return 1;
        } else if (type & kObjectRecordFlag) {
            if (recSize > largest) return 1;
            int bandIndex = -1;
            auto object = RPObject::CreateFromRecord(rec, recSize, bandIndex);
            if (!object || bandIndex < 0 || bandIndex > 4) return 1;
            object->SetOwner(nullptr);
            Band(bandIndex).AddObject(std::move(object));
        }
        pos += recSize;
    }
    // The width taken from the header is checked only here, after all objects are in.
    // SetReportWidth(-1) keeps the value but applies the 720..31680 range and the bands' rightmost
    // extent.
    SetReportWidth(-1);
    for (auto& b : bands_) b->SetBandHeight(-1);
    return 0;
}

}  // namespace vyn
