// What each value on the stack rests on: the missing values without which it could have been
// another value. A missing number rests on itself and could be any number; an operator's
// result rests on what its operands rest on, unless it would be the same whatever they were:
// a sound true operand settles an or chain, a sound false one an and chain, wherever it
// stands; "(x > 3) * 0" is 0 and "x * 0 = 0" holds for every x. A function that asks about
// presence (nv, cntv) answers a missing argument; any other rests on it: "min(x, 50)" is 50
// only while x is missing, and an average of replicates leaves an empty one out. Items written
// inside braces are weighed one by one, each as the same value written as an argument. A truth
// has two values, so an operator on one can be tried with both; a value whose alternatives are
// not known counts as able to be anything. A result read back (a calculation, a sample's
// result) brings along what it could have been and is weighed as the expression that made it;
// the same value met twice ("x - x") is weighed as two. Nothing here changes a value: the
// language's values stay.
#include <algorithm>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "evaluator/EvalErrors.h"
#include "evaluator/NoValue.h"
#include "evaluator/QExcErr.h"
#include "evaluator/TEvaluator.h"
#include "evaluator/Tokens.h"

namespace vyn {

namespace {
// Alternatives are kept while they are few; more count as any finite number.
constexpr std::size_t kMaxAlternatives = 4;

bool IsTrue(double v) { return v != 0.0 && !std::isnan(v); }

void AddValue(std::vector<double>& into, double x)
{
    if (std::find(into.begin(), into.end(), x) == into.end()) into.push_back(x);
}

bool IsComparison(int op) { return op == tkEq || op == tkNe || op == tkLt || op == tkGt || op == tkLe || op == tkGe; }

// One alternative of a binary operation; not finite when it would be a fault (x / 0) or
// overflows, so that the caller gives up on knowing the alternatives.
double Alternative(int op, double a, double b)
{
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return b == 0.0 ? NoValue : a / b;
    case tkEq: return a == b ? 1.0 : 0.0;
    case tkNe: return a != b ? 1.0 : 0.0;
    case tkLt: return a < b ? 1.0 : 0.0;
    case tkGt: return a > b ? 1.0 : 0.0;
    case tkLe: return a <= b ? 1.0 : 0.0;
    default: return a >= b ? 1.0 : 0.0;
    }
}

// Trying alternatives leaves the floating-point status flags as they were: other code reads
// them to tell its own faults.
class KeepFpFlags {
public:
    KeepFpFlags() { std::fegetexceptflag(&fFlags, FE_ALL_EXCEPT); }
    ~KeepFpFlags() { std::fesetexceptflag(&fFlags, FE_ALL_EXCEPT); }
    KeepFpFlags(const KeepFpFlags&) = delete;
    KeepFpFlags& operator=(const KeepFpFlags&) = delete;

private:
    std::fexcept_t fFlags{};
};
}  // namespace

void TEvaluator::AddNames(std::vector<MissingTruth>& into, const std::vector<MissingTruth>& more)
{
    for (const MissingTruth& t : more)
        if (std::find(into.begin(), into.end(), t) == into.end()) into.push_back(t);
}

std::string TEvaluator::MissingName(int slot) const
{
    const std::string& from = fMissingFrom[static_cast<std::size_t>(slot)];
    return from.empty() ? TextFrom(slot) : from;
}

TEvaluator::Rests TEvaluator::RestsOf(int slot) const
{
    if (slot < 0 || slot > fTop) ThrowEvalError(kErrInternal);
    const Rests& stored = fRests[static_cast<std::size_t>(slot)];
    if (!stored.on.empty()) return stored;
    const TStackVal& v = fStack[static_cast<std::size_t>(slot)];
    if (!v.IsNumber() || !IsNoValue(v.Number())) return {};
    Rests missing;
    missing.on.push_back({MissingName(slot), false});
    missing.finite = true;  // were it there, it would be a number
    return missing;
}

