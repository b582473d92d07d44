// What each rule of the grammar does to the value stack when it is complete.
//
// Common rules: nothing runs in parse-only mode; operands are resolved before use; inside a
// branch that short-circuiting or the conditional skips (inactive), a binary action drops its
// right operand and keeps the left one as a placeholder, unary and list actions do nothing,
// no name is looked up and no error is raised. Results replace their operands. Beside each
// result goes what it rests on (TEvaluatorRests.cpp); an operand skipped only because a missing
// value settled the chain or chose the branch is tried, its errors dropped, to learn whether
// it settles the value for good.
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "evaluator/EvalErrors.h"
#include "evaluator/FpeHandler.h"
#include "evaluator/NoValue.h"
#include "evaluator/QExcErr.h"
#include "evaluator/TEvaluator.h"
#include "evaluator/TextCollate.h"
#include "evaluator/Tokens.h"
#include "evaluator/ValueChecks.h"

namespace vyn {

namespace {
// NoValue is not zero and counts as true; not-a-number counts as zero.
bool IsTrue(double v) { return v != 0.0 && !std::isnan(v); }

double Apply(int op, double a, double b)
{
    if (IsNoValue(a) || IsNoValue(b)) return NoValue;
    double r;
    switch (op) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    default: r = a / b; break;
    }
    return CheckArith(r, a, b);
}

// A vector with a scalar: the item stays on the vector's side of the operator.
TStackVal ApplyToItems(int op, const TStackVal& vec, double scalar, bool vectorLeft)
{
    if (vec.Count() == 0) return TStackVal(vec);
    TStackVal res;
    res.MakeNumberVector(vec.Count());
    for (double item : vec.Numbers()) {
        if (IsNoValue(scalar)) res.AppendNumber(NoValue);
        else if (IsNoValue(item)) res.AppendNumber(NoValue);
        else res.AppendNumber(vectorLeft ? Apply(op, item, scalar) : Apply(op, scalar, item));
    }
    return res;
}
}  // namespace

void TEvaluator::Resolve(TStackVal& v)
{
    if (!v.IsUnresolved()) return;
    ResolveValue(v, fVarHead);
    // Something stored here already is what a conditional's chosen name rests on.
    Rests& rests = fRests[static_cast<std::size_t>(&v - fStack.data())];
    const bool missing = v.IsNumber() && IsNoValue(v.Number());
    if (missing) MissingFrom(v) = v.Name();
    // A result that rests on a missing value and says what it could have been: weighed as the
    // expression that made it would be, named as itself.
    if (const ValueRests* carried = v.CouldBe(); carried && !carried->on.empty()) {
        Rests adopted = Renamed(*carried, {v.Name(), !missing});
        if (rests.on.empty()) {
            rests = std::move(adopted);
        } else {
            AddNames(rests.on, adopted.on);
            rests.known = false;
            rests.finite = rests.finite && (adopted.known || adopted.finite);
            rests.alts.clear();
            rests.items.clear();
        }
        return;
    }
    if (missing && !rests.on.empty()) {
        AddNames(rests.on, {{v.Name(), false}});
        rests.known = false;
        rests.finite = true;
    }
    // A result that rests on a missing value: whatever is made of it rests on it too, and it
    // could have been anything.
    if (v.RestsOnMissing()) {
        AddNames(rests.on, {{v.Name(), true}});
        rests.known = false;
        rests.finite = false;
        rests.alts.clear();
        rests.items.clear();
    }
}

std::string& TEvaluator::MissingFrom(const TStackVal& v)
{
    const std::ptrdiff_t slot = &v - fStack.data();
    if (slot < 0 || slot >= kStackSize) ThrowEvalError(kErrInternal);
    return fMissingFrom[static_cast<std::size_t>(slot)];
}

std::string TEvaluator::OperandsMissingFrom(int operands)
{
    for (int i = fTop - operands + 1; i <= fTop; ++i) {
        if (i < 0) continue;
        const std::string& from = fMissingFrom[static_cast<std::size_t>(i)];
        if (!from.empty()) return from;
    }
    return {};
}

