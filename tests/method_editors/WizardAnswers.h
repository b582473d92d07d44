#pragma once
// A set of the method wizard's answers that its tests and the fuzz seeds start from.
#include "method_editors/QWizzSettings.h"

namespace vyn::test {

// Two thresholds against the concentration, with a name for each category.
inline QWizzState TwoThresholds()
{
    QWizzState s;
    s.mode = 1;
    s.thresholds = {"0.2", "caxmax/2", "", "", ""};
    s.thresholdCount = 2;
    s.valueToCompare = "conc";
    s.categoryNames = {"neg", "grey", "pos", "", "", "", "?"};
    return s;
}

}  // namespace vyn::test
