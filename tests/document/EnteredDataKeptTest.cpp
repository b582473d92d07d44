// Data values the user typed, imported or pasted into the transformed layer are the plate's own
// data: every operation that makes the calculated layers stale (a layout edit, a blanking or
// formula change, the transformation command, a measured value typed) leaves them as they
// are, the recalculation fills only the other wells, and a save and a reopen keep them. Data
// values the passes computed are dropped and computed again, as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

#include "EvaluatedPlate.h"
#include "TempFile.h"
#include "document/DocShell.h"

namespace vyn {
namespace {

using test::MeasuredPlate;
using test::ScriptedReport;
using test::TempFile;
using test::W;

std::vector<unsigned char> WellsPicked(std::initializer_list<const char*> names)
{
    std::vector<unsigned char> s(96, 0);
    for (const char* n : names) s[static_cast<std::size_t>(W(n))] = 1;
    return s;
}

// A whole plate of values as a laboratory system exports it: well i holds 1 + i / 100.
std::string WholePlateText()
{
    std::string text;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 12; ++c) {
            char v[16];
            std::snprintf(v, sizeof v, "%s%g", c ? "\t" : "", 1 + (r * 12 + c) / 100.0);
            text += v;
        }
        text += "\r\n";
    }
    return text;
}

double DataAt(const QPlate& p, const char* well) { return p.wells[static_cast<std::size_t>(W(well))].data; }

// The data values of the wells, as "A1=1 C1=1.24", '-' for a missing one.
std::string DataOf(const QPlate& p, std::initializer_list<const char*> wells)
{
    std::string out;
    for (const char* w : wells) {
        char v[32];
        const double d = DataAt(p, w);
        std::snprintf(v, sizeof v, "%s%s=", out.empty() ? "" : " ", w);
        out += v;
        out += d == NoValue ? std::string("-") : std::to_string(d).substr(0, 6);
    }
    return out;
}

std::unique_ptr<QDoc> Reopened(QDoc& doc, const std::string& path)
{
    doc.SetDocPath(path);
    EXPECT_TRUE(doc.Commit()) << LastDocMessage();
    auto again = std::make_unique<QDoc>();
    again->SetDocPath(path);
    EXPECT_TRUE(again->InitDoc()) << LastDocMessage();
    return again;
}

}  // namespace

