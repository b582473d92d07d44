/*
 * Holds the evaluator's pool chains and value stack. Each chain is a singly linked list through
 * the pools' own next links. It starts with the evaluator itself, so each pool added sits in front
 * of it. Add pushes a pool at the head and Remove unlinks the head, while PoolDepth and
 * RestorePoolDepth pack both lengths into one word so a caller can undo its additions in one step.
 * Evaluate empties the stack, parses and evaluates the text, and after a thrown QExcErr empties
 * the stack again. The error then stays in the thread's pending record.
 */
#include "evaluator/TEvaluator.h"

#include <memory>
#include <utility>

#include "evaluator/EvalErrors.h"
#include "evaluator/NoValue.h"
#include "evaluator/QExcErr.h"
#include "evaluator/ValueChecks.h"

namespace vyn {

TEvaluator::TEvaluator()
{
    // The evaluator is the first pool of both chains, so its built-ins answer last.
    fVarHead = this;
    fFuncHead = this;
}

TEvaluator::~TEvaluator()
{
    // Clears every next link, the evaluator's own included, and destroys nothing.
    for (TVarPool* p = fVarHead; p;) {
        TVarPool* next = p->NextVarPool();
        p->SetNextVarPool(nullptr);
        p = next;
    }
    for (TFuncPool* p = fFuncHead; p;) {
        TFuncPool* next = p->NextFuncPool();
        p->SetNextFuncPool(nullptr);
        p = next;
    }
}

void TEvaluator::AddVarPool(TVarPool* pool)
{
    if (!pool) return;
    // The new pool is asked before every pool already in the chain.
    pool->SetNextVarPool(fVarHead);
    fVarHead = pool;
}

void TEvaluator::AddFuncPool(TFuncPool* pool)
{
    if (!pool) return;
    pool->SetNextFuncPool(fFuncHead);
    fFuncHead = pool;
}

void TEvaluator::RemoveVarPool()
{
    // Once only the evaluator is left, removing it empties the chain and its built-ins no longer
    // answer.
    if (!fVarHead) return;
    TVarPool* old = fVarHead;
    fVarHead = old->NextVarPool();
    old->SetNextVarPool(nullptr);
}

void TEvaluator::RemoveFuncPool()
{
    if (!fFuncHead) return;
    TFuncPool* old = fFuncHead;
    fFuncHead = old->NextFuncPool();
    old->SetNextFuncPool(nullptr);
}

std::uint32_t TEvaluator::PoolDepth() const
{
    std::uint32_t vars = 0, funcs = 0;
    for (TVarPool* p = fVarHead; p; p = p->NextVarPool()) ++vars;
    for (TFuncPool* p = fFuncHead; p; p = p->NextFuncPool()) ++funcs;
    // Example: two plate and sample pools plus the evaluator in both chains give 0x00030003.
    return (vars & 0xFFFFu) | ((funcs & 0xFFFFu) << 16);
}

void TEvaluator::RestorePoolDepth(std::uint32_t depth)
{
    const std::uint32_t wantVars = depth & 0xFFFFu, wantFuncs = depth >> 16;
    // Only unlinks, so a saved depth larger than the current one changes nothing.
    for (std::uint32_t have = PoolDepth() & 0xFFFFu; have > wantVars && fVarHead; --have) RemoveVarPool();
    for (std::uint32_t have = PoolDepth() >> 16; have > wantFuncs && fFuncHead; --have) RemoveFuncPool();
}

int TEvaluator::Evaluate(const char* text, bool evaluate)
{
    return Evaluate(text ? std::string_view(text) : std::string_view(), evaluate);
}

int TEvaluator::Evaluate(std::string_view text, bool evaluate)
{
    Reset();
    fParseOnly = !evaluate;
    fLookahead = -1;
    // A zero byte ends the text, as it always has.
    std::size_t end = text.find('\0');
    fText = end == std::string_view::npos ? text : text.substr(0, end);
    fCursor = 0;
    fDepth = 0;
    try {
        ParseInput();
        // In parse-only mode, or with an empty stack, no value is resolved and no rests are
        // recorded.
        if (!fParseOnly && fTop >= 0) {
            Resolve(fStack[0]);
            // A missing result is itself missing: no truth was taken from what it lacks.
            TStackVal& v = fStack[0];
            if (!(v.IsNumber() && IsNoValue(v.Number()))) fMissingTruths = fRests[0].on;
            // What the result could have been goes with it, so that an expression reading it
            // later weighs it as this one (a missing result too: "A1 * 0" would be 0).
            v.SetCouldBe(fRests[0].on.empty() ? nullptr : std::make_shared<const ValueRests>(fRests[0]));
        }
    } catch (const QExcErr& err) {
        // A failed evaluation leaves the stack empty and drops the view into the caller's text.
        Reset();
        fText = {};
        return err.Id() == kErrEmptyExpression ? 1 : -1;
    }
    fText = {};
    return 0;
}

const TStackVal& TEvaluator::Result() const
{
    // A single shared object, returned by reference whenever the stack is empty.
    static const TStackVal kNoResult(NoValue);
    return fTop >= 0 ? fStack[0] : kNoResult;
}

void TEvaluator::Reset()
{
    // Only slots 0..fTop are cleared, and never beyond the array.
    for (int i = 0; i <= fTop && i < kStackSize; ++i) fStack[static_cast<std::size_t>(i)].Clear();
    fMarks.fill(0);
    fTop = -1;
    fActive = true;
    fLookahead = 0;
    fTokenValue.Clear();
    fHasTokenValue = false;
    fMissingTruths.clear();
}

void TEvaluator::Push(TStackVal value)
{
    // The check comes before the increment, so an overflow throws before the value is stored and
    // fTop stays in range.
    if (fTop + 1 >= kStackSize) ThrowEvalError(kErrStackOverflow);
    ++fTop;
    fStack[static_cast<std::size_t>(fTop)].MoveFrom(std::move(value));
    // Clears the slot's side data, so a new value never inherits the missing source or rests left
    // by the value that held this slot before.
    fMissingFrom[static_cast<std::size_t>(fTop)].clear();
    fRests[static_cast<std::size_t>(fTop)] = Rests{};
}

TStackVal TEvaluator::Pop()
{
    if (fTop < 0) ThrowEvalError(kErrStackUnderflow);
    TStackVal v(std::move(fStack[static_cast<std::size_t>(fTop)]));
    --fTop;
    return v;
}

TStackVal& TEvaluator::Peek(int offset)
{
    // Offsets are taken from the top, 0 being the top itself. Any slot outside the array raises
    // kErrInternal.
    int at = fTop + offset;
    if (at < 0 || at >= kStackSize) ThrowEvalError(kErrInternal);
    return fStack[static_cast<std::size_t>(at)];
}

std::uint32_t& TEvaluator::PeekMark(int offset)
{
    int at = fTop + offset;
    if (at < 0 || at >= kStackSize) ThrowEvalError(kErrInternal);
    return fMarks[static_cast<std::size_t>(at)];
}

}  // namespace vyn
