// A condition of the validation whose truth was taken from a value the plate does not have (a
// control below or above the curve, an empty well, a signal the curve cannot convert) does not
// vouch for the test: the verdict is not valid, and Show status names the condition and what was
// missing. Calculations keep the language's rule (a comparison with a missing value holds) and
// their values; a condition that reads one of them is told that it rests on a missing value.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "TempFile.h"
#include "document/DocShell.h"
#include "evaluator/NoValue.h"

namespace vyn {
namespace {

using Lines = std::vector<std::string>;

// A blank of 0.05 on A1 A2, standards for 5 .. 160 on B1 .. B12 on the line 0.005 per unit, and
// two controls: CTRL1 on C1 C2 at 0.15 (20 units) and CTRL2 on C3 C4 at 0.65 (120 units); E1 E2
// E3 hold plain signals of 0.3. The DM96 line and the definitions are the row's.
std::string ControlPlate(const std::map<int, double>& changed, const std::string& calc, const std::string& vali)
{
    std::map<int, double> v = {{0, 0.05}, {1, 0.05},  {12, 0.075}, {13, 0.075}, {14, 0.1},  {15, 0.1},
                               {16, 0.15}, {17, 0.15}, {18, 0.25},  {19, 0.25},  {20, 0.45}, {21, 0.45},
                               {22, 0.85}, {23, 0.85}, {24, 0.15},  {25, 0.15},  {26, 0.65}, {27, 0.65},
                               {48, 0.3},  {49, 0.3},  {50, 0.3}};
    for (auto [well, x] : changed) {
        if (x == NoValue) v.erase(well);
        else v[well] = x;
    }
    std::string dm = "DM96 ";
    for (int i = 0; i < 96; ++i) {
        if (v.count(i)) {
            std::ostringstream x;
            x << v[i];  // "0.05": the line stays within what a plate file's line holds
            dm += x.str();
        }
        dm += ";";
    }
    return "MNAM 'Controls';'two controls in range';\r\n"
           "DSEP '.';\r\n"
           "DESC G;BL;32768;'Blank';\r\n"
           "DESC SP;ST;16744448;'Standard';\r\n"
           "DESC NP;C;255;'Control';\r\n"
           "BLNK 1;'avg(BL)';'';\r\n" +
           (calc.empty() ? std::string() : "FDEF " + calc + ";\r\n") + "VALI " + vali +
           ";\r\n"
           "CALJ 1;0;0;0;0;0;1;5;10;20;40;80;160;\r\n"
           "QUAN 1;\r\n"
           "SMGL '';2;BL;0;BL;1;\r\n"
           "SMST '';12;ST;12;0;ST;13;0;ST;14;1;ST;15;1;ST;16;2;ST;17;2;ST;18;3;ST;19;3;ST;20;4;ST;21;4;ST;22;5;"
           "ST;23;5;\r\n"
           "SMNF 'CTRL1';G;2;C;24;0;C;25;0;\r\n"
           "SMNF 'CTRL2';G;2;C;26;0;C;27;0;\r\n"
           "DMEA 0;0;0;\r\n" +
           dm + "\r\nQEND \r\n";
}

// The plate file opened as File > Open opens it, and calculated; false with the message when it
// does not open.
::testing::AssertionResult Open(QDoc& doc, const std::string& plateFile)
{
    const test::TempFile file(plateFile);
    doc.SetDocPath(file.Path());
    ClearLastDocMessage();
    if (!doc.InitDoc()) return ::testing::AssertionFailure() << LastDocMessage();
    test::ScriptedReport quiet;
    doc.CalculatePlate(&quiet);
    return ::testing::AssertionSuccess();
}

// The validation lines of Show status, from "validation  : " to the blank line after them.
Lines ValidationLines(QDoc& doc)
{
    test::ScriptedDialogs ui;
    doc.ShowPlateSummary(ui);
    Lines out;
    if (ui.reports.empty()) return out;
    bool in = false;
    for (const std::string& line : ui.reports.front().lines) {
        if (line.rfind("validation  : ", 0) == 0) in = true;
        if (!in) continue;
        if (line.empty()) break;
        out.push_back(line);
    }
    return out;
}

TEST(MissingValueVerdict, AConditionResolvedByAMissingValueDoesNotVouch)
{
    constexpr int C1 = 24, C2 = 25, C3 = 26, C4 = 27, E1 = 48, E3 = 50;
    const std::string inRange = "c1;'CTRL1.conc >= 15 & CTRL1.conc <= 25';c2;'CTRL2.conc >= 100 & CTRL2.conc <= 150'";
    const std::map<int, double> belowCurve = {{C1, 0.06}, {C2, 0.06}};  // 0.01 after the blank: "<std"
    const std::map<int, double> aboveCurve = {{C1, 1.5}, {C2, 1.5}};
    const std::map<int, double> bothBelow = {{C1, 0.06}, {C2, 0.06}, {C3, 0.06}, {C4, 0.06}};
    struct Row {
        const char* name;
        std::map<int, double> wells;
        std::string calc;
        std::string vali;
        int verdict;
        Lines shown;           // Show status from "validation  : " on
        std::string missing;   // the verdict's account for the tool tip and the printed row
    };
    const Row rows[] = {
        {"both controls in range", {}, "", inRange, pvValid,
         {"validation  : valid test", "c1 | Yes", "c2 | Yes"}, ""},
        {"the issue's plate: both controls below the curve", bothBelow, "", inRange, pvInvalid,
         {"validation  : invalid test", "c1 | CTRL1.conc is missing", "c2 | CTRL2.conc is missing"},
         "CTRL1.conc is missing (c1); CTRL2.conc is missing (c2)"},
        {"a control above the curve", aboveCurve, "", inRange, pvInvalid,
         {"validation  : invalid test", "c1 | CTRL1.conc is missing", "c2 | Yes"}, "CTRL1.conc is missing (c1)"},
        {"a condition naming two controls, both missing", bothBelow, "", "both;'CTRL1.conc >= 15 & CTRL2.conc >= 100'",
         pvInvalid, {"validation  : invalid test", "both | CTRL1.conc is missing, CTRL2.conc is missing"},
         "CTRL1.conc is missing, CTRL2.conc is missing (both)"},
        {"an empty well", {{E1, NoValue}}, "", "w;'E1 < 0.5'", pvInvalid,
         {"validation  : invalid test", "w | E1 is missing"}, "E1 is missing (w)"},
        {"an empty well picked from a range", {{E1, NoValue}}, "", "w;'E1E3[0] < 0.5'", pvInvalid,
         {"validation  : invalid test", "w | E1E3[0] is missing"}, "E1E3[0] is missing (w)"},
        {"a signal above the curve through the curve function", {{E3, 2.0}}, "", "k;'catox(E3) > 0'", pvInvalid,
         {"validation  : invalid test", "k | catox(E3) is missing"}, "catox(E3) is missing (k)"},
        {"a missing value carried through arithmetic", belowCurve, "", "r;'CTRL1.conc / CTRL2.conc < 1'", pvInvalid,
         {"validation  : invalid test", "r | CTRL1.conc is missing"}, "CTRL1.conc is missing (r)"},
        {"a range check negated", belowCurve, "", "n;'!(CTRL1.conc < 15 | CTRL1.conc > 25)'", pvInvalid,
         {"validation  : invalid test", "n | CTRL1.conc is missing"}, "CTRL1.conc is missing (n)"},
        {"a missing value as a condition", belowCurve, "", "q;'CTRL1.conc ? 1 : 0'", pvInvalid,
         {"validation  : invalid test", "q | CTRL1.conc is missing"}, "CTRL1.conc is missing (q)"},
        {"a missing value as an operand of &", belowCurve, "", "a;'CTRL1.conc & 1'", pvInvalid,
         {"validation  : invalid test", "a | CTRL1.conc is missing"}, "CTRL1.conc is missing (a)"},
        {"a calculation that compared a missing value", {{E1, NoValue}}, "ok1;'E1 < 0.5'", "v;'ok1'", pvInvalid,
         {"validation  : invalid test", "v | ok1 rests on a missing value"}, "ok1 rests on a missing value (v)"},
        {"a missing control never compared: the branch is skipped", belowCurve, "",
         "s;'CTRL2.conc > 100 | CTRL1.conc > 15'", pvValid, {"validation  : valid test", "s | Yes"}, ""},
        {"a missing value the method accepts in so many words", belowCurve, "",
         "g;'nv(CTRL1.conc) | CTRL1.conc >= 15'", pvValid, {"validation  : valid test", "g | Yes"}, ""},
        // A check that accepts the missing control, whichever side the acceptance stands on.
        {"a missing control accepted after the check", belowCurve, "", "g;'CTRL1.conc >= 15 | nv(CTRL1.conc)'",
         pvValid, {"validation  : valid test", "g | Yes"}, ""},
        {"a check that holds whatever the control reads", belowCurve, "", "g;'CTRL1.conc > 3 | 1'", pvValid,
         {"validation  : valid test", "g | Yes"}, ""},
        {"a check multiplied away", belowCurve, "", "g;'(CTRL1.conc > 3) * 0 = 0'", pvValid,
         {"validation  : valid test", "g | Yes"}, ""},
        {"a check with nothing sound beside it", belowCurve, "", "g;'CTRL1.conc >= 15 | CTRL2.conc < 100'",
         pvInvalid, {"validation  : invalid test", "g | CTRL1.conc is missing"}, "CTRL1.conc is missing (g)"},
        {"a control out of range and another missing", {{C1, 0.06}, {C2, 0.06}, {C3, 0.3}, {C4, 0.3}}, "", inRange,
         pvInvalid, {"validation  : invalid test", "c1 | CTRL1.conc is missing", "c2 | No"},
         "CTRL1.conc is missing (c1)"},
        {"a control without any measured value fails as before", {{C1, NoValue}, {C2, NoValue}}, "", inRange, pvError,
         {"validation  : calculation error", "c1 | *ERROR*", "c2 | Yes"}, ""},
        // A replicate well left empty: the control's concentration comes from the wells it has,
        // as before, and so does a condition or a calculation that averages the replicates itself.
        {"a control with one replicate well empty", {{C2, NoValue}}, "", inRange, pvValid,
         {"validation  : valid test", "c1 | Yes", "c2 | Yes"}, ""},
        {"replicates averaged with one well empty", {{C2, NoValue}}, "", "o;'avg(CTRL1.OD) < 0.5'", pvValid,
         {"validation  : valid test", "o | Yes"}, ""},
        {"a calculation averaging replicates with one well empty", {{C2, NoValue}}, "m;'avg(CTRL1.OD)'",
         "o;'m < 0.5'", pvValid, {"validation  : valid test", "o | Yes"}, ""},
        {"an average that leaves the missing control out", belowCurve, "", "a;'avg(CTRL1.conc, CTRL2.conc) > 100'",
         pvInvalid, {"validation  : invalid test", "a | CTRL1.conc is missing"}, "CTRL1.conc is missing (a)"},
        // Inside braces a control rests as it does as an argument.
        {"the issue's braces: an average and a maximum", belowCurve, "",
         "a;'avg({CTRL1.conc, CTRL2.conc}) > 100';m;'max({CTRL1.conc, 5}) < 10'", pvInvalid,
         {"validation  : invalid test", "a | CTRL1.conc is missing", "m | CTRL1.conc is missing"},
         "CTRL1.conc is missing (a); CTRL1.conc is missing (m)"},
        // A calculation is weighed as the expression that made it: one that does not depend on the
        // missing value it read vouches as the same condition written inline does.
        {"the issue's calculations that do not depend on the empty well", {{E1, NoValue}},
         "z1;'E1 * 0';z4;'E1 < 0.5';z11;'E1 < 0.5 ? 2 : 3';z12;'E1 * 0 + 5'",
         "a;'z1 = 0';b;'z4 * 0 = 0';c;'z11 > 1';d;'z12 = 5'", pvValid,
         {"validation  : valid test", "a | Yes", "b | Yes", "c | Yes", "d | Yes"}, ""},
        {"a calculation built on one that read the empty well", {{E1, NoValue}}, "a;'E1 < 0.5';b;'a * 2'",
         "v;'b >= 0';w;'{1, 2, 3}[a] > 0'", pvValid, {"validation  : valid test", "v | Yes", "w | Yes"}, ""},
        {"calculations whose value the empty well decides", {{E1, NoValue}}, "z12;'E1 * 0 + 5';a;'E1 < 0.5';b;'a * 2'",
         "d;'z12 > 6';v;'b = 2'", pvInvalid,
         {"validation  : invalid test", "d | z12 is missing", "v | b rests on a missing value"},
         "z12 is missing (d); b rests on a missing value (v)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QDoc doc;
        ASSERT_TRUE(Open(doc, ControlPlate(r.wells, r.calc, r.vali)));
        const QPlate& p = doc.GetPlate();
        ASSERT_EQ(p.calibr.state, csValid) << p.calibr.message;
        const QPlateVerdict verdict = p.Verdict();
        EXPECT_EQ(verdict.validity, r.verdict);
        EXPECT_EQ(verdict.reason, "");
        EXPECT_EQ(verdict.missing, r.missing);
        EXPECT_EQ(ValidationLines(doc), r.shown);
    }
}

// Whether the verdict rests on the missing control, worked out by hand for each form: a truth
// rests on a missing value only where it would differ were the value there with some other
// value. The plate is the one above with CTRL1 below the curve (CTRL1.conc is missing), CTRL2 at
// 120 and E1 empty; every row is met in two operand orders, and both give the same verdict.
TEST(MissingValueVerdict, AVerdictRestsOnAMissingValueOnlyWhereItsTruthDoes)
{
    enum Expect { kValid, kNo, kMissing };
    struct Row {
        const char* form;
        const char* swapped;
        Expect expect;
        std::vector<std::string> names;  // what Show status names, in either order, for kMissing
    };
    const std::vector<std::string> m = {"CTRL1.conc"};
    const std::vector<std::string> mAndE1 = {"CTRL1.conc", "E1"};
    const Row rows[] = {
        // | : a sound true operand vouches wherever it stands.
        {"CTRL1.conc >= 15 | nv(CTRL1.conc)", "nv(CTRL1.conc) | CTRL1.conc >= 15", kValid, {}},
        {"CTRL1.conc > 3 | 1", "1 | CTRL1.conc > 3", kValid, {}},
        {"CTRL1.conc >= 15 | CTRL2.conc >= 100", "CTRL2.conc >= 100 | CTRL1.conc >= 15", kValid, {}},
        {"CTRL1.conc | CTRL2.conc", "CTRL2.conc | CTRL1.conc", kValid, {}},
        {"CTRL1.conc >= 15 | E1 < 0.5 | CTRL2.conc >= 100", "CTRL2.conc >= 100 | E1 < 0.5 | CTRL1.conc >= 15",
         kValid, {}},
        {"!(CTRL1.conc >= 15) | CTRL2.conc >= 100", "CTRL2.conc >= 100 | !(CTRL1.conc >= 15)", kValid, {}},
        {"CTRL1.conc * 0 | 1", "1 | 0 * CTRL1.conc", kValid, {}},
        {"CTRL1.conc >= 15 | CTRL2.conc < 100", "CTRL2.conc < 100 | CTRL1.conc >= 15", kMissing, m},
        {"CTRL1.conc | 0", "0 | CTRL1.conc", kMissing, m},
        {"!(CTRL1.conc >= 15) | CTRL2.conc < 100", "CTRL2.conc < 100 | !(CTRL1.conc >= 15)", kMissing, m},
        {"E1 < 0.5 | CTRL1.conc >= 15", "CTRL1.conc >= 15 | E1 < 0.5", kMissing, mAndE1},
        {"CTRL1.conc * 0 | 0", "0 | 0 * CTRL1.conc", kMissing, m},
        // & : a sound false operand settles it wherever it stands.
        {"CTRL1.conc >= 15 & CTRL2.conc < 100", "CTRL2.conc < 100 & CTRL1.conc >= 15", kNo, {}},
        {"CTRL1.conc & 0", "0 & CTRL1.conc", kNo, {}},
        {"!CTRL1.conc & CTRL2.conc < 100", "CTRL2.conc < 100 & !CTRL1.conc", kNo, {}},
        {"!nv(CTRL1.conc) & CTRL1.conc >= 15", "CTRL1.conc >= 15 & !nv(CTRL1.conc)", kNo, {}},
        {"CTRL1.conc >= 15 & CTRL2.conc >= 100", "CTRL2.conc >= 100 & CTRL1.conc >= 15", kMissing, m},
        {"CTRL1.conc & 1", "1 & CTRL1.conc", kMissing, m},
        {"!CTRL1.conc & CTRL2.conc >= 100", "CTRL2.conc >= 100 & !CTRL1.conc", kMissing, m},
        {"CTRL1.conc >= 15 & E1 < 0.5", "E1 < 0.5 & CTRL1.conc >= 15", kMissing, mAndE1},
        // Nested chains.
        {"(CTRL1.conc >= 15 | nv(CTRL1.conc)) & CTRL2.conc >= 100",
         "CTRL2.conc >= 100 & (nv(CTRL1.conc) | CTRL1.conc >= 15)", kValid, {}},
        {"CTRL1.conc >= 15 & CTRL1.conc <= 25 | nv(CTRL1.conc)",
         "nv(CTRL1.conc) | CTRL1.conc <= 25 & CTRL1.conc >= 15", kValid, {}},
        {"(CTRL1.conc >= 15 | E1 < 0.5) & CTRL2.conc < 100", "CTRL2.conc < 100 & (E1 < 0.5 | CTRL1.conc >= 15)",
         kNo, {}},
        // ?: rests on its condition only through the branch taken; the other order is the
        // condition negated with its branches exchanged.
        {"CTRL1.conc >= 15 ? 1 : 0", "!(CTRL1.conc >= 15) ? 0 : 1", kMissing, m},
        {"CTRL1.conc ? 1 : 0", "!CTRL1.conc ? 0 : 1", kMissing, m},
        {"CTRL1.conc >= 15 ? 1 : 1", "!(CTRL1.conc >= 15) ? 1 : 1", kValid, {}},
        {"CTRL1.conc >= 15 ? CTRL2.conc >= 100 : 1", "!(CTRL1.conc >= 15) ? 1 : CTRL2.conc >= 100", kValid, {}},
        {"CTRL1.conc >= 15 ? 1 : CTRL2.conc < 100", "!(CTRL1.conc >= 15) ? CTRL2.conc < 100 : 1", kMissing, m},
        {"CTRL2.conc >= 100 ? 1 : CTRL1.conc >= 15", "CTRL2.conc < 100 ? CTRL1.conc >= 15 : 1", kValid, {}},
        {"CTRL2.conc >= 100 ? CTRL1.conc >= 15 : 1", "CTRL2.conc < 100 ? 1 : CTRL1.conc >= 15", kMissing, m},
        {"nv(CTRL1.conc) ? 1 : CTRL1.conc >= 15", "!nv(CTRL1.conc) ? CTRL1.conc >= 15 : 1", kValid, {}},
        // ! of a missing value is a truth taken from it; ! of nv() is not.
        {"!CTRL1.conc", "!(CTRL1.conc)", kMissing, m},
        {"!!CTRL1.conc", "!(!CTRL1.conc)", kMissing, m},
        {"!nv(CTRL1.conc)", "!(nv(CTRL1.conc))", kNo, {}},
        {"!!nv(CTRL1.conc)", "!(!nv(CTRL1.conc))", kValid, {}},
        // Comparisons: with the missing value itself, and with a truth that rests on it.
        {"CTRL1.conc >= 15", "15 <= CTRL1.conc", kMissing, m},
        {"CTRL1.conc != 3", "3 != CTRL1.conc", kMissing, m},
        {"(CTRL1.conc > 3) = 1", "1 = (CTRL1.conc > 3)", kMissing, m},
        {"(CTRL1.conc > 3) < 5", "5 > (CTRL1.conc > 3)", kValid, {}},
        {"(CTRL1.conc > 3) >= 0", "0 <= (CTRL1.conc > 3)", kValid, {}},
        // Arithmetic: only what cannot depend on the missing value vouches.
        {"(CTRL1.conc > 3) * 0 = 0", "0 = 0 * (CTRL1.conc > 3)", kValid, {}},
        {"CTRL1.conc * 0 = 0", "0 = 0 * CTRL1.conc", kValid, {}},
        {"(CTRL1.conc > 3) + 1 > 0", "0 < 1 + (CTRL1.conc > 3)", kValid, {}},
        {"(CTRL1.conc > 3) / 2 < 1", "1 > (CTRL1.conc > 3) / 2", kValid, {}},
        {"CTRL1.conc * 0 > 5", "5 < 0 * CTRL1.conc", kMissing, m},
        {"CTRL1.conc + 1 > 0", "0 < 1 + CTRL1.conc", kMissing, m},
        {"CTRL1.conc - CTRL2.conc < 1", "-CTRL2.conc + CTRL1.conc < 1", kMissing, m},
        {"CTRL1.conc / CTRL2.conc < 1", "1 > CTRL1.conc / CTRL2.conc", kMissing, m},
        {"2 / (CTRL1.conc > 3) > 0", "0 < 2 / (CTRL1.conc > 3)", kMissing, m},
        {"(CTRL1.conc > 3) - 1 = 0", "0 = -1 + (CTRL1.conc > 3)", kMissing, m},
        {"-CTRL1.conc < 0", "0 > -CTRL1.conc", kMissing, m},
        // Functions: one that asks about presence vouches; one that leaves the missing value out
        // or stands in for it rests on it, whichever place the argument takes.
        {"cntv(CTRL1.conc, CTRL2.conc) = 1", "cntv(CTRL2.conc, CTRL1.conc) = 1", kValid, {}},
        {"cntn(CTRL1.conc, E1) = 0", "cntn(E1, CTRL1.conc) = 0", kNo, {}},
        {"CTRL2.conc >= 100 & cntv(E1E3) >= 2", "cntv(E1E3) >= 2 & CTRL2.conc >= 100", kValid, {}},
        {"min(CTRL1.conc, 50) >= 15", "min(50, CTRL1.conc) >= 15", kMissing, m},
        {"max(CTRL1.conc, 5) < 10", "max(5, CTRL1.conc) < 10", kMissing, m},
        {"avg(CTRL1.conc, CTRL2.conc) > 100", "avg(CTRL2.conc, CTRL1.conc) > 100", kMissing, m},
        {"avg(CTRL1.conc, CTRL2.conc) > 100 | nv(CTRL1.conc)", "nv(CTRL1.conc) | avg(CTRL2.conc, CTRL1.conc) > 100",
         kValid, {}},
        {"std(CTRL1.conc, CTRL2.conc) < 1", "std(CTRL2.conc, CTRL1.conc) < 1", kMissing, m},
        {"avg(CTRL1.conc, CTRL2.conc) < 100", "avg(CTRL2.conc, CTRL1.conc) < 100", kMissing, m},
        {"avg(E1E3) < 0.5", "0.5 > avg(E1E3)", kValid, {}},
        {"avg({CTRL1.conc, CTRL2.conc}) > 100", "avg({CTRL2.conc, CTRL1.conc}) > 100", kMissing, m},
        {"min({CTRL1.conc, 50}) >= 15", "min({50, CTRL1.conc}) >= 15", kMissing, m},
        {"avg({E1, E2} * 2) < 1", "avg(2 * {E2, E1}) < 1", kMissing, {"E1"}},
        {"cntv({CTRL1.conc, CTRL2.conc}) = 1", "cntv({CTRL2.conc, CTRL1.conc}) = 1", kValid, {}},
        {"{CTRL1.conc, 5}[1] < 10", "{5, CTRL1.conc}[0] < 10", kValid, {}},
        {"cntv(sel(CTRL1.conc, CTRL2.conc, 0, 200)) = 1", "1 = cntv(sel(CTRL2.conc, CTRL1.conc, 0, 200))", kMissing,
         m},
        {"catest(E1) < 3", "3 > catest(E1)", kMissing, {"E1"}},
        {"category(\"low\", 15, \"ok\", 25, \"high\", CTRL1.conc, \"none\") != \"high\"",
         "\"high\" != category(\"low\", 15, \"ok\", 25, \"high\", CTRL1.conc, \"none\")", kMissing, m},
    };
    for (const Row& r : rows) {
        for (const char* form : {r.form, r.swapped}) {
            SCOPED_TRACE(form);
            QDoc doc;
            ASSERT_TRUE(Open(doc, ControlPlate({{24, 0.06}, {25, 0.06}, {48, NoValue}}, "",
                                               std::string("g;'") + form + "'")));
            ASSERT_EQ(doc.GetPlate().calibr.state, csValid);
            const QPlateVerdict verdict = doc.GetPlate().Verdict();
            const Lines shown = ValidationLines(doc);
            ASSERT_EQ(shown.size(), 2u);
            switch (r.expect) {
            case kValid:
                EXPECT_EQ(verdict.validity, pvValid);
                EXPECT_EQ(shown[1], "g | Yes");
                break;
            case kNo:
                EXPECT_EQ(verdict.validity, pvInvalid);
                EXPECT_EQ(verdict.missing, "");
                EXPECT_EQ(shown[1], "g | No");
                break;
            case kMissing: {
                EXPECT_EQ(verdict.validity, pvInvalid);
                // The names in the order the evaluation met them: compared as a set.
                std::vector<std::string> named;
                std::string text = shown[1].substr(std::min<std::size_t>(4, shown[1].size()));
                for (std::size_t at = 0; at <= text.size();) {
                    std::size_t end = text.find(", ", at);
                    if (end == std::string::npos) end = text.size();
                    std::string item = text.substr(at, end - at);
                    const std::string tail = " is missing";
                    if (item.size() > tail.size() && item.compare(item.size() - tail.size(), tail.size(), tail) == 0)
                        item.resize(item.size() - tail.size());
                    named.push_back(item);
                    at = end + 2;
                }
                std::sort(named.begin(), named.end());
                EXPECT_EQ(named, r.names) << shown[1];
                EXPECT_NE(verdict.missing, "");
                break;
            }
            }
        }
    }
}

// What other passes see stays the language's: a calculation that compares a missing value holds;
// only the note travels with the value.
TEST(MissingValueVerdict, CalculationsKeepTheirValues)
{
    QDoc doc;
    ASSERT_TRUE(Open(doc, ControlPlate({{48, NoValue}}, "ok1;'E1 < 0.5';n;'E1 + 1'", "v;'1'")));
    const QPlate& p = doc.GetPlate();
    ASSERT_EQ(p.calculations.ResultCount(), 2);
    EXPECT_EQ(p.calculations.results[0].Number(), 1.0);
    EXPECT_TRUE(p.calculations.results[0].RestsOnMissing());
    EXPECT_EQ(p.calculations.results[1].Number(), NoValue);
    EXPECT_FALSE(p.calculations.results[1].RestsOnMissing()) << "no truth was taken from it";
    EXPECT_EQ(p.Verdict().validity, pvValid) << "the condition reads neither";
}

}  // namespace
}  // namespace vyn
