// Seeds of the targets that read plates, methods, texts and expressions: the demo plate and
// method library the program installs, the plate's text exports, and the method wizard's
// definitions.
#include <string>
#include <vector>

#include "Seeds.h"
#include "document/LineReader.h"
#include "document/PlateFile.h"
#include "document/TextExchange.h"
#include "evaluator/NumFormat.h"
#include "plate/QPlate.h"
#include "plate/TextFieldCodec.h"
#include "tests/method_editors/WizardAnswers.h"

namespace vyn::seeds {

namespace {

// Sets of the wizard's answers, each making other definitions.
std::vector<QWizzState> WizardAnswers()
{
    std::vector<QWizzState> sets;
    QWizzState s = test::TwoThresholds();
    s.colours = {0x0000FF, -1, 0xFF8000, -1, -1, -1, -1};
    s.matrixNames = {"-", "", "+", "", "", "", ""};
    s.exportNames = {"", "", "", "", "", "", "miss"};
    sets.push_back(s);

    s.includeCategory = s.includeValue = s.includeConcentration = true;
    s.separators = {" (", " / ", ")", ""};
    s.valueFormat.format = QNumFormat(nmFixed, 2, 0);
    s.valueFormat.width = 6;
    s.concentrationFormat.format = QNumFormat(nmScientific, 3, 5);
    sets.push_back(s);

    QWizzState od;
    od.valueToCompare = "avg(od)";
    od.includeAbsorbance = true;
    od.absorbanceFormat.format = QNumFormat(nmFixed, 3, 0);
    od.absorbanceFormat.width = 5;
    od.separators = {"OD ", "", "", ""};
    sets.push_back(od);

    QWizzState stored;
    stored.mode = 2;
    stored.thresholds = {"1", "", "3", "", ""};
    stored.thresholdCount = 3;
    stored.valueToCompare = "x";
    stored.categoryNames = {"low", "", "high", "top", "", "", ""};
    sets.push_back(stored);
    return sets;
}

// The demo plate as the program reads it.
void ReadDemoPlate(const std::string& bytes, QPlate& plate)
{
    LineReader reader;
    reader.OpenMemory(bytes);
    int message = 0;
    if (!ReadPlateFile(plate, reader, -1, &message)) Fail("the demo plate does not read: message " + std::to_string(message));
}

}  // namespace

void WriteDocumentSeeds(const fs::path& out, const fs::path& source)
{
    const fs::path demo = source / "resources" / "demo";
    const std::string library = ReadBytes(demo / "VYN.MTW"), demoPlate = ReadBytes(demo / "Demo.plt");
    Put(TargetFolder(out, "fuzz_method_library") / "VYN.MTW", library);

    // The plate and tokenizer targets take their first byte as the decimal character (bit 0)
    // and, for the plate, the sequential limit: 0 is '.' and 1 is ',', both with no limit.
    const fs::path plates = TargetFolder(out, "fuzz_plate_file"), tagged = TargetFolder(out, "fuzz_tagged_lines");
    for (const char first : {0, 1}) {
        const std::string suffix = "-" + std::to_string(first);
        Put(plates / ("Demo" + suffix + ".plt"), first + demoPlate);
        Put(tagged / ("Demo" + suffix + ".plt"), first + demoPlate);
        Put(tagged / ("VYN" + suffix + ".MTW"), first + library);
    }

    // Blocks as another workstation or a hand wrote them: numbers cut short by what follows them
    // ("2,5" under '.', "1,234.5", "2.5x"), whole-number fields holding fractions, and reader
    // options whose numbers are cut, beside the fields that do read.
    const std::string cut = "MNAM 'cut';'';\r\nDSEP '.';\r\nDESC G;BL;32768;'';\r\nBLNK 1;'';'';\r\n"
                            "CALJ 1;0;0;0;0;0;1;5x;10;\r\nWIDT 36.5;22;\r\nDMEA 0;450;0;'SHAKE 10 3.5';\r\n"
                            "DM96 2,5;2.5x;; 2 ;1,234.5;-;.;-1e999;\r\nQEND\r\n";
    for (const char first : {0, 1}) {
        const std::string suffix = "-" + std::to_string(first);
        Put(plates / ("Cut" + suffix + ".plt"), first + cut);
        Put(tagged / ("Cut" + suffix + ".plt"), first + cut);
    }

    // The plate's exports as the text import reads them back. Three bytes lead: the decimal
    // character (bit 0), fixed fields of the cells and of the results (bits 1, 2), where
    // identifications go (bit 3) and transformed values (bit 4); the cell separator; the field
    // widths. The texts are written under the settings those bytes stand for.
    QPlate plate;
    ReadDemoPlate(demoPlate, plate);
    // Identifications as a user types them, one in a script of its own.
    for (int i = 0; i < plate.sampleCount; ++i)
        plate.GetSample(i)->ident = i % 3 == 2 ? "Ärztin Ş. " + std::to_string(i) : "P-" + std::to_string(1000 + i);
    const fs::path texts = TargetFolder(out, "fuzz_text_import");
    struct Settings {
        const char* name;
        unsigned char bits, separator, widths;
    };
    const Settings settings[] = {
        {"tab", 0x00, '\t', 130},
        {"comma-semicolon", 0x01, ';', 130},
        {"fixed", 0x06, ' ', 130},
        {"transformed", 0x10, '\t', 130},
    };
    const char savedDecimal = gDecimalChar;
    const TextFieldSettings savedFields = TextFields();
    for (const Settings& s : settings) {
        gDecimalChar = (s.bits & 1) ? ',' : '.';
        TextFieldSettings& f = TextFields();
        f.cellFixFields = (s.bits >> 1) & 1;
        f.expFixFields = (s.bits >> 2) & 1;
        f.cellSeparator = static_cast<char>(s.separator);
        f.expSeparator = static_cast<char>(s.separator ^ 0x5A);
        f.cellValLen = s.widths % 20 - 2;
        f.expIdLen = s.widths / 8 - 2;
        std::string text{static_cast<char>(s.bits), static_cast<char>(s.separator), static_cast<char>(s.widths)};
        for (int r = 0; r < plate.rows; ++r) text += FormatCellRow(plate, r, (s.bits & 0x10) != 0) + "\r\n";
        Put(texts / (std::string(s.name) + ".txt"), text);
        if (plate.sampleCount > 0) {
            std::string results{static_cast<char>(s.bits), static_cast<char>(s.separator),
                                static_cast<char>(s.widths)};
            for (int i = 0; i < plate.sampleCount; ++i) results += FormatResultLine(*plate.GetSample(i)) + "\r\n";
            Put(texts / (std::string(s.name) + "-results.txt"), results);
        }
    }
    gDecimalChar = savedDecimal;
    TextFields() = savedFields;
    // Exports of another workstation: under the decimal comma read with the point, with thousands
    // separators and units, a tab at a line's end and a field of blanks.
    const std::pair<const char*, std::string> others[] = {
        {"other-comma.txt", std::string{0, '\t', char(130)} + "0,25\t0,5\t1,25\t12,75\r\n1\t2\r\n"},
        {"other-point.txt", std::string{1, '\t', char(130)} + "0.25\t1,234.5\t2.5x\t 2 \t\t1\r\n"},
        {"other-words.txt", std::string{0, '\t', char(130)} + "nan\tinf\t1e999\t-\t.\tabc\t3\t\r\n"},
        // Results under ';' (the cell separator 'a' of the settings byte): identifications and
        // texts quoted where they hold the separator, a quote or a line end, and a quote that
        // never closes.
        {"other-quoted.txt", std::string{1, 'a', char(130)} +
                                 "\"LAB;1011\";280,8\r\n\"say \"\"hi\"\"\";\"two\r\nlines\"\r\n\"unclosed;1\r\nplain;2\r\n"},
    };
    for (const auto& [name, bytes] : others) Put(texts / name, bytes);

    // The wizard's definitions: as its target takes them (the method's mode, then "name=text"
    // lines, a calculation's led by 'C'), and their texts as expressions.
    const fs::path wizard = TargetFolder(out, "fuzz_wizard_settings"), expressions = TargetFolder(out, "fuzz_evaluator");
    int set = 0, expression = 0;
    for (const QWizzState& answers : WizardAnswers()) {
        std::string lines(1, static_cast<char>(answers.mode));
        for (const twostr& d : GeneratedDefinitions(answers)) {
            lines += (IsThresholdName(d.name) ? "C" : "") + d.name + "=" + d.text + "\n";
            if (!d.text.empty()) Put(expressions / ("wizard-" + std::to_string(expression++) + ".txt"), d.text);
        }
        Put(wizard / ("answers-" + std::to_string(set++) + ".txt"), lines);
    }
    // Validations over a missing value (the target's m) in each position of each operator,
    // where the evaluation tries the operands the language skips.
    const char* const missingForms[] = {
        "m >= 15 | nv(m)", "nv(m) | m >= 15", "m > 3 | 1", "(m > 3) * 0 = 0", "m * 0 = 0",
        "!m & x > 1 | t", "m ? 5 : h(1)", "!(m > 0) ? f(m) : v[9]", "m > 0 | (m < 0 & z) | S.f(1)",
        "(m > 3) / z > 0", "m > 0 ? (m < 1 ? 1 : 1) : {1,2}",
        // Calls that leave a missing argument or item out, stand in for it or ask about it.
        "min(m, 50) >= 15", "avg(x, m) > 100 | nv(m)", "cntv(sel(v, m, 10)) = 0", "max(v * 2, m) < 5",
        "category(\"a\", 1, \"b\", m, \"c\") = \"c\"", "avg({x, m}, S.f(m)) < 5", "grb(v)[0] = cntn(v, m)",
    };
    for (const char* form : missingForms) Put(expressions / ("missing-" + std::to_string(expression++) + ".txt"), form);
}

}  // namespace vyn::seeds