TEvaluator::Truth TEvaluator::TruthOf(int slot) const
{
    Truth t;
    t.value = IsTrue(fStack[static_cast<std::size_t>(slot)].Number());
    const Rests r = RestsOf(slot);
    if (r.on.empty()) {
        t.canTrue = t.value;
        t.canFalse = !t.value;
        return t;
    }
    if (r.known) {
        for (double a : r.alts) (IsTrue(a) ? t.canTrue : t.canFalse) = true;
    } else {
        t.canTrue = t.canFalse = true;
    }
    // The truth stands when every value it could have had is as true as the one it has.
    const bool stands = t.canTrue != t.canFalse && t.canTrue == t.value;
    if (!stands) t.on = r.on;
    return t;
}

TEvaluator::Rests TEvaluator::CombineRests(int l, int r, double result, int op) const
{
    return CombineRests(RestsOf(l), fStack[static_cast<std::size_t>(l)].Number(), RestsOf(r),
                        fStack[static_cast<std::size_t>(r)].Number(), result, op);
}

TEvaluator::Rests TEvaluator::CombineRests(const Rests& left, double a, const Rests& right, double b, double result,
                                           int op)
{
    if (left.on.empty() && right.on.empty()) return {};
    Rests out;
    out.on = left.on;
    AddNames(out.on, right.on);
    // The values an operand could have had: its own when it stands.
    auto alternatives = [](const Rests& s, double v, std::vector<double>& into) {
        if (s.on.empty()) into = {v};
        else if (s.known) into = s.alts;
        else return false;
        return true;
    };
    std::vector<double> as, bs, alts;
    const bool knownA = alternatives(left, a, as), knownB = alternatives(right, b, bs);
    bool known = false;
    if (knownA && knownB) {
        KeepFpFlags keep;
        known = true;
        for (double x : as) {
            for (double y : bs) {
                const double z = Alternative(op, x, y);
                if (!std::isfinite(z)) known = false;
                else AddValue(alts, z);
            }
        }
    } else if (op == '*' && ((!knownA && left.finite && knownB && bs == std::vector<double>{0.0}) ||
                             (!knownB && right.finite && knownA && as == std::vector<double>{0.0}))) {
        known = true;  // any number times a sound 0
        alts = {0.0};
    } else if (IsComparison(op)) {
        known = true;  // a comparison is true or false, whatever it compares
        alts = {0.0, 1.0};
    }
    if (!known) {
        out.finite = op != '/' && (knownA || left.finite) && (knownB || right.finite);
        return out;
    }
    if (alts.size() == 1 && alts.front() == result) return {};  // the same whatever was missing
    if (alts.size() > kMaxAlternatives) {
        out.finite = true;
        return out;
    }
    out.known = true;
    out.alts = std::move(alts);
    return out;
}

TEvaluator::Rests TEvaluator::UnaryRests(int slot, double result, double (*op)(double), bool truthResult) const
{
    return UnaryRests(RestsOf(slot), result, op, truthResult);
}

TEvaluator::Rests TEvaluator::UnaryRests(const Rests& in, double result, double (*op)(double), bool truthResult)
{
    if (in.on.empty()) return {};
    Rests out;
    out.on = in.on;
    if (in.known) {
        std::vector<double> alts;
        for (double a : in.alts) AddValue(alts, op(a));
        if (alts.size() == 1 && alts.front() == result) return {};
        out.known = true;
        out.alts = std::move(alts);
    } else if (truthResult) {
        out.known = true;
        out.alts = {0.0, 1.0};
    } else {
        out.finite = in.finite;
    }
    return out;
}

bool TEvaluator::ItemRests(int slot, std::vector<Rests>& items) const
{
    const TStackVal& v = fStack[static_cast<std::size_t>(slot)];
    const Rests& r = fRests[static_cast<std::size_t>(slot)];
    const std::size_t n = static_cast<std::size_t>(v.Count());
    if (!v.IsVector()) return false;
    if (r.items.size() == n && n > 0) {
        items = r.items;
        return true;
    }
    if (!r.on.empty()) return false;
    items.assign(n, Rests{});  // a vector that stands: every item stands, a missing one left out
    return true;
}