TEST(EnteredData, IsKeptByEveryOperationThatMakesTheCalculatedLayersStale)
{
    // What the plate holds before the operation.
    struct Holding {
        const char* name;
        bool measured;                       // the fixture's readings stay (else none)
        std::function<void(MeasuredPlate&)> enter;
        std::initializer_list<const char*> entered;  // wells whose data the user gave
    };
    const Holding holdings[] = {
        {"a whole plate imported, nothing measured", false,
         [](MeasuredPlate& f) { ASSERT_EQ(f.doc.PastePlateValues(WholePlateText(), true), 1); }, {"A1", "C1", "C2", "D1", "H12"}},
        {"a whole plate imported over measured values", true,
         [](MeasuredPlate& f) { ASSERT_EQ(f.doc.PastePlateValues(WholePlateText(), true), 1); }, {"A1", "C1", "C2", "D1", "H12"}},
        {"values typed, nothing measured", false,
         [](MeasuredPlate& f) {
             ASSERT_TRUE(f.doc.SetPlateValue(0.75, W("C1"), false));
             ASSERT_TRUE(f.doc.SetPlateValue(0.5, W("G7"), false));
         },
         {"C1", "G7"}},
        {"a value typed beside computed ones", true,
         [](MeasuredPlate& f) {
             f.doc.CalculatePlate();
             ASSERT_TRUE(f.doc.SetPlateValue(0.75, W("C1"), false));
         },
         {"C1"}},
    };
    const struct {
        const char* name;
        std::function<bool(MeasuredPlate&)> op;
    } ops[] = {
        {"controls placed", [](MeasuredPlate& f) { return f.doc.PlaceSampleAt(&f.p.globSample, f.ctl, 0, W("E1"), W("E1"), false) >= 0; }},
        {"standards placed", [](MeasuredPlate& f) { return f.doc.PlaceStandardAt(&f.p.stdSample, f.standard, W("E5"), W("E5"), false, arSingle) == 0; }},
        {"sample placed", [](MeasuredPlate& f) { return f.doc.PlaceNewSampleAt(f.quant, W("F1"), W("F1"), false, arSingle) > 0; }},
        {"dilution repeated", [](MeasuredPlate& f) { return f.doc.RepeatDilutionAt(f.p.GetSample(0), W("F5"), W("F5"), false); }},
        {"sample repeated", [](MeasuredPlate& f) { return f.doc.RepeatSampleAt(f.p.GetSample(2), W("F9"), W("F9"), false); }},
        {"wells deleted", [](MeasuredPlate& f) { return f.doc.ClearSelectedWells(WellsPicked({"D1"})); }},
        {"wells dragged", [](MeasuredPlate& f) { auto s = WellsPicked({"C1"}); return f.doc.MoveSelectedWells(3, 0, s); }},
        {"sample renumbered", [](MeasuredPlate& f) { return f.doc.MoveSampleTo(f.p.GetSample(2), 0); }},
        {"sample fixed", [](MeasuredPlate& f) { return f.doc.FixSample(1); }},
        {"sample removed", [](MeasuredPlate& f) { return f.doc.RemoveSample(f.p.GetSample(2)); }},
        {"standards removed", [](MeasuredPlate& f) { return f.doc.RemoveStandards(); }},
        {"blank formula changed", [](MeasuredPlate& f) { return f.doc.SetBlanking(dmSimple, "avg(BL) * 1"); }},
        {"method sheet: transformation", [](MeasuredPlate& f) {
             test::ScriptedDialogs ui;
             ui.sheet = [](MethodSheetData& d) {
                 d.blankMode = dmGeneral;
                 d.transformExpr = "M_Cur - gblank";
                 return true;
             };
             return f.doc.RunMethodSheet(ui) == 1;
         }},
        {"transformation command", [](MeasuredPlate& f) { return f.doc.CalculateBlanking() == 1; }},
        {"a measured value typed", [](MeasuredPlate& f) { return f.doc.SetPlateValue(0.9, W("H1"), true); }},
    };

    TempFile saved;
    for (const auto& h : holdings) {
        for (const auto& o : ops) {
            SCOPED_TRACE(std::string(h.name) + ", then " + o.name);
            MeasuredPlate f;
            if (!h.measured) {
                ASSERT_EQ(f.p.SetMeasuredValues(std::vector<double>(96, NoValue)), 1);
            }
            h.enter(f);
            const std::string before = DataOf(f.p, h.entered);
            ASSERT_TRUE(o.op(f));
            EXPECT_EQ(DataOf(f.p, h.entered), before) << "after the operation";
            f.doc.CalculatePlate();
            EXPECT_EQ(DataOf(f.p, h.entered), before) << "after the recalculation";
            auto again = Reopened(f.doc, saved.Path());
            EXPECT_EQ(DataOf(again->GetPlate(), h.entered), before) << "saved and reopened";
        }
    }
}

// The passes' own values are still theirs: dropped by a layout change and computed again from
// the measured values, around a value the user typed.
TEST(EnteredData, ComputedValuesAroundItAreComputedAgain)
{
    test::EvaluatedPlate f;
    ASSERT_NEAR(DataAt(f.p, "C2"), 0.5, 1e-12);
    ASSERT_TRUE(f.doc.SetPlateValue(0.75, W("C1"), false));
    // Controls on E1 reading 0.11: the blank, the mean of the controls, becomes 0.07.
    ASSERT_TRUE(f.doc.SetPlateValue(0.11, W("E1"), true));
    ASSERT_GE(f.doc.PlaceSampleAt(&f.p.globSample, f.ctl, 0, W("E1"), W("E1"), false), 0);
    EXPECT_EQ(DataAt(f.p, "C2"), NoValue) << "computed from the old blank";
    f.doc.CalculatePlate();
    EXPECT_NEAR(DataAt(f.p, "C2"), 0.55 - 0.07, 1e-12);
    EXPECT_NEAR(DataAt(f.p, "C1"), 0.75, 1e-12) << "typed";
    EXPECT_NEAR(f.p.blankValue.Number(), 0.07, 1e-12);
}