std::string TEvaluator::TextFrom(int slot) const
{
    const std::size_t start = slot >= 0 && slot < kStackSize ? fStarts[static_cast<std::size_t>(slot)] : fCursor;
    if (start >= fCursor || fCursor > fText.size()) return {};
    std::string text(fText.substr(start, fCursor - start));
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

void TEvaluator::DropTop(int count)
{
    for (int i = 0; i < count; ++i) {
        if (fTop < 0) ThrowEvalError(kErrStackUnderflow);
        fStack[static_cast<std::size_t>(fTop)].Clear();
        --fTop;
    }
}

void TEvaluator::ReplaceTop(int operands, TStackVal result)
{
    std::string from;
    if (result.IsNumber() && IsNoValue(result.Number())) from = OperandsMissingFrom(operands);
    ReplaceTop(operands, std::move(result), std::move(from));
}

void TEvaluator::ReplaceTop(int operands, TStackVal result, std::string missingFrom)
{
    DropTop(operands);
    Push(std::move(result));
    fMissingFrom[static_cast<std::size_t>(fTop)] = std::move(missingFrom);
}

void TEvaluator::ReplaceTop(int operands, TStackVal result, std::string missingFrom, Rests rests)
{
    ReplaceTop(operands, std::move(result), std::move(missingFrom));
    fRests[static_cast<std::size_t>(fTop)] = std::move(rests);
}

int TEvaluator::CountListItems()
{
    // Walks the mark words down from the top to the list's first item, clearing them.
    int n = 0;
    for (int i = fTop;; --i) {
        if (i < 0) ThrowEvalError(kErrInternal);
        std::uint32_t& m = fMarks[static_cast<std::size_t>(i)];
        std::uint32_t was = m;
        m &= ~std::uint32_t(mkFirstItem | mkListItem);
        ++n;
        if (was & mkFirstItem) return n;
    }
}

bool TEvaluator::SkipsBinary()
{
    if (fParseOnly) return true;
    if (fActive) return false;
    DropTop(1);  // the left operand stays as the skipped branch's placeholder
    return true;
}

void TEvaluator::OnEmpty()
{
    if (!fParseOnly) ThrowEvalError(kErrEmptyExpression);
}

// ---------------------------------------------------------------- conditional

void TEvaluator::OnCondTest()
{
    if (fParseOnly || !fActive) return;
    PeekMark(0) |= mkCondTested;
    TStackVal& c = Peek(0);
    Resolve(c);
    RequireNumber(c);
    if (!TruthOf(fTop).on.empty()) PeekMark(0) |= mkCondRests;
    fActive = IsTrue(c.Number());
}

void TEvaluator::OnCondElse()
{
    if (fParseOnly) return;
    if (PeekMark(-1) & mkCondTested) fActive = !fActive;
}

void TEvaluator::OnCondEnd()
{
    if (fParseOnly) return;
    std::uint32_t& mark = PeekMark(-2);
    if (!(mark & mkCondTested)) {  // the whole conditional was skipped
        DropTop(2);
        return;
    }
    // Still active means the condition was false and the else-branch ran. Where the condition
    // stands, the chosen value keeps its name: it is resolved by whatever uses it.
    const int chosen = fActive ? 0 : -1;
    const int chosenSlot = fTop + chosen, otherSlot = fTop - 1 - chosen, condSlot = fTop - 2;
    Rests rests;
    if (mark & mkCondRests) {
        // Both branches are weighed as values: the chosen one is read now rather than by its
        // user (an unknown name fails all the same), the other only where it can be read.
        Resolve(fStack[static_cast<std::size_t>(chosenSlot)]);
        bool otherKnown = !(mark & mkBranchUnknown);
        if (otherKnown) otherKnown = TryResolve(fStack[static_cast<std::size_t>(otherSlot)]);
        rests = CondRests(condSlot, chosenSlot, otherSlot, otherKnown);
    } else {
        rests = fRests[static_cast<std::size_t>(chosenSlot)];
    }
    std::string from = fMissingFrom[static_cast<std::size_t>(chosenSlot)];
    ReplaceTop(3, std::move(Peek(chosen)), std::move(from), std::move(rests));
    mark &= ~std::uint32_t(mkCondTested | mkCondRests | mkBranchUnknown);
    fActive = true;
}

// ---------------------------------------------------------------- or / and chains

// Or and and differ only in the operand value that settles the chain: true for or, false
// for and. A settled chain yields that value and skips the rest; an unsettled one yields the
// other.

void TEvaluator::OnChainLeft(bool settlesOn)
{
    if (fParseOnly || !fActive) return;
    std::uint32_t& mark = PeekMark(0);
    if (mark & mkOrAndChain) return;
    mark |= mkOrAndChain;
    TStackVal& left = Peek(0);
    Resolve(left);
    RequireNumber(left);
    ChainStep(settlesOn, fTop, fTop);
}

void TEvaluator::OnChainRight(bool settlesOn)
{
    if (SkipsBinary()) return;
    TStackVal& right = Peek(0);
    Resolve(right);
    RequireNumber(right);
    ChainStep(settlesOn, fTop, fTop - 1);
    DropTop(1);
}

void TEvaluator::OnChainEnd(bool settlesOn)
{
    if (fParseOnly) return;
    std::uint32_t& mark = PeekMark(0);
    if (!(mark & mkOrAndChain)) return;
    if (fActive) {
        // Not settled for good: settled by a value that rests on a missing one, or by none.
        // Either way it is true or false, and it could have been the other where it rests.
        Rests rests;
        rests.on = fRests[static_cast<std::size_t>(fTop)].on;
        if (!rests.on.empty()) {
            rests.known = true;
            rests.alts = {0.0, 1.0};
        }
        const bool settled = (mark & mkChainTried) != 0;
        ReplaceTop(1, TStackVal(settled == settlesOn ? 1.0 : 0.0), {}, std::move(rests));
    }
    fActive = true;
    mark &= ~std::uint32_t(mkOrAndChain | mkChainTried);
}

// ---------------------------------------------------------------- comparisons

void TEvaluator::OnCompare(int token)
{
    if (SkipsBinary()) return;
    TStackVal& l = Peek(-1);
    TStackVal& r = Peek(0);
    Resolve(l);
    Resolve(r);
    RequireSimple(l);
    RequireSimple(r);
    RequireCompatible(l, r);
    bool result;
    Rests rests;
    if (l.HasTexts() || r.HasTexts()) {
        RequireText(l);
        RequireText(r);
        int c = CollateText(l.Text(), r.Text());
        switch (token) {
        case tkEq: result = c == 0; break;
        case tkNe: result = c != 0; break;
        case tkLt: result = c < 0; break;
        case tkGt: result = c > 0; break;
        case tkLe: result = c <= 0; break;
        default: result = c >= 0; break;
        }
        rests = StoredRests(fTop - 1, fTop, false);
        if (!rests.on.empty()) {
            rests.known = true;
            rests.alts = {0.0, 1.0};
        }
    } else {
        RequireNumber(l);
        RequireNumber(r);
        double a = l.Number(), b = r.Number();
        if (IsNoValue(a) || IsNoValue(b)) {
            result = true;  // a comparison with a missing value holds, "!=" included
        } else {
            switch (token) {
            case tkEq: result = a == b; break;
            case tkNe: result = a != b; break;
            case tkLt: result = a < b; break;
            case tkGt: result = a > b; break;
            case tkLe: result = a <= b; break;
            default: result = a >= b; break;
            }
        }
        rests = CombineRests(fTop - 1, fTop, result ? 1.0 : 0.0, token);
    }
    ReplaceTop(2, TStackVal(result ? 1.0 : 0.0), {}, std::move(rests));
}

// ---------------------------------------------------------------- arithmetic

void TEvaluator::OnAdd()
{
    if (SkipsBinary()) return;
    TStackVal& l = Peek(-1);
    TStackVal& r = Peek(0);
    Resolve(l);
    Resolve(r);
    TStackVal res;
    Rests rests = StoredRests(fTop - 1, fTop, true);
    if (l.IsSimple() && r.IsSimple()) {
        if (l.IsText() && r.IsText()) {
            res = l;
            res.ConcatText(r);
        } else if (l.IsNumber() && r.IsNumber()) {
            res.SetNumber(Apply('+', l.Number(), r.Number()));
            rests = CombineRests(fTop - 1, fTop, res.Number(), '+');
        } else if ((l.IsText() && r.IsNumber()) || (l.IsNumber() && r.IsText())) {
            ThrowEvalError(kErrTextWithNumbers);
        } else {
            RequireNumeric(l);  // an operand that is nothing
            RequireNumeric(r);
        }
    } else if (l.IsVector() && r.IsVector()) {
        if (r.Count() == 0) {
            res = l;
        } else if (l.Count() == 0) {
            res = r;
        } else if (l.Kind() == r.Kind()) {
            res = l;
            res.AppendVector(r);
        } else {
            ThrowEvalError(kErrIncompatibleVectors);
        }
        if (r.Count() == 0) rests = fRests[static_cast<std::size_t>(fTop - 1)];
        else if (l.Count() == 0) rests = fRests[static_cast<std::size_t>(fTop)];
        else rests = JoinedRests(fTop - 1, fTop);
    } else {
        RequireNumeric(l);
        RequireNumeric(r);
        res = l.IsVector() ? ApplyToItems('+', l, r.Number(), true) : ApplyToItems('+', r, l.Number(), false);
        rests = l.IsVector() ? VectorWithScalar(fTop - 1, fTop, res, '+') : VectorWithScalar(fTop, fTop - 1, res, '+');
    }
    std::string from;
    if (res.IsNumber() && IsNoValue(res.Number())) from = OperandsMissingFrom(2);
    ReplaceTop(2, std::move(res), std::move(from), std::move(rests));
}

void TEvaluator::OnArith(int op)
{
    if (SkipsBinary()) return;
    TStackVal& l = Peek(-1);
    TStackVal& r = Peek(0);
    Resolve(l);
    Resolve(r);
    RequireNumeric(l);
    RequireNumeric(r);
    TStackVal res;
    if (l.IsVector() && r.IsVector()) ThrowEvalError(kErrInvalidOperation);
    if (l.IsVector()) res = ApplyToItems(op, l, r.Number(), true);
    else if (r.IsVector()) res = ApplyToItems(op, r, l.Number(), false);
    else res.SetNumber(Apply(op, l.Number(), r.Number()));
    Rests rests = res.IsNumber()   ? CombineRests(fTop - 1, fTop, res.Number(), op)
                  : l.IsVector() ? VectorWithScalar(fTop - 1, fTop, res, op)
                                 : VectorWithScalar(fTop, fTop - 1, res, op);
    std::string from;
    if (res.IsNumber() && IsNoValue(res.Number())) from = OperandsMissingFrom(2);
    ReplaceTop(2, std::move(res), std::move(from), std::move(rests));
}

// ---------------------------------------------------------------- unary operators

void TEvaluator::OnUnaryPlus()
{
    if (fParseOnly || !fActive) return;
    TStackVal& v = Peek(0);
    Resolve(v);
    RequireNumeric(v);
}

// A unary operator works on a number or item by item on a number vector.
void TEvaluator::OnUnaryMap(double (*op)(double), bool truthResult)
{
    if (fParseOnly || !fActive) return;
    TStackVal& v = Peek(0);
    Resolve(v);
    RequireNumeric(v);
    TStackVal res;
    Rests rests = StoredRests(fTop, fTop, true);
    if (!v.IsVector()) {
        res.SetNumber(op(v.Number()));
        rests = UnaryRests(fTop, res.Number(), op, truthResult);
    } else if (v.Count() == 0) {
        res = v;
    } else {
        res.MakeNumberVector(v.Count());
        for (double x : v.Numbers()) res.AppendNumber(op(x));
        rests = VectorMap(fTop, res, op, truthResult);
    }
    std::string from;
    if (res.IsNumber() && IsNoValue(res.Number())) from = OperandsMissingFrom(1);
    ReplaceTop(1, std::move(res), std::move(from), std::move(rests));
}

void TEvaluator::OnNegate()
{
    OnUnaryMap([](double x) { return IsNoValue(x) ? x : -x; });
}

void TEvaluator::OnNot()
{
    OnUnaryMap([](double x) { return x == 0.0 ? 1.0 : 0.0; }, true);
}

void TEvaluator::OnParens()
{
    if (fParseOnly || !fActive) return;
    Resolve(Peek(0));
}

// ---------------------------------------------------------------- lists, vectors, indexing

void TEvaluator::OnListItem(bool first)
{
    if (fParseOnly) return;
    PeekMark(0) |= first ? (mkFirstItem | mkListItem) : mkListItem;
    if (fActive) Resolve(Peek(0));
}

void TEvaluator::OnVectorLiteral()
{
    if (fParseOnly) return;
    if (!fActive) {
        int n = CountListItems();
        DropTop(n - 1);
        return;
    }
    const bool texts = Peek(0).HasTexts();
    const int n = CountListItems();
    for (int i = fTop; i > fTop - n; --i) {
        const TStackVal& item = fStack[static_cast<std::size_t>(i)];
        RequireSimple(item);
        if (item.HasTexts() != texts) ThrowEvalError(kErrTextWithNumbers);
    }
    TStackVal res;
    if (texts) res.MakeTextVector(n);
    else res.MakeNumberVector(n);
    for (int i = fTop - n + 1; i <= fTop; ++i) {
        const TStackVal& item = fStack[static_cast<std::size_t>(i)];
        if (texts) res.AppendText(item.Text());
        else res.AppendNumber(item.Number());
    }
    // Each item rests as it would written as an argument: a missing one on itself.
    std::vector<Rests> items;
    for (int i = fTop - n + 1; i <= fTop; ++i) items.push_back(RestsOf(i));
    ReplaceTop(n, std::move(res), {}, VectorRests(std::move(items)));
}

void TEvaluator::OnIndex()
{
    if (SkipsBinary()) return;
    TStackVal& v = Peek(-1);
    TStackVal& i = Peek(0);
    Resolve(v);
    Resolve(i);
    RequireVector(v);
    RequireNumber(i);
    // Truncated toward zero; NoValue counts as -1, not-a-number as no index at all.
    double t = IsNoValue(i.Number()) ? -1.0 : std::trunc(i.Number()) - fIndexBase;
    if (!(t >= 0.0 && t < static_cast<double>(v.Count()))) ThrowEvalError(kErrIndexOutOfRange);
    const int k = static_cast<int>(t);
    TStackVal res = v.IsTextVector() ? TStackVal::Text(v.TextAt(k)) : TStackVal(v.NumberAt(k));
    // A missing item is named by the text that picks it (A1A3[2]).
    std::string from;
    if (res.IsNumber() && IsNoValue(res.Number())) from = TextFrom(fTop - 1);
    Rests rests = IndexRests(fTop - 1, fTop, k);
    ReplaceTop(2, std::move(res), std::move(from), std::move(rests));
}

// ---------------------------------------------------------------- names

void TEvaluator::OnCall(bool qualified, bool hasArgs)
{
    if (fParseOnly) return;
    const int n = hasArgs ? CountListItems() : 0;
    const int base = fTop - n - (qualified ? 1 : 0);  // element 0 of the argument array
    if (base < 0) ThrowEvalError(kErrInternal);
    if (!fActive) {
        DropTop(n + (qualified ? 1 : 0));
        return;
    }
    TStackVal* args = &fStack[static_cast<std::size_t>(base)];
    bool known = false;
    fCallAsks = false;
    if (fFuncHead) known = qualified ? fFuncHead->CallQualifiedFunc(args, n) : fFuncHead->CallFunc(args, n);
    const bool asks = fCallAsks;
    fCallAsks = false;
    if (!known) ThrowEvalError(kErrFunctionNotFound, args[qualified ? 1 : 0].Name());
    // A missing result is named by its first missing argument, else by the call's own text.
    const TStackVal& result = args[qualified ? 1 : 0];
    std::string from;
    if (result.IsNumber() && IsNoValue(result.Number())) {
        from = OperandsMissingFrom(n);
        if (from.empty()) from = TextFrom(base);
    }
    // What the arguments rest on, the result rests on too. A missing argument is the answer of
    // a function that asks about presence (nv, cntv, ...); any other function leaves it out,
    // stands in for it or passes it on, and its result could have been another were the value
    // there: it rests on it. A function of a pool is not known to ask.
    Rests rests;
    for (int i = fTop - n + 1; i <= fTop; ++i) ArgumentRests(i, asks, rests.on);
    const bool missingResult = result.IsNumber() && IsNoValue(result.Number());
    if (const ValueRests* carried = result.CouldBe(); carried && !carried->on.empty()) {
        // A stored result handed back (a sample's res()): what it could have been goes with it.
        const Rests adopted = Renamed(*carried, {TextFrom(base), !missingResult});
        if (rests.on.empty()) rests = adopted;
        else AddNames(rests.on, adopted.on);
    } else if (result.RestsOnMissing()) {
        AddNames(rests.on, {{TextFrom(base), true}});
    }
    // A missing result could have been some number, as any missing value.
    if (missingResult && !rests.on.empty() && !rests.known) rests.finite = true;
    DropTop(n);
    if (qualified) {
        ReplaceTop(2, std::move(Peek(0)), std::move(from), std::move(rests));
    } else {
        fMissingFrom[static_cast<std::size_t>(fTop)] = std::move(from);
        fRests[static_cast<std::size_t>(fTop)] = std::move(rests);
    }
}

void TEvaluator::OnQualifiedVar()
{
    if (SkipsBinary()) return;
    TStackVal& qualifier = Peek(-1);
    TStackVal& member = Peek(0);
    if (!fVarHead || !fVarHead->GetQualifiedVar(qualifier, member)) ThrowEvalError(kErrVarNotFound, member.Name());
    std::string name = qualifier.Name() + "." + member.Name();
    Rests rests;
    const bool missing = member.IsNumber() && IsNoValue(member.Number());
    if (const ValueRests* carried = member.CouldBe(); carried && !carried->on.empty())
        rests = Renamed(*carried, {name, !missing});
    else if (member.RestsOnMissing())
        rests.on.push_back({name, true});
    if (!missing) name.clear();
    ReplaceTop(2, std::move(member), std::move(name), std::move(rests));
}

}  // namespace vyn
