#include "evaluator/Builtins.h"

#include <iterator>

#include "evaluator/BuiltinArgs.h"

namespace vyn {

namespace {
struct BuiltinEntry {
    const char* name;
    BuiltinFunc func;
    MissingArgs missing;
};

constexpr MissingArgs kAsks = MissingArgs::Asks;
constexpr MissingArgs kLeavesOut = MissingArgs::LeavesOut;
constexpr MissingArgs kPassesOn = MissingArgs::PassesOn;

// In the order the names are compared.
const BuiltinEntry kBuiltins[] = {
    {"tmstr", BuiltinTmstr, kLeavesOut},        // a missing time writes ""
    {"category", BuiltinCategory, kLeavesOut},  // a missing key or limit gives the default text
    {"log", BuiltinLog, kPassesOn},
    {"pow10", BuiltinPow10, kPassesOn},
    {"ln", BuiltinLn, kPassesOn},
    {"exp", BuiltinExp, kPassesOn},
    {"sqrt", BuiltinSqrt, kPassesOn},
    {"abs", BuiltinAbs, kPassesOn},
    {"pow", BuiltinPow, kPassesOn},
    {"ctlt", BuiltinCtlt, kPassesOn},  // a missing item or bound fails the call
    {"ctle", BuiltinCtle, kPassesOn},
    {"mod", BuiltinMod, kPassesOn},
    {"div", BuiltinDiv, kPassesOn},
    {"nv", BuiltinNv, kAsks},
    {"min", BuiltinMin, kLeavesOut},
    {"max", BuiltinMax, kLeavesOut},
    {"avg", BuiltinAvg, kLeavesOut},
    {"std", BuiltinStd, kLeavesOut},
    {"var", BuiltinVar, kLeavesOut},
    {"ran", BuiltinRan, kLeavesOut},  // missing values left out; a missing bound selects nothing
    {"xran", BuiltinXran, kLeavesOut},
    {"sel", BuiltinSel, kLeavesOut},
    {"xsel", BuiltinXsel, kLeavesOut},
    {"grb", BuiltinGrb, kLeavesOut},
    {"cntv", BuiltinCntv, kAsks},
    {"cntn", BuiltinCntn, kAsks},
    {"card", BuiltinCard, kAsks},
    {"str", BuiltinStr, kLeavesOut},  // a missing number writes a text of its own
};

const BuiltinEntry* FindEntry(std::string_view name)
{
    for (const BuiltinEntry& e : kBuiltins)
        if (EqualsNoCase(name, e.name)) return &e;
    return nullptr;
}
}  // namespace

BuiltinFunc FindBuiltin(std::string_view name)
{
    const BuiltinEntry* e = FindEntry(name);
    return e ? e->func : nullptr;
}

MissingArgs BuiltinMissingArgs(std::string_view name)
{
    const BuiltinEntry* e = FindEntry(name);
    return e ? e->missing : MissingArgs::LeavesOut;
}

}  // namespace vyn
