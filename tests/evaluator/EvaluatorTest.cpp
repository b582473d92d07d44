// The evaluator object: pool chains, results, the pending error and its message, parse-only
// mode, reuse after errors, and numbers independent of the process locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "TestPool.h"
#include "evaluator/EvalErrors.h"
#include "evaluator/FpeHandler.h"
#include "evaluator/NoValue.h"
#include "evaluator/QExcErr.h"
#include "evaluator/TEvaluator.h"
#include "platform/core/StringTable.h"

namespace vyn {
// A failing row shows what the evaluation named.
void PrintTo(const TEvaluator::MissingTruth& t, std::ostream* os) { *os << t.name << (t.behind ? " (behind)" : ""); }
}  // namespace vyn

namespace vyn::test {
namespace {

// A pool that knows one name with one value, to show which pool of a chain answers.
class OneName : public TVarPool, public TFuncPool {
public:
    OneName(std::string name, double value) : fName(std::move(name)), fValue(value) {}
    bool GetVar(TStackVal& v) override
    {
        if (v.Name() != fName) return TVarPool::GetVar(v);
        v.SetNumber(fValue);
        return true;
    }

private:
    std::string fName;
    double fValue;
};

// A result as the calculation passes keep it: the value, the note that a truth was taken from a
// missing value, and what it could have been (which travels with the value).
TStackVal StoredResult(TestPool& pool, const char* text)
{
    TEvaluator ev;
    ev.AddVarPool(&pool);
    ev.AddFuncPool(&pool);
    EXPECT_EQ(ev.Evaluate(text), 0) << text;
    TStackVal r = ev.Result();
    r.SetRestsOnMissing(!ev.MissingTruths().empty());
    return r;
}

// Results that read a missing value, some of which do not depend on it.
void AddStoredResults(TestPool& pool)
{
    pool.vars["z1"] = StoredResult(pool, "miss * 0");
    pool.vars["z4"] = StoredResult(pool, "miss < 0.5");
    pool.vars["z11"] = StoredResult(pool, "miss < 0.5 ? 2 : 3");
    pool.vars["z12"] = StoredResult(pool, "miss * 0 + 5");
    pool.vars["zv"] = StoredResult(pool, "{miss, x}");
    pool.vars["zz"] = StoredResult(pool, "z4 * 2");  // built on an earlier one
    pool.qualified["S1.z4"] = pool.vars["z4"];
}

TEST(EvaluatorPools, LaterPoolIsAskedFirst)
{
    TestPool base;  // x = 3, y = 4
    OneName later("x", 30);
    TEvaluator ev;
    ev.AddVarPool(&base);
    ev.AddVarPool(&later);
    ASSERT_EQ(ev.Evaluate("x + y"), 0);
    EXPECT_EQ(ev.Result().Number(), 34) << "x from the later pool, y handed on to the earlier one";
}

TEST(EvaluatorPools, DepthAndRestore)
{
    TestPool a;
    OneName b("b", 1), c("c", 2);
    TEvaluator ev;  // built after its pools: it unlinks them when it goes
    EXPECT_EQ(ev.PoolDepth(), 0x00010001u) << "the evaluator itself is in both chains";
    ev.AddVarPool(&a);
    ev.AddFuncPool(&a);
    const std::uint32_t saved = ev.PoolDepth();
    EXPECT_EQ(saved, 0x00020002u);
    ev.AddVarPool(&b);
    ev.AddVarPool(&c);
    EXPECT_EQ(ev.PoolDepth(), 0x00020004u);
    ev.RestorePoolDepth(saved);
    EXPECT_EQ(ev.PoolDepth(), saved);
    EXPECT_EQ(ev.VarPoolHead(), &a);
    EXPECT_EQ(c.NextVarPool(), nullptr);
    EXPECT_EQ(b.NextVarPool(), nullptr);
    EXPECT_EQ(ev.Evaluate("c"), -1) << "a removed pool is not asked";
}

TEST(EvaluatorPools, DestructorUnlinksButDoesNotDestroy)
{
    TestPool a;
    OneName b("b", 1);
    {
        TEvaluator ev;
        ev.AddVarPool(&a);
        ev.AddVarPool(&b);
        ev.AddFuncPool(&a);
        EXPECT_EQ(b.NextVarPool(), &a);
    }
    EXPECT_EQ(b.NextVarPool(), nullptr);
    EXPECT_EQ(a.NextVarPool(), nullptr);
    EXPECT_EQ(a.NextFuncPool(), nullptr);
    // The pools still work on their own.
    TStackVal req = TStackVal::Named("x");
    EXPECT_TRUE(a.GetVar(req));
}

TEST(EvaluatorPools, WithoutPoolsNamesAndFunctionsAreUnknown)
{
    TEvaluator ev;
    EXPECT_EQ(ev.Evaluate("a"), -1);
    EXPECT_EQ(PendingEvalErrorId(), kErrVarNotFound);
    EXPECT_EQ(ev.Evaluate("f(1)"), -1);
    EXPECT_EQ(PendingEvalErrorId(), kErrFunctionNotFound);
    EXPECT_EQ(ev.Evaluate("a.b"), -1);
    EXPECT_EQ(PendingEvalErrorId(), kErrVarNotFound);
    EXPECT_EQ(ev.Evaluate("a.f()"), -1);
    EXPECT_EQ(PendingEvalErrorId(), kErrFunctionNotFound);
}

TEST(EvaluatorPools, SkippedBranchesAskNoPool)
{
    TestPool pool;
    TEvaluator ev;
    ev.AddVarPool(&pool);
    ev.AddFuncPool(&pool);
    ASSERT_EQ(ev.Evaluate("1 | a & b | twice(c) | S1.x | {d}[0]"), 0);
    ASSERT_EQ(ev.Evaluate("0 ? a + S1.x : x"), 0);
    EXPECT_EQ(pool.asked, std::vector<std::string>{"x"});
}

TEST(EvaluatorResult, NamedResultComesBackResolvedWithItsName)
{
    TestPool pool;
    TEvaluator ev;
    ev.AddVarPool(&pool);
    ASSERT_EQ(ev.Evaluate("x"), 0);
    const TStackVal& r = ev.Result();
    EXPECT_EQ(r.Flags(), svNamed | svNumber);
    EXPECT_EQ(r.Name(), "x");
    EXPECT_EQ(r.Number(), 3);
    // The caller's own named value keeps its own name when it takes the result.
    TStackVal mine = TStackVal::Named("calc1");
    mine = r;
    EXPECT_EQ(mine.Name(), "calc1");
    EXPECT_EQ(mine.Number(), 3);
}

TEST(EvaluatorResult, FreshOrFailedEvaluatorGivesNoValue)
{
    TEvaluator ev;
    EXPECT_TRUE(ev.Result().IsNumber());
    EXPECT_TRUE(IsNoValue(ev.Result().Number()));
    ASSERT_EQ(ev.Evaluate("7"), 0);
    EXPECT_EQ(ev.Result().Number(), 7);
    ASSERT_EQ(ev.Evaluate("1/0"), -1);
    EXPECT_TRUE(IsNoValue(ev.Result().Number()));
    ASSERT_EQ(ev.Evaluate("1+1"), 0) << "reusable after an error";
    EXPECT_EQ(ev.Result().Number(), 2);
    EXPECT_EQ(ev.Top(), 0);
}

TEST(EvaluatorErrors, PendingErrorAndItsMessage)
{
    TEvaluator ev;
    EXPECT_EQ(ev.Evaluate(""), 1);
    EXPECT_EQ(PendingEvalErrorId(), kErrEmptyExpression);
    EXPECT_EQ(QExcErr().GetText(), "Empty expression.");

    EXPECT_EQ(ev.Evaluate("1 + Absorbance"), -1);
    QExcErr err;
    EXPECT_EQ(err.Id(), kErrVarNotFound);
    EXPECT_EQ(err.Context(), "Absorbance");
    EXPECT_EQ(err.GetText(), "Variable \"Absorbance\" not found.");
    EXPECT_STREQ(FormatResString(err), "Variable \"Absorbance\" not found.");

    EXPECT_STREQ(FormatResString(QExcErr(kErrNumericalIn, "log")), "Numerical error in log.");
    EXPECT_EQ(QExcErr(kErrIncompatibleVectors, "").GetText(), "Incomatible vektors.");
    // A message without %s ignores whatever context is pending.
    EXPECT_EQ(QExcErr(kErrSyntax, "leftover").GetText(), "Syntax error.");
    EXPECT_EQ(GetResStringStd(9999), "");
}

TEST(EvaluatorErrors, ContextIsCutTo63Bytes)
{
    SetEvalErrorContext(std::string(100, 'n'));
    EXPECT_EQ(PendingEvalErrorContext(), std::string(63, 'n'));
    SetEvalErrorContext(std::string(62, 'n') + "\xC3\xA9");  // the 63rd byte splits a character
    EXPECT_EQ(PendingEvalErrorContext(), std::string(62, 'n'));
    // A long context still gives a message cut to 255 bytes.
    QExcErr e(kErrVarNotFound, std::string(400, 'z'));
    EXPECT_EQ(e.GetText().size(), 255u);
}

TEST(EvaluatorErrors, ThrownErrorCarriesIdAndContext)
{
    try {
        ThrowEvalError(kErrWrongArgument, "tmstr");
        FAIL() << "no throw";
    } catch (const QExcErr& e) {
        EXPECT_EQ(e.Id(), kErrWrongArgument);
        EXPECT_EQ(e.GetText(), "Wrong argument of \"tmstr\".");
    }
    EXPECT_EQ(PendingEvalErrorId(), kErrWrongArgument);
}

TEST(EvaluatorErrors, CursorShowsWhereTheEvaluationStopped)
{
    TestPool pool;
    TEvaluator ev;
    ev.AddVarPool(&pool);
    struct Row {
        const char* expr;
        std::size_t pos;
    } rows[] = {
        {"1 + $ 2", 5},        // just after the bad character
        {"nosuch * 2 + 1000", 12},  // resolved by the product, once "+" has been read
        {"1/0", 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ev.Evaluate(r.expr), -1) << r.expr;
        EXPECT_EQ(ev.CursorOffset(), r.pos) << r.expr;
    }
}

TEST(EvaluatorModes, ParseOnlyChecksSyntaxAndLooksNothingUp)
{
    TestPool pool;
    TEvaluator ev;
    ev.AddVarPool(&pool);
    ev.AddFuncPool(&pool);
    EXPECT_EQ(ev.Evaluate("nosuch + nofunc(1) / 0", false), 0);
    EXPECT_TRUE(pool.asked.empty());
    EXPECT_EQ(ev.Top(), -1) << "no value is kept";
    EXPECT_EQ(ev.Evaluate("1 +", false), -1);
    EXPECT_EQ(PendingEvalErrorId(), kErrSyntax);
    EXPECT_EQ(ev.Evaluate("", false), 0) << "an empty text is no error when only parsing";
    EXPECT_EQ(ev.Evaluate(static_cast<const char*>(nullptr)), 1);
}

TEST(EvaluatorModes, ZeroByteEndsTheText)
{
    TEvaluator ev;
    const std::string text("1+2\0garbage", 11);
    ASSERT_EQ(ev.Evaluate(std::string_view(text)), 0);
    EXPECT_EQ(ev.Result().Number(), 3);
}

TEST(EvaluatorModes, NumbersIgnoreTheProcessLocale)
{
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TEvaluator ev;
    EXPECT_EQ(ev.Evaluate("1.5 * 2 + 0.25"), 0);
    EXPECT_EQ(ev.Result().Number(), 3.25);
    EXPECT_EQ(TStackVal(2.5).Format(), "2.5");
    EXPECT_EQ(ev.Evaluate("{0.5, 1e-5}"), 0);
    EXPECT_EQ(ev.Result().Format(), "{0.5,1e-05}");
    std::setlocale(LC_ALL, old.c_str());
}

TEST(EvaluatorModes, StackLimitAndAccess)
{
    TEvaluator ev;
    for (int i = 0; i < TEvaluator::kStackSize; ++i) ev.Push(TStackVal(double(i)));
    EXPECT_THROW(ev.Push(TStackVal(1.0)), QExcErr);
    EXPECT_EQ(PendingEvalErrorId(), kErrStackOverflow);
    EXPECT_EQ(ev.Top(), TEvaluator::kStackSize - 1) << "the top stays";
    EXPECT_EQ(ev.Peek(0).Number(), 99);
    EXPECT_EQ(ev.Peek(-99).Number(), 0);
    EXPECT_THROW(ev.Peek(-100), QExcErr);
    EXPECT_EQ(PendingEvalErrorId(), kErrInternal);
    EXPECT_THROW(ev.PeekMark(1), QExcErr);
    ev.Reset();
    EXPECT_THROW(ev.Pop(), QExcErr);
    EXPECT_EQ(PendingEvalErrorId(), kErrStackUnderflow);
}

TEST(NumericalChecks, FaultsBecomeEvaluationErrors)
{
    struct Row {
        const char* name;
        double result, a, b;
        bool fault;
    } rows[] = {
        {"finite", 2.0, 1.0, 1.0, false},
        {"overflow", HUGE_VAL, 1e308, 10.0, true},
        {"invalid", std::nan(""), 0.0, 0.0, true},
        {"missing operand flows", NoValue, NoValue, 1.0, false},
        {"not-a-number operand flows", std::nan(""), std::nan(""), 1.0, false},
        {"underflow", 0.0, 1e-300, 1e-300, false},
    };
    for (const Row& r : rows) {
        bool threw = false;
        try {
            CheckArith(r.result, r.a, r.b);
        } catch (const QExcErr& e) {
            threw = true;
            EXPECT_EQ(e.Id(), kErrNumerical) << r.name;
        }
        EXPECT_EQ(threw, r.fault) << r.name;
    }
    // Domain, pole and range faults of the mathematics name the function.
    volatile double minusOne = -1.0, zero = 0.0, big = 1000.0;
    try {
        CheckMath("sqrt", std::sqrt(minusOne), minusOne);
        FAIL() << "sqrt(-1)";
    } catch (const QExcErr& e) {
        EXPECT_EQ(e.GetText(), "Numerical error in sqrt.");
    }
    EXPECT_THROW(CheckMath("log", std::log(zero), zero), QExcErr);
    EXPECT_THROW(CheckMath("exp", std::exp(big), big), QExcErr);
    EXPECT_EQ(CheckMath("exp", std::exp(-big), -big), 0.0) << "underflow is no fault";
    EXPECT_EQ(CheckMath("exp", std::exp(NoValue), NoValue), NoValue);

    FpFaultScope scope;
    EXPECT_FALSE(scope.Faulted());
    volatile double q = 1.0 / zero;
    (void)q;
    EXPECT_TRUE(scope.Faulted());
    EXPECT_THROW(scope.Check(), QExcErr);
    EXPECT_EQ(PendingEvalErrorId(), kErrNumerical);
    FpFaultScope fresh;
    EXPECT_NO_THROW(fresh.Check());
    volatile double inf = NoValue;
    volatile double flows = inf + 1.0;
    (void)flows;
    EXPECT_NO_THROW(fresh.Check()) << "NoValue in arithmetic raises no flag";

    InstallFpeHandler();
    EXPECT_TRUE(IsFpeHandlerInstalled());
    RemoveFpeHandler();
    EXPECT_FALSE(IsFpeHandlerInstalled());
}

// Every way a truth can be taken from a missing value, and what the evaluation then names; the
// values stay the language's (a comparison with a missing value holds, "!" of it is 0).
TEST(EvaluatorMissingTruths, EachTruthTakenFromAMissingValueIsNamed)
{
    TestPool pool;  // miss is NoValue, x = 3, vm = {1, NoValue}
    pool.vars["flag"] = TStackVal(1.0);
    pool.vars["flag"].SetRestsOnMissing(true);
    pool.qualified["S1.miss"] = TStackVal(NoValue);
    using Truths = std::vector<TEvaluator::MissingTruth>;
    const struct {
        const char* text;
        double value;
        Truths truths;
    } rows[] = {
        {"x > 1", 1, {}},
        {"miss > 1", 1, {{"miss", false}}},
        {"1 > miss", 1, {{"miss", false}}},
        {"miss != miss", 1, {{"miss", false}}},
        {"S1.miss >= 15 & S1.miss <= 25", 1, {{"S1.miss", false}}},
        {"miss * 2 + x < 0", 1, {{"miss", false}}},
        {"-miss < 0", 1, {{"miss", false}}},
        {"(miss) < 0", 1, {{"miss", false}}},
        {"twice(miss) < 0", 1, {{"miss", false}}},
        {"nv() < 0", 1, {{"nv()", false}}},
        {"vm[1] < 0", 1, {{"vm[1]", false}}},
        {"(x > 1 ? miss : x) < 0", 1, {{"miss", false}}},
        {"miss ? 5 : 6", 5, {{"miss", false}}},
        {"miss & 1", 1, {{"miss", false}}},
        {"0 | miss", 1, {{"miss", false}}},
        {"!miss", 0, {{"miss", false}}},
        {"miss > 0 & S1.miss > 0", 1, {{"miss", false}, {"S1.miss", false}}},
        {"flag", 1, {{"flag", true}}},
        {"flag & x > 1", 1, {{"flag", true}}},
        // Not met: a branch that is skipped, a function that asks, a value never taken as true.
        {"1 | miss > 0", 1, {}},
        {"x > 1 ? 1 : miss > 0", 1, {}},
        {"nv(miss) | miss > 0", 1, {}},
        // Settled by a value that stands whatever is missing: x > 5 is false, so is the chain.
        {"miss > 0 & x > 5 & S1.miss > 0", 0, {}},
        {"0 & flag", 0, {}},
        {"miss + 1", NoValue, {}},
        {"cntn(vm) > 0", 1, {}},
        // A function that leaves a missing argument out rests on it, named as itself; the missing
        // items of a vector argument are left out as they always were.
        {"avg(miss, x) < 5", 1, {{"miss", false}}},
        {"avg(vm) < 2", 1, {}},
        {"max(vm * 2, x) < 5", 1, {}},
        // An item written inside braces is named as itself, as it would be as an argument.
        {"{5, miss}[1] < 0", 1, {{"miss", false}}},
    };
    for (const auto& r : rows) {
        TEvaluator ev;
        ev.AddVarPool(&pool);
        ev.AddFuncPool(&pool);
        ASSERT_EQ(ev.Evaluate(r.text), 0) << r.text;
        EXPECT_EQ(ev.Result().Number(), r.value) << r.text;
        EXPECT_EQ(ev.MissingTruths(), r.truths) << r.text;
    }
    // The next evaluation starts afresh.
    TEvaluator ev;
    ev.AddVarPool(&pool);
    ASSERT_EQ(ev.Evaluate("miss > 0"), 0);
    ASSERT_EQ(ev.Evaluate("x > 0"), 0);
    EXPECT_TRUE(ev.MissingTruths().empty());
}

// A value rests on a missing one only where it would differ were that value there with some
// other value; the order of the operands never changes the answer. Each row is evaluated in
// two operand orders: the same value and the same names (in either order).
TEST(EvaluatorMissingTruths, EveryOperatorInEveryOperandOrder)
{
    TestPool pool;  // miss is NoValue, x = 3, zero = 0
    pool.vars["flag"] = TStackVal(1.0);
    pool.vars["flag"].SetRestsOnMissing(true);
    pool.qualified["S1.miss"] = TStackVal(NoValue);
    AddStoredResults(pool);
    using Names = std::vector<std::string>;
    const Names none, miss = {"miss"}, both = {"S1.miss", "miss"}, flag = {"flag"};
    const struct {
        const char* form;
        const char* swapped;
        double value;
        Names names;
    } rows[] = {
        // |
        {"miss > 0 | 1", "1 | miss > 0", 1, none},
        {"miss | x > 1", "x > 1 | miss", 1, none},
        {"miss > 0 | nv(miss)", "nv(miss) | miss > 0", 1, none},
        {"miss > 0 | 0", "0 | miss > 0", 1, miss},
        {"miss | zero", "zero | miss", 1, miss},
        {"miss > 0 | S1.miss > 0", "S1.miss > 0 | miss > 0", 1, both},
        {"!miss | 0", "0 | !miss", 0, miss},
        {"!miss | x", "x | !miss", 1, none},
        {"miss > 0 | 0 | x", "x | 0 | miss > 0", 1, none},
        {"flag | 0", "0 | flag", 1, flag},
        {"flag | 1", "1 | flag", 1, none},
        // &
        {"miss > 0 & 0", "0 & miss > 0", 0, none},
        {"miss & zero", "zero & miss", 0, none},
        {"miss > 0 & 1", "1 & miss > 0", 1, miss},
        {"!miss & 1", "1 & !miss", 0, miss},
        {"!miss & 0", "0 & !miss", 0, none},
        {"miss > 0 & S1.miss > 0", "S1.miss > 0 & miss > 0", 1, both},
        {"flag & 0", "0 & flag", 0, none},
        // nested chains
        {"(miss > 0 | 1) & (S1.miss > 0 | x)", "(x | S1.miss > 0) & (1 | miss > 0)", 1, none},
        {"(miss > 0 | 0) & x", "x & (0 | miss > 0)", 1, miss},
        {"(miss > 0 & S1.miss > 0) | x > 1", "x > 1 | (S1.miss > 0 & miss > 0)", 1, none},
        {"miss > 0 & S1.miss > 0 | 0", "0 | S1.miss > 0 & miss > 0", 1, both},
        // ?: the other order is the condition negated and the branches exchanged
        {"miss ? 5 : 6", "!miss ? 6 : 5", 5, miss},
        {"miss > 0 ? 7 : 7", "!(miss > 0) ? 7 : 7", 7, none},
        {"miss > 0 ? x > 1 : 1", "!(miss > 0) ? 1 : x > 1", 1, none},
        {"miss > 0 ? x > 5 : 1", "!(miss > 0) ? 1 : x > 5", 0, miss},
        {"x > 1 ? 1 : miss > 0", "x < 1 ? miss > 0 : 1", 1, none},
        {"x > 1 ? miss > 0 : 1", "x < 1 ? 1 : miss > 0", 1, miss},
        {"nv(miss) ? 1 : miss > 0", "!nv(miss) ? miss > 0 : 1", 1, none},
        {"(miss > 0 ? 1 : 0) | 1", "1 | (miss > 0 ? 1 : 0)", 1, none},
        // !
        {"!miss", "!(miss)", 0, miss},
        {"!!miss", "!(!miss)", 1, miss},
        {"!nv(miss)", "!(nv(miss))", 0, none},
        {"!(miss * 0)", "!(0 * miss)", 0, miss},
        // comparisons
        {"miss > 1", "1 < miss", 1, miss},
        {"miss != 3", "3 != miss", 1, miss},
        {"(miss > 3) < 5", "5 > (miss > 3)", 1, none},
        {"(miss > 3) = 1", "1 = (miss > 3)", 1, miss},
        {"(miss > 3) >= 0", "0 <= (miss > 3)", 1, none},
        {"(miss > 3) = (S1.miss > 3)", "(S1.miss > 3) = (miss > 3)", 1, both},
        // arithmetic
        {"(miss > 3) * 0 = 0", "0 = 0 * (miss > 3)", 1, none},
        {"miss * 0 = 0", "0 = 0 * miss", 1, none},
        {"miss * zero = 0", "0 = zero * miss", 1, none},
        {"miss * 0 + 1 > 0", "0 < 1 + 0 * miss", 1, none},
        {"miss * 0 > 5", "5 < 0 * miss", 1, miss},
        {"(miss > 3) + 1 > 0", "0 < 1 + (miss > 3)", 1, none},
        {"(miss > 3) - 1 = 0", "0 = -1 + (miss > 3)", 1, miss},
        {"(miss > 3) / 2 < 1", "1 > (miss > 3) / 2", 1, none},
        {"2 / (miss > 3) > 0", "0 < 2 / (miss > 3)", 1, miss},
        {"miss + 1 > 0", "0 < 1 + miss", 1, miss},
        {"-miss < 0", "0 > -miss", 1, miss},
        {"(miss > 3) * x > 0", "0 < x * (miss > 3)", 1, miss},
        {"flag * 0 = 0", "0 = 0 * flag", 1, flag},
        // functions: what an argument rests on, the result rests on; a missing argument is the
        // answer of a function that asks about presence, and rests every other one on it: the
        // statistics and selections leave it out, category, tmstr and str stand in for it, the
        // mathematics pass it on, and a function of a pool is not known to ask
        {"twice(miss > 3) > 1", "1 < twice(miss > 3)", 1, miss},
        {"nv(miss)", "nv(miss) & 1", 1, none},
        {"cntn(vm) > 0", "0 < cntn(vm)", 1, none},
        {"cntv(miss, x) = 1", "cntv(x, miss) = 1", 1, none},
        {"cntn(vm, miss) = 2", "cntn(miss, vm) = 2", 1, none},
        {"card(miss, vm) = 3", "card(vm, miss) = 3", 1, none},
        {"min(miss, 50) >= 15", "min(50, miss) >= 15", 1, miss},
        {"max(miss, 5) < 10", "max(5, miss) < 10", 1, miss},
        {"avg(miss, x) > 100", "avg(x, miss) > 100", 0, miss},
        {"std(miss, x) = 0", "std(x, miss) = 0", 1, miss},
        {"var(miss, x) = 0", "var(x, miss) = 0", 1, miss},
        {"avg(miss, S1.miss) > 0", "avg(S1.miss, miss) > 0", 1, both},
        {"avg(miss, x) < 5 | nv(miss)", "nv(miss) | avg(x, miss) < 5", 1, none},
        {"avg(miss, x) < 5 | 0", "0 | avg(x, miss) < 5", 1, miss},
        {"avg(miss, x) > 100 & 0", "0 & avg(x, miss) > 100", 0, none},
        {"avg(vm, x) = 2", "avg(x, vm) = 2", 1, none},
        {"grb(vm)[0] = 1", "1 = grb(vm)[0]", 1, none},
        {"cntv(sel(v, miss, 10)) = 0", "0 = cntv(sel(v, miss, 10))", 1, miss},
        {"cntv(xsel(vm, 0, 10)) = 0", "0 = cntv(xsel(vm, 0, 10))", 1, none},
        {"category(\"lo\", 10, \"hi\", miss, \"none\") = \"none\"",
         "\"none\" = category(\"lo\", 10, \"hi\", miss, \"none\")", 1, miss},
        {"tmstr(miss, \"yyyy\") = \"\"", "\"\" = tmstr(miss, \"yyyy\")", 1, miss},
        {"pow(miss, S1.miss) > 0", "pow(S1.miss, miss) > 0", 1, both},
        {"mean(miss, x) = 3", "mean(x, miss) = 3", 1, miss},
        // inside braces a value rests as it does as an argument; only a vector known as a whole
        // (vm: a well range, a sample's replicates) leaves its missing items out
        {"avg({miss, x}) > 100", "avg({x, miss}) > 100", 0, miss},
        {"max({miss, 5}) < 10", "max({5, miss}) < 10", 1, miss},
        {"avg({miss, x} * 2) > 100", "avg(2 * {x, miss}) > 100", 0, miss},
        {"avg({miss, x} + {y}) > 100", "avg({y} + {x, miss}) > 100", 0, miss},
        {"avg(-{miss, x}) < -10", "avg(-{x, miss}) < -10", 0, miss},
        {"avg({1, 2} * miss) > 10", "avg(miss * {2, 1}) > 10", 1, miss},
        {"cntv(sel({miss, x}, 0, 10)) = 1", "cntv(sel({x, miss}, 0, 10)) = 1", 1, miss},
        {"cntv({miss, x}) = 1", "cntv({x, miss}) = 1", 1, none},
        {"cntn({miss, x} * 2) = 1", "cntn(2 * {x, miss}) = 1", 1, none},
        {"avg(vm * miss) < 2", "avg(miss * vm) < 2", 1, miss},
        // an index that could have picked another item
        {"{1, 2, 3}[miss > 0] > 0", "0 < {1, 2, 3}[miss > 0]", 1, none},
        {"{1, 2, 3}[miss > 0] > 1", "1 < {1, 2, 3}[miss > 0]", 1, miss},
        {"{1, miss}[miss > 0] < 5", "5 > {1, miss}[miss > 0]", 1, miss},
        {"{t, t}[miss > 0] = t", "t = {t, t}[miss > 0]", 1, none},
        {"{t, \"b\"}[miss > 0] = t", "t = {t, \"b\"}[miss > 0]", 0, miss},
        // a stored result is weighed as the expression that made it: z1 = miss * 0, z4 = miss <
        // 0.5, z11 = miss < 0.5 ? 2 : 3, z12 = miss * 0 + 5, zv = {miss, x}, zz = z4 * 2
        {"z1 = 0", "0 = z1", 1, none},
        {"z4 * 0 = 0", "0 = 0 * z4", 1, none},
        {"z4 >= 0", "0 <= z4", 1, none},
        {"z11 > 1", "1 < z11", 1, none},
        {"z12 = 5", "5 = z12", 1, none},
        {"zz >= 0", "0 <= zz", 1, none},
        {"S1.z4 * 0 = 0", "0 = 0 * S1.z4", 1, none},
        {"(x > 1 ? z4 : 0) * 0 = 0", "(x < 1 ? 0 : z4) * 0 = 0", 1, none},
        {"(miss > 0 ? z4 : 0) * 0 = 0", "(!(miss > 0) ? 0 : z4) * 0 = 0", 1, none},
        {"(miss > 0 ? x : 5) > 0", "(!(miss > 0) ? 5 : x) > 0", 1, none},
        {"cntv(zv) = 1", "1 = cntv(zv)", 1, none},
        {"zv[1] > 1", "1 < zv[1]", 1, none},
        {"z12 > 6", "6 < z12", 1, {"z12"}},
        {"z4 = 1", "1 = z4", 1, {"z4"}},
        {"zz = 2", "2 = zz", 1, {"zz"}},
        {"avg(zv) > 100", "100 < avg(zv)", 0, {"zv"}},
        {"(miss > 0 ? x : 5) > 4", "(!(miss > 0) ? 5 : x) > 4", 0, miss},
    };
    for (const auto& r : rows) {
        for (const char* text : {r.form, r.swapped}) {
            TEvaluator ev;
            ev.AddVarPool(&pool);
            ev.AddFuncPool(&pool);
            ASSERT_EQ(ev.Evaluate(text), 0) << text << ": " << QExcErr().GetText();
            EXPECT_EQ(ev.Result().Number(), r.value) << text;
            Names named;
            for (const TEvaluator::MissingTruth& t : ev.MissingTruths()) named.push_back(t.name);
            std::sort(named.begin(), named.end());
            EXPECT_EQ(named, r.names) << text;
        }
    }
}

// Every pair of a few operands, resting on a missing value or not, under every operator that
// has a mirror: both orders give the same value and rest on the same names.
TEST(EvaluatorMissingTruths, NoOperandOrderChangesTheAnswer)
{
    TestPool pool;
    pool.vars["flag"] = TStackVal(1.0);
    pool.vars["flag"].SetRestsOnMissing(true);
    pool.qualified["S1.miss"] = TStackVal(NoValue);
    AddStoredResults(pool);
    const char* const operands[] = {"miss", "x", "zero", "1", "nv(miss)", "miss * 0", "miss > 3", "!miss",
                                    "miss > 3 | 0", "x > 1 ? miss : 1", "flag", "S1.miss > 0", "twice(miss)",
                                    "(miss > 3) * 0", "!nv(miss) & miss", "avg(miss, x)", "min(vm)",
                                    "cntv(miss, vm)", "pow(miss, S1.miss)", "avg({miss, x})", "{1, 2}[miss > 0]",
                                    "z1", "z4", "z11"};
    const std::pair<const char*, const char*> mirrors[] = {{"|", "|"}, {"&", "&"}, {"+", "+"},  {"*", "*"},
                                                           {"=", "="}, {"!=", "!="}, {"<", ">"}, {"<=", ">="}};
    auto eval = [&pool](const std::string& text, double& value, std::vector<std::string>& names) {
        TEvaluator ev;
        ev.AddVarPool(&pool);
        ev.AddFuncPool(&pool);
        if (ev.Evaluate(text) != 0) return false;
        value = ev.Result().Number();
        names.clear();
        for (const TEvaluator::MissingTruth& t : ev.MissingTruths()) names.push_back(t.name);
        std::sort(names.begin(), names.end());
        return true;
    };
    int compared = 0;
    for (const char* a : operands) {
        for (const char* b : operands) {
            std::vector<std::pair<std::string, std::string>> forms;
            for (auto [op, mirror] : mirrors)
                forms.emplace_back("(" + std::string(a) + ") " + op + " (" + b + ")",
                                   "(" + std::string(b) + ") " + mirror + " (" + a + ")");
            forms.emplace_back("(" + std::string(a) + ") ? (" + b + ") : 5", "!(" + std::string(a) + ") ? 5 : (" + b + ")");
            for (const auto& [one, other] : forms) {
                double v1 = 0, v2 = 0;
                std::vector<std::string> n1, n2;
                const bool ok1 = eval(one, v1, n1), ok2 = eval(other, v2, n2);
                ASSERT_EQ(ok1, ok2) << one << " / " << other;
                if (!ok1) continue;
                ++compared;
                EXPECT_EQ(v1, v2) << one << " / " << other;
                EXPECT_EQ(n1, n2) << one << " / " << other;
            }
        }
    }
    EXPECT_GT(compared, 1500);
}

// An operand the language skips is tried only to learn whether it settles the value: an error
// there is not the expression's (the value stays, resting on the missing one), a syntax error
// still is, and nothing of the tried operand's error is left pending.
TEST(EvaluatorMissingTruths, ATriedOperandRaisesNothing)
{
    TestPool pool;
    const struct {
        const char* text;
        double value;
    } quiet[] = {
        {"miss > 0 | unknown", 1},
        {"miss > 0 | 1 / zero", 1},
        {"miss > 0 | t", 1},
        {"!miss & unknown(1)", 0},
        {"miss ? 5 : unknown", 5},
        {"!miss ? unknown : 6", 6},
        {"miss > 0 | (unknown | 1)", 1},
        {"(miss > 0 | unknown) | S1.nothing", 1},
    };
    for (const auto& r : quiet) {
        TEvaluator ev;
        ev.AddVarPool(&pool);
        ev.AddFuncPool(&pool);
        SetEvalErrorContext("before");
        ASSERT_EQ(ev.Evaluate("x + y"), 0);
        const int pending = PendingEvalErrorId();
        ASSERT_EQ(ev.Evaluate(r.text), 0) << r.text << ": " << QExcErr().GetText();
        EXPECT_EQ(ev.Result().Number(), r.value) << r.text;
        EXPECT_EQ(ev.MissingTruths(), (std::vector<TEvaluator::MissingTruth>{{"miss", false}})) << r.text;
        EXPECT_EQ(PendingEvalErrorId(), pending) << r.text;
        EXPECT_EQ(PendingEvalErrorContext(), "before") << r.text;
    }
    const struct {
        const char* text;
        int error;
    } errors[] = {
        {"miss > 0 | (1", kErrSyntax},
        {"miss ? 5 : 6 +", kErrSyntax},
        {"!miss ? (1 : 6", kErrSyntax},
        {"unknown | miss > 0", kErrVarNotFound},
        {"(miss > 0 | unknown) & S1.nothing", kErrVarNotFound},  // the & operand counts
    };
    for (const auto& r : errors) {
        TEvaluator ev;
        ev.AddVarPool(&pool);
        ev.AddFuncPool(&pool);
        EXPECT_EQ(ev.Evaluate(r.text), -1) << r.text;
        EXPECT_EQ(PendingEvalErrorId(), r.error) << r.text;
        EXPECT_EQ(ev.Top(), -1) << r.text;
    }
}

}  // namespace
}  // namespace vyn::test