TEvaluator::Rests TEvaluator::VectorRests(std::vector<Rests> items)
{
    Rests out;
    for (const Rests& item : items) AddNames(out.on, item.on);
    if (!out.on.empty()) out.items = std::move(items);
    return out;
}

// An item of a vector with a scalar, or of a vector alone: a missing item that stands (a well
// range's empty well) stays missing whatever the other side is.
TEvaluator::Rests TEvaluator::ItemWith(const Rests& item, double x, const Rests& scalar, double s, double result,
                                       int op, bool itemLeft)
{
    if (item.on.empty() && IsNoValue(x)) return {};
    return itemLeft ? CombineRests(item, x, scalar, s, result, op) : CombineRests(scalar, s, item, x, result, op);
}

TEvaluator::Rests TEvaluator::VectorWithScalar(int vecSlot, int scalarSlot, const TStackVal& result, int op) const
{
    std::vector<Rests> items;
    if (!result.IsNumberVector() || !ItemRests(vecSlot, items) ||
        items.size() != static_cast<std::size_t>(result.Count()))
        return StoredRests(std::min(vecSlot, scalarSlot), std::max(vecSlot, scalarSlot), true);
    const TStackVal& vec = fStack[static_cast<std::size_t>(vecSlot)];
    const Rests scalar = RestsOf(scalarSlot);
    const double s = fStack[static_cast<std::size_t>(scalarSlot)].Number();
    for (std::size_t k = 0; k < items.size(); ++k) {
        const int i = static_cast<int>(k);
        items[k] = ItemWith(items[k], vec.NumberAt(i), scalar, s, result.NumberAt(i), op, vecSlot < scalarSlot);
    }
    return VectorRests(std::move(items));
}

TEvaluator::Rests TEvaluator::VectorMap(int slot, const TStackVal& result, double (*op)(double), bool truthResult) const
{
    std::vector<Rests> items;
    if (!result.IsNumberVector() || !ItemRests(slot, items) || items.size() != static_cast<std::size_t>(result.Count()))
        return StoredRests(slot, slot, true);
    for (std::size_t k = 0; k < items.size(); ++k)
        items[k] = UnaryRests(items[k], result.NumberAt(static_cast<int>(k)), op, truthResult);
    return VectorRests(std::move(items));
}

TEvaluator::Rests TEvaluator::JoinedRests(int l, int r) const
{
    std::vector<Rests> left, right;
    if (!ItemRests(l, left) || !ItemRests(r, right)) return StoredRests(l, r, true);
    left.insert(left.end(), right.begin(), right.end());
    return VectorRests(std::move(left));
}

TEvaluator::Rests TEvaluator::IndexRests(int vecSlot, int indexSlot, int picked) const
{
    const TStackVal& vec = fStack[static_cast<std::size_t>(vecSlot)];
    std::vector<Rests> items;
    const bool byItem = ItemRests(vecSlot, items);
    auto itemAt = [&](int k) -> Rests {
        if (byItem) return items[static_cast<std::size_t>(k)];
        Rests whole;
        whole.on = fRests[static_cast<std::size_t>(vecSlot)].on;  // texts, or a vector known only whole
        return whole;
    };
    const Rests index = fRests[static_cast<std::size_t>(indexSlot)];
    if (index.on.empty()) return itemAt(picked);
    // The index could have been another: the items it could have picked.
    Rests out;
    out.on = index.on;
    auto inRange = [&vec, this](double a, int& k) {
        const double t = std::trunc(a) - fIndexBase;
        if (!(t >= 0.0 && t < static_cast<double>(vec.Count()))) return false;
        k = static_cast<int>(t);
        return true;
    };
    if (index.known && vec.IsTextVector()) {
        // A text stands when every item the index could have picked is the same text, standing.
        bool same = true;
        for (double a : index.alts) {
            int k = 0;
            if (!inRange(a, k) || !itemAt(k).on.empty() || vec.TextAt(k) != vec.TextAt(picked)) same = false;
        }
        if (same) return {};
    }
    bool known = index.known && vec.IsNumberVector();
    std::vector<double> alts;
    for (double a : index.alts) {
        if (!known) break;
        int k = 0;
        if (!inRange(a, k)) {
            known = false;  // an index out of range: that alternative is an error, not a value
            break;
        }
        const Rests item = itemAt(k);
        AddNames(out.on, item.on);
        if (item.on.empty() && !IsNoValue(vec.NumberAt(k))) AddValue(alts, vec.NumberAt(k));
        else if (item.known) for (double x : item.alts) AddValue(alts, x);
        else known = false;
    }
    if (!known) {
        if (byItem) for (const Rests& item : items) AddNames(out.on, item.on);
        else AddNames(out.on, fRests[static_cast<std::size_t>(vecSlot)].on);
        return out;
    }
    if (alts.size() == 1 && vec.IsNumberVector() && alts.front() == vec.NumberAt(picked)) return {};
    out.known = alts.size() <= kMaxAlternatives;
    if (out.known) out.alts = std::move(alts);
    else out.finite = true;
    return out;
}

