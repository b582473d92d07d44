#pragma once
// What a value rests on: the missing values without which it could have been another value, and
// what it could then have been. The evaluator keeps one beside each value on its stack; a result
// that rests on a missing value takes its own along (TStackVal::CouldBe), so that an expression
// that reads the result later weighs it as it would the expression that made it.
#include <string>
#include <vector>

namespace vyn {

// One missing value a truth was taken from, named as the text reaches it: A1, CTRL1.conc,
// catox(A1); or a result read that itself rests on one (behind).
struct MissingTruth {
    std::string name;
    bool behind = false;  // name is a result that rests on a missing value, not missing itself
    bool operator==(const MissingTruth&) const = default;
};

struct ValueRests {
    std::vector<MissingTruth> on;  // empty: the value stands, whatever is missing
    bool known = false;            // alts holds every value it could have had (finite numbers)
    bool finite = false;           // not known: still some finite number (a missing value's)
    std::vector<double> alts;
    // A number vector whose items were written one by one ({a, b}) or made from such a vector:
    // what each item rests on, as it would written as an argument of its own. Empty when the
    // vector is only known as a whole (what a function made of it) or was never written so (a
    // well range, a sample's replicates, whose missing items are left out as they always were).
    std::vector<ValueRests> items;
};

}  // namespace vyn
