// What a reader's line carries besides its replies: XON and XOFF of a reader with software flow
// control, inside short replies, filter lists, frames and plate lines alike, are no part of any
// reply, so the plate reads as it was sent; a stray byte inside the plate's data is no number
// at all, so the measurement is refused as garbled rather than read shifted or cut. Each reader
// kind over the emulator on a pseudo-terminal, every well compared.
#include "ReaderBench.h"

#include "readers/ReaderText.h"

namespace vyn::test {
namespace {

struct ReaderKind {
    const char* name;
    emu::Family family;
    int type, subType;
    bool framed;
    const char* model;  // type 2: the answer to "F"
    bool readsFilters;
};

const ReaderKind kKinds[] = {
    {"Spectra, short dialect", emu::Family::Slt, 1, 0, false, "", true},
    {"Spectra, framed dialect", emu::Family::Slt, 1, 0, true, "", true},
    {"OSTREL, sub-type 0", emu::Family::Ostrel, 2, 0, false, "", true},
    {"OSTREL, sub-type 1", emu::Family::Ostrel, 2, 1, false, "FPHOTO", true},
    {"OSTREL, scanning reader", emu::Family::Ostrel, 2, 1, false, "FSCH", true},
    {"Multiscan EX", emu::Family::Mul, 5, 1, false, "", false},
};

class ReaderLine : public ReaderBench {
protected:
    emu::Script ScriptOf(const ReaderKind& k, std::vector<emu::LineBytes> lineBytes)
    {
        emu::Script s;
        s.family = k.family;
        s.subType = k.subType;
        s.framed = k.framed;
        s.model = k.model;
        s.plate = Ramp(50);
        s.refPlate.fill(40);
        s.filters = {405, 450, 0, 620, 0, 0};
        if (k.family == emu::Family::Slt) s.filters = {405, 450, 492, 620};
        s.lineBytes = std::move(lineBytes);
        return s;
    }
    QFoto* StartKind(const ReaderKind& k, const emu::Script& s)
    {
        QFoto* d = Start(s, k.type, k.subType);
        // The Multiscan finds its filter positions in the program's table.
        const int filters[] = {340, 405, 450, 620};
        SetFilters(filters, 4);
        return d;
    }
    void Next()
    {
        gComm.Close();
        gReader.reset();
        emu.reset();
    }
};

TEST_F(ReaderLine, FlowControlBytesAreNoPartOfAnyReply)
{
    for (const ReaderKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const emu::Script s = ScriptOf(k, emu::FlowControlBytes());
        QFoto* d = StartKind(k, s);
        // The reference pass reads a second plate; the Spectra reader subtracts it itself.
        EXPECT_EQ(Measure(d, 405, 620, true), fsDone) << ErrorText();
        std::array<int, 96> expected;
        for (int i = 0; i < 96; ++i) expected[i] = s.plate[i] - s.refPlate[i];
        ExpectPlate(expected, k.name);
        if (k.readsFilters) {
            ASSERT_EQ(gComm.Open(), 0) << gComm.LastErrorText();
            SetFilters(nullptr, 0);
            EXPECT_EQ(d->ReadFilters(), fsDone) << ErrorText();
            std::vector<int> table;
            for (int i = 0; i < GetFilterCount(); ++i) table.push_back(GetFilter(i));
            std::vector<int> reader = s.filters;
            while (!reader.empty() && reader.back() == 0) reader.pop_back();
            EXPECT_EQ(table, reader);
        }
        Next();
    }
}

TEST_F(ReaderLine, NoiseInsideThePlateDataIsRefusedAsGarbled)
{
    for (const ReaderKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        QFoto* d = StartKind(k, ScriptOf(k, emu::NoiseBytes()));
        EXPECT_EQ(Measure(d, 405, 0, false), fsError);
        EXPECT_EQ(ErrorText(), "Data garbled.");
        Next();
    }
}

// The one reading of a plate field, for every family's form: a field is one number, or the
// reader's mark of a well without a reading, or garbled; a row is refused for one garbled field
// or for a number that runs on past its last field.
TEST(ReaderPlateFields, AFieldIsOneNumberANumberlessMarkOrGarbled)
{
    using K = ReaderField;
    struct Case {
        const char* name;
        std::string line;
        int count, width;
        FieldNumber form;
        bool read;                 // false: the row is refused
        std::vector<K::Kind> kinds;
        std::vector<double> values;  // of the Number fields, in order
    } cases[] = {
        {"integers with blanks and signs", "  512 -050+1234 3500", 4, 5, FieldNumber::Integer, true,
         {K::Number, K::Number, K::Number, K::Number}, {512, -50, 1234, 3500}},
        {"stars, blanks and a word are no number", "*****     OVER ", 3, 5, FieldNumber::Integer, true,
         {K::NoNumber, K::NoNumber, K::NoNumber}, {}},
        {"a number then noise", "  5#0  150", 2, 5, FieldNumber::Integer, false, {}, {}},
        {"two numbers in one field", " 1 50  150", 2, 5, FieldNumber::Integer, false, {}, {}},
        {"a decimal point in a whole-number field", "  1.5  150", 2, 5, FieldNumber::Integer, false, {}, {}},
        {"a control byte", "  150 \x07 50", 2, 5, FieldNumber::Integer, false, {}, {}},
        {"a byte above ASCII", "  150 \xFE 50", 2, 5, FieldNumber::Integer, false, {}, {}},
        {"the last number runs on", "  150  1500", 2, 5, FieldNumber::Integer, false, {}, {}},
        {"the row goes on after a blank", "  150  150 A", 2, 5, FieldNumber::Integer, true,
         {K::Number, K::Number}, {150, 150}},
        {"a row too short", "  150  15", 2, 5, FieldNumber::Integer, false, {}, {}},
        {"decimals, an exponent and a bare point", " 0.050-0.200   4.2  1e-3  .125", 5, 6, FieldNumber::Decimal, true,
         {K::Number, K::Number, K::Number, K::Number, K::Number}, {0.05, -0.2, 4.2, 0.001, 0.125}},
        {"decimal number then noise", "1.2abc 0.050", 2, 6, FieldNumber::Decimal, false, {}, {}},
        {"a decimal comma", "  1,25 0.050", 2, 6, FieldNumber::Decimal, false, {}, {}},
        {"two signs", " --1.0 0.050", 2, 6, FieldNumber::Decimal, false, {}, {}},
        {"the last decimal cut", " 0.050 0.0505", 2, 6, FieldNumber::Decimal, false, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<ReaderField> fields(static_cast<std::size_t>(c.count));
        const bool read = ReadReaderFields(c.line, 0, c.count, c.width, c.form, fields.data());
        EXPECT_EQ(read, c.read) << c.name;
        if (!read || !c.read) continue;
        std::vector<K::Kind> kinds;
        std::vector<double> values;
        for (const ReaderField& f : fields) {
            kinds.push_back(f.kind);
            if (f.kind == K::Number) values.push_back(f.value);
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
        ASSERT_EQ(values.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_DOUBLE_EQ(values[i], c.values[i]) << c.name << ", field " << i;
    }
}

}  // namespace
}  // namespace vyn::test