// Where the values cannot simply stay, the user is asked first, and No keeps them: a new plate
// of measured values from every source would have the layer computed from it, and without
// blanking a plate has no layer to keep them in.
TEST(EnteredData, GivesWayToNewReadingsOrToNoBlankingOnlyWhenTheUserSaysYes)
{
    std::string readings;
    for (int r = 0; r < 8; ++r) readings += "0.2\t0.2\t0.2\t0.2\t0.2\t0.2\t0.2\t0.2\t0.2\t0.2\t0.2\t0.2\r\n";
    TempFile file(readings);
    const struct {
        const char* name;
        std::function<void(MeasuredPlate&)> op;
        const char* question;
    } ops[] = {
        {"measured values pasted", [&](MeasuredPlate& f) { EXPECT_EQ(f.doc.PastePlateValues(readings, false), 1); }, "new"},
        {"measured values imported", [&](MeasuredPlate& f) {
             test::ScriptedDialogs ui;
             ui.Pick(file.Path());
             EXPECT_EQ(f.doc.ImportData(ui, false), 1);
         }, "new"},
        {"measured values subtracted", [&](MeasuredPlate& f) {
             test::ScriptedDialogs ui;
             ui.Pick(file.Path());
             EXPECT_EQ(f.doc.SubtractTextData(ui), 1);
         }, "new"},
        {"a plate measured", [](MeasuredPlate& f) { EXPECT_TRUE(f.doc.SetMeasuredData(std::vector<double>(96, 0.2), false)); }, "new"},
        {"a plate measured and subtracted", [](MeasuredPlate& f) { EXPECT_TRUE(f.doc.SetMeasuredData(std::vector<double>(96, 0.2), true)); }, "new"},
        {"blanking turned off", [](MeasuredPlate& f) { f.doc.SetBlanking(dmMeasured, ""); }, "off"},
    };
    DocShell& shell = GetDocShell();
    const DocShell saved = shell;
    for (const auto& o : ops)
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(o.name) + (yes ? ", Yes" : ", No"));
            MeasuredPlate f;
            ASSERT_EQ(f.doc.PastePlateValues(WholePlateText(), true), 1);
            std::vector<std::string> asked;
            shell.askYesNo = [&](const std::string& text) {
                asked.push_back(text);
                return yes;
            };
            o.op(f);
            f.doc.CalculatePlate();
            ASSERT_EQ(asked.size(), 1u);
            const bool off = std::string(o.question) == "off";
            EXPECT_NE(asked[0].find(off ? "Without blanking" : "from the new measured values"), std::string::npos) << asked[0];
            if (yes) {
                EXPECT_NE(DataOf(f.p, {"C1"}), "C1=1.2400") << "computed from the measured values";
                EXPECT_EQ(f.p.dataMode, off ? dmMeasured : dmSimple);
            } else {
                EXPECT_EQ(DataOf(f.p, {"C1", "H12"}), "C1=1.2400 H12=1.9500");
                EXPECT_EQ(f.p.dataMode, dmSimple);
            }
        }
    // Nothing entered: nothing to ask.
    test::EvaluatedPlate g;
    std::vector<std::string> asked;
    shell.askYesNo = [&](const std::string& text) {
        asked.push_back(text);
        return false;
    };
    EXPECT_TRUE(g.doc.SetMeasuredData(std::vector<double>(96, 0.2), false));
    g.doc.SetBlanking(dmMeasured, "");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(g.p.dataMode, dmMeasured);
    shell = saved;
}

}  // namespace vyn
