// The readers' text scanners and the reader options texts a method may hold: numbers are read
// without overflow, a field that reads gives its number back when written, a plate field is
// read whole or refused, and the options each family reads write back to a text that reads
// the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plate/ReaderOptionsText.h"
#include "readers/QFotoMul.h"
#include "readers/QFotoOstrel.h"
#include "readers/QFotoSlt.h"
#include "readers/ReaderText.h"

namespace {

template <typename Options>
void RoundTrip(const std::string& text)
{
    const Options read = Options::Parse(text);
    const std::string written = read.Format();
    const Options again = Options::Parse(written);
    if (again.Format() != written || again.Describe() != read.Describe()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vyn;
    const std::string text(reinterpret_cast<const char*>(data), size);

    int v[4] = {0, 0, 0, 0};
    const int scanned = ScanOptionInts(text, "SHAKE", v, 3);
    if (scanned < kCutOption || scanned > 3 || v[3] != 0) std::abort();
    // A text whose numbers are cut short gives no family any of them.
    int two[2] = {0, 0};
    if (ScanOptionInts(text, "SHAKE", two, 2) == kCutOption &&
        (SltOptions::Parse(text).time != 0 || MulOptions::Parse(text).time != 0))
        std::abort();
    if (scanned == kCutOption && OstrelOptions::Parse(text).time != 0) std::abort();

    long field = 0;
    if (ParseIntField(text, field)) {
        long back = 0;
        if (!ParseIntField(std::to_string(field), back) || back != field) std::abort();
    }

    // A plate field is read whole or not at all: a number it gives is finite, and a field that
    // reads as a number still does with blanks around it; a row reads only if every field does.
    for (FieldNumber form : {FieldNumber::Integer, FieldNumber::Decimal}) {
        const ReaderField f = ReadReaderField(text, form);
        if (f.kind == ReaderField::Number) {
            if (!std::isfinite(f.value)) std::abort();
            const ReaderField padded = ReadReaderField(" " + text + " ", form);
            if (padded.kind != ReaderField::Number || padded.value != f.value) std::abort();
        }
        ReaderField row[8];
        const int width = size > 0 ? static_cast<int>(data[0] % 7) + 1 : 1;
        if (ReadReaderFields(text, 0, 8, width, form, row)) {
            for (int i = 0; i < 8; ++i) {
                const ReaderField alone = ReadReaderField(std::string_view(text).substr(static_cast<std::size_t>(i * width), static_cast<std::size_t>(width)), form);
                if (alone.kind != row[i].kind || alone.kind == ReaderField::Garbled) std::abort();
            }
        }
    }

    int numbers[7] = {0, 0, 0, 0, 0, 0, -1};
    const int found = ExtractNumbers(text, numbers, 6);
    if (found < 0 || found > 6 || numbers[6] != -1) std::abort();
    for (int i = 0; i < found; ++i)
        if (numbers[i] < 0) std::abort();

    RoundTrip<SltOptions>(text);
    RoundTrip<OstrelOptions>(text);
    RoundTrip<MulOptions>(text);
    return 0;
}