void TEvaluator::ArgumentRests(int slot, bool asks, std::vector<MissingTruth>& into) const
{
    // A missing value is the answer of a function that asks about presence, and what any
    // other rests on; an item written inside braces is weighed as the same value written as
    // an argument. A vector known only whole hands on what it rests on, and the missing items
    // of a well range or a sample's replicates are left out as they always were.
    const TStackVal& v = fStack[static_cast<std::size_t>(slot)];
    if (v.IsNumber() && IsNoValue(v.Number())) {
        if (!asks) AddNames(into, RestsOf(slot).on);
        return;
    }
    const Rests& r = fRests[static_cast<std::size_t>(slot)];
    if (v.IsNumberVector() && !r.items.empty() && r.items.size() == static_cast<std::size_t>(v.Count())) {
        for (std::size_t k = 0; k < r.items.size(); ++k) {
            if (asks && IsNoValue(v.NumberAt(static_cast<int>(k)))) continue;
            AddNames(into, r.items[k].on);
        }
        return;
    }
    AddNames(into, r.on);
}

TEvaluator::Rests TEvaluator::Renamed(const Rests& carried, const MissingTruth& as)
{
    Rests out = carried;
    out.on = {as};
    for (Rests& item : out.items)
        if (!item.on.empty()) item.on = {{as.name, true}};
    return out;
}

bool TEvaluator::TryResolve(TStackVal& v)
{
    const int pendingId = PendingEvalErrorId();
    const std::string pendingContext = PendingEvalErrorContext();
    try {
        Resolve(v);
        return true;
    } catch (const QExcErr&) {
    }
    RestorePendingEvalError(pendingId, pendingContext);
    return false;
}

// A conditional whose condition rests on a missing value could have chosen the other branch
// (tried, unless it raised an error: then otherKnown is false). Its value stands only when
// both branches give it, whatever is missing; else it rests on the condition and on what the
// branches rest on.
TEvaluator::Rests TEvaluator::CondRests(int condSlot, int chosenSlot, int otherSlot, bool otherKnown) const
{
    const TStackVal& c = fStack[static_cast<std::size_t>(chosenSlot)];
    const TStackVal& o = fStack[static_cast<std::size_t>(otherSlot)];
    const Rests rc = RestsOf(chosenSlot);
    Rests out;
    out.on = TruthOf(condSlot).on;
    AddNames(out.on, rc.on);
    if (!otherKnown) return out;
    const Rests ro = RestsOf(otherSlot);
    if (c.IsNumber() && o.IsNumber()) {
        std::vector<double> alts;
        auto add = [&alts](const Rests& r, double v) {
            if (r.on.empty()) AddValue(alts, v);
            else if (r.known) for (double a : r.alts) AddValue(alts, a);
            else return false;
            return true;
        };
        if (add(rc, c.Number()) && add(ro, o.Number())) {
            if (alts.size() == 1 && alts.front() == c.Number()) return {};
            out.known = alts.size() <= kMaxAlternatives;
            if (out.known) out.alts = std::move(alts);
            else out.finite = true;
        }
    } else if (rc.on.empty() && ro.on.empty() && c.Flags() == o.Flags() && c.Name() == o.Name() &&
               c.Format() == o.Format()) {
        return {};  // texts, vectors or the same name still to be read
    }
    AddNames(out.on, ro.on);
    return out;
}

