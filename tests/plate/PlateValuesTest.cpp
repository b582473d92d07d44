/*
 * Checks how a QPlate takes measured and data values. The setters report whether anything changed
 * and keep measuredCount and dataCount in step with the wells. Blanked or transformed data are
 * dropped once a value under them changes. A measured value also becomes the well's data value,
 * and ResetDataToMeasured copies the measured values back after data were set apart from them. The
 * subtraction of readings is checked row by row in whole thousandths: a difference too large to
 * count leaves the well empty.
 */
#include <gtest/gtest.h>

#include "evaluator/NoValue.h"
#include "plate/QPlate.h"

namespace vyn {
namespace {

TEST(PlateValues, TypingTheSameValueChangesNothing)
{
    QPlate p;
    // The return counts wells that changed: 1 here, 0 for a repeat of the same value.
    EXPECT_EQ(p.SetMeasuredValue(3, 0.5), 1);
    EXPECT_EQ(p.measuredCount, 1);
    EXPECT_EQ(p.dataCount, 1);
    EXPECT_EQ(p.wells[3].data, 0.5);
    // Clearing the change record first lets AnyChanged below show that the repeat, and the NoValue
    // put into an already empty well, recorded nothing.
    p.rst.Reset(0);
    EXPECT_EQ(p.SetMeasuredValue(3, 0.5), 0);
    EXPECT_EQ(p.SetMeasuredValue(4, NoValue), 0);
    EXPECT_FALSE(p.rst.AnyChanged());
    // The 96 wells are numbered 0 to 95, so 96 and -1 fall outside; they are ignored and count as
    // no change.
    EXPECT_EQ(p.SetMeasuredValue(96, 1.0), 0) << "a well outside the plate";
    EXPECT_EQ(p.SetDataValue(-1, 1.0), 0);
    // Emptying a well that held a value is a change and lowers measuredCount.
    EXPECT_EQ(p.SetMeasuredValue(3, NoValue), 1);
    EXPECT_EQ(p.measuredCount, 0);
}

TEST(PlateValues, TypingAMeasuredValueDropsTheBlankedData)
{
    QPlate p;
    p.SetMeasuredValues({0.2, 0.3});
    // The data come from the blank expression under the simple mode, and CommitPending makes them
    // the plate's data, so dataCount counts both wells.
    p.ClearDataValues(dmSimple);
    p.blankExpr = "0.1";
    p.CalcBlanking();
    p.CommitPending(true);
    ASSERT_EQ(p.dataCount, 2);
    // A new measured value leaves the blanked data stale: all of them go, well 1 included, and so
    // does the blank.
    p.SetMeasuredValue(0, 0.25);
    EXPECT_EQ(p.dataCount, 0);
    EXPECT_EQ(p.currentBlank, nullptr);
    EXPECT_EQ(p.wells[1].data, NoValue);
    EXPECT_EQ(p.wells[0].measured, 0.25);
}

TEST(PlateValues, ClearingTheLastDataValueDropsTheBlank)
{
    QPlate p;
    p.SetMeasuredValues({0.2});
    p.ClearDataValues(dmGeneral);
    p.blankExpr = "0.1";
    p.CalcBlanking();
    p.transformExpr = "Cur - gblank";
    p.CalcTransformation(false);
    p.CommitPending(true);
    ASSERT_EQ(p.dataCount, 1);
    // Changing one data value keeps the blank while any data remain; only emptying the last one
    // drops it.
    EXPECT_EQ(p.SetDataValue(0, 0.5), 1);
    EXPECT_EQ(p.dataCount, 1);
    EXPECT_NE(p.currentBlank, nullptr);
    EXPECT_EQ(p.SetDataValue(0, NoValue), 1);
    EXPECT_EQ(p.currentBlank, nullptr);
}

TEST(PlateValues, WholePlatesOfValues)
{
    QPlate p;
    std::vector<double> values(96, 0.5);
    // i * 7 for i from 0 to 5 empties wells 0, 7, 14, 21, 28 and 35, so 96 - 6 = 90 wells hold a
    // value.
    for (int i = 0; i < 6; ++i) values[static_cast<std::size_t>(i * 7)] = NoValue;
    p.SetMeasuredValues(values);
    EXPECT_EQ(p.measuredCount, 90);
    EXPECT_EQ(p.dataCount, 90);
    EXPECT_EQ(p.wells[7].data, NoValue);

    p.ClearDataValues(dmGeneral);
    EXPECT_EQ(p.dataCount, 0);
    p.SetDataValues(std::vector<double>(96, 1.0));
    EXPECT_EQ(p.dataCount, 96);
    EXPECT_EQ(p.wells[1].measured, 0.5) << "data values leave the measured ones";
    // Going back to measured data copies the 90 measured values, so the six wells emptied above
    // have no data either.
    p.ResetDataToMeasured();
    EXPECT_EQ(p.dataMode, dmMeasured);
    EXPECT_EQ(p.dataCount, 90);
    EXPECT_EQ(p.wells[1].data, 0.5);
}

TEST(PlateValues, SubtractingReadingsInWholeThousandths)
{
    // Each row subtracts old from now after rounding both to whole thousandths. For example,
    // 0.1234 counts 123 and 0.0007 counts 1, so 122 thousandths give 0.122. A missing reading
    // gives NoValue. So does a reading or a difference past 2^53 thousandths (9007199254740.992),
    // such as 6e12 - (-6e12).
    const struct {
        const char* name;
        double now, old;
        int sign;
        double expected;
    } rows[] = {
        {"plain", 0.5004, 0.2, 1, 0.3},
        {"opposite sign", 0.5004, 0.2, -1, -0.3},
        {"rounded counts", 0.1234, 0.0007, 1, 0.122},
        {"equal readings", 0.777, 0.777, 1, 0.0},
        {"new missing", NoValue, 0.2, 1, NoValue},
        {"old missing", 0.2, NoValue, 1, NoValue},
        {"beyond 32 bits", 2147483.648, 0.001, 1, 2147483.647},
        {"far below 32 bits", -3e6, 0.1, -1, 3000000.1},
        {"difference beyond 32 bits", 2.1e6, -2.1e6, 1, 4.2e6},
        {"as far as a double counts thousandths", 9007199254740.992, 0, 1, 9007199254740.992},
        {"beyond is no count", 9007199254740.994, 0, 1, NoValue},
        {"the largest double", 1.7976931348623157e308, 0.1, 1, NoValue},
        {"the largest double below", 0.1, -1.7976931348623157e308, 1, NoValue},
        {"a difference beyond", 6e12, -6e12, 1, NoValue},
        {"the smallest denormal", 4.9e-324, 0.002, 1, -0.002},
    };
    for (const auto& r : rows) {
        QPlate p;
        p.SetMeasuredValues({r.old});
        // A sign of 1 gives now - old, and -1 gives old - now.
        p.SubtractMeasuredValues({r.now}, r.sign);
        EXPECT_DOUBLE_EQ(p.wells[0].measured, r.expected) << r.name;
        EXPECT_EQ(p.wells[0].data, p.wells[0].measured) << r.name;
        // A NoValue result empties the well, so the well no longer counts.
        EXPECT_EQ(p.measuredCount, r.expected == NoValue ? 0 : 1) << r.name;
        // Whether the subtraction would empty a well that both hold: the document refuses it then.
        QPlate q;
        q.SetMeasuredValues({r.old});
        // The subtraction is refused only when both readings are there and their difference could
        // not be counted.
        EXPECT_EQ(q.CanSubtractMeasuredValues({r.now}), r.expected != NoValue || r.now == NoValue || r.old == NoValue)
            << r.name;
    }
    QPlate p;
    p.SetMeasuredValues({0.2});
    // Sign 0 takes the new readings as they are, also for well 1, which had none, so two wells
    // count.
    p.SubtractMeasuredValues({0.4, 0.1}, 0);
    EXPECT_EQ(p.wells[1].measured, 0.1) << "sign 0 replaces";
    EXPECT_EQ(p.measuredCount, 2);
}

}  // namespace
}  // namespace vyn