TEvaluator::Rests TEvaluator::StoredRests(int from, int to, bool skipMissing) const
{
    Rests out;
    for (int i = std::max(from, 0); i <= to && i <= fTop; ++i) {
        const TStackVal& v = fStack[static_cast<std::size_t>(i)];
        // A vector known only whole holds a missing value as a missing item: no truth is
        // taken from it here.
        if (skipMissing && v.IsNumber() && IsNoValue(v.Number())) continue;
        AddNames(out.on, fRests[static_cast<std::size_t>(i)].on);
    }
    return out;
}

void TEvaluator::SetSlot(int slot, TStackVal value, Rests rests)
{
    const std::size_t s = static_cast<std::size_t>(slot);
    fStack[s].MoveFrom(std::move(value));
    fMissingFrom[s].clear();
    fRests[s] = std::move(rests);
}

// One operand of an or (an and) chain, the first one included (then operandSlot is the
// chain's own slot). An operand that is true (false) whatever is missing settles the chain
// for good: the rest is skipped. One that is so only by a missing value settles it for now,
// and the rest is tried, since a later sound one still settles it. The chain keeps the names
// of every operand whose truth could have been the other.
void TEvaluator::ChainStep(bool settlesOn, int operandSlot, int chainSlot)
{
    const Truth t = TruthOf(operandSlot);
    std::uint32_t& mark = fMarks[static_cast<std::size_t>(chainSlot)];
    const double settled = settlesOn ? 1.0 : 0.0;
    if (t.on.empty() && t.value == settlesOn) {
        SetSlot(chainSlot, TStackVal(settled), {});
        mark &= ~std::uint32_t(mkChainTried);
        fActive = false;
        return;
    }
    std::vector<MissingTruth> on;
    if (operandSlot != chainSlot) on = fRests[static_cast<std::size_t>(chainSlot)].on;
    AddNames(on, t.on);
    if (t.value == settlesOn && !(mark & mkChainTried)) {
        mark |= mkChainTried;
        Rests r;
        r.on = std::move(on);
        SetSlot(chainSlot, TStackVal(settled), std::move(r));
        return;
    }
    fRests[static_cast<std::size_t>(chainSlot)].on = std::move(on);
}

bool TEvaluator::TryOperand(const std::function<void()>& step)
{
    // Tried right after the operator's shift: no token is looked at yet.
    const std::size_t cursor = fCursor, tokenStart = fTokenStart;
    const int lookahead = fLookahead, top = fTop, depth = fDepth;
    const int pendingId = PendingEvalErrorId();
    const std::string pendingContext = PendingEvalErrorContext();
    std::fexcept_t fpFlags{};
    std::fegetexceptflag(&fpFlags, FE_ALL_EXCEPT);
    try {
        step();
        return true;
    } catch (const QExcErr&) {
    }
    std::fesetexceptflag(&fpFlags, FE_ALL_EXCEPT);  // a fault there is not the expression's either
    while (fTop > top) DropTop(1);
    for (int i = top + 1; i < kStackSize; ++i) fMarks[static_cast<std::size_t>(i)] = 0;
    fCursor = cursor;
    fTokenStart = tokenStart;
    fLookahead = lookahead;
    fDepth = depth;
    fTokenValue.Clear();
    fHasTokenValue = false;
    fActive = false;
    step();  // a syntax error is the expression's own and ends it
    fActive = true;
    RestorePendingEvalError(pendingId, pendingContext);
    return false;
}

}  // namespace vyn
