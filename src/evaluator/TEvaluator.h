#pragma once
// Parses and evaluates one expression text against the names that a chain of pools supplies.
//
// Usage:
//     TEvaluator ev;                       // itself the last pool: the built-ins answer last
//     ev.AddVarPool(&plate); ev.AddFuncPool(&plate);
//     ev.AddVarPool(&sample); ev.AddFuncPool(&sample);  // the most specific last: asked first
//     switch (ev.Evaluate(text)) {
//     case 0: result = ev.Result(); break;               // copy keeps result's own name
//     case 1: /* empty expression */ break;
//     default: { QExcErr err; message = err.GetText(); pos = ev.CursorOffset(); }
//     }
//
// A pool belongs to one evaluator's chain at a time (registering it overwrites its next
// pool); the destructor unlinks every pool but destroys none, so a pool must outlive the
// evaluator or be removed first (RemoveVarPool, RestorePoolDepth).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluator/TFuncPool.h"
#include "evaluator/TStackVal.h"
#include "evaluator/TVarPool.h"

namespace vyn {

class TEvaluator : public TVarPool, public TFuncPool {
public:
    static constexpr int kStackSize = 100;   // value slots
    static constexpr int kParseDepth = 100;  // nesting limit of the parser (1414 beyond)

    // Mark-word bits, one word beside each value slot.
    enum : std::uint32_t {
        mkOrAndChain = 1,  // an or / and chain started at this operand
        mkCondTested = 2,  // this conditional's condition was evaluated
        mkFirstItem = 4,   // first item of a list
        mkListItem = 8,    // item of a list
        mkChainTried = 16,  // the chain holds a value that rests on a missing value: the rest is tried
        mkCondRests = 32,   // this conditional's condition rests on a missing value
        mkBranchUnknown = 64,  // the branch not taken could not be tried (it raised an error)
    };

    TEvaluator();
    ~TEvaluator() override;
    TEvaluator(const TEvaluator&) = delete;
    TEvaluator& operator=(const TEvaluator&) = delete;

    // --- pool chains ---
    void AddVarPool(TVarPool* pool);   // becomes the head: asked first
    void AddFuncPool(TFuncPool* pool);
    void RemoveVarPool();              // unlinks the head
    void RemoveFuncPool();
    // Variable pools in the low 16 bits, function pools in the high 16 bits (this evaluator
    // counts in both).
    std::uint32_t PoolDepth() const;
    // Unlinks head pools until both chains have the lengths of a PoolDepth() value again.
    void RestorePoolDepth(std::uint32_t depth);
    TVarPool* VarPoolHead() const { return fVarHead; }
    TFuncPool* FuncPoolHead() const { return fFuncHead; }

    // --- evaluation ---
    // Evaluates (or with evaluate false only parses) the text. A zero byte ends the text.
    // Returns 0 when done, 1 for an empty expression (1400), -1 for any other error; the
    // error's id and context stay pending for QExcErr, and the evaluator is left empty.
    int Evaluate(std::string_view text, bool evaluate = true);
    int Evaluate(const char* text, bool evaluate = true);  // nullptr counts as empty
    // The bottom value of the stack, or a shared number holding NoValue when there is none.
    const TStackVal& Result() const;
    // Where the lexer stopped in the last text (the error position after a failure).
    std::size_t CursorOffset() const { return fCursor; }

    // What the result of the last evaluation rests on: the missing values (and the results read
    // that themselves rest on one, svRestsOnMissing) without which it could have been another
    // value. The language's value stays (a comparison with a missing value holds, a missing
    // value counts as true); a caller that must not vouch for such a value asks here. A value
    // that would be the same whatever the missing values were rests on none of them: "1 | x",
    // "x & 0", "(x > 3) * 0", a conditional whose branches agree. A missing result itself is
    // missing, not a truth resting on one: it names nothing here.
    using MissingTruth = vyn::MissingTruth;
    // Each one once, in the order the evaluation met them; empty when none.
    const std::vector<MissingTruth>& MissingTruths() const { return fMissingTruths; }
    // Frees every stack value, clears every mark; top -1, active.
    void Reset();

    // --- value stack ---
    void Push(TStackVal value);    // 1416 at kStackSize values (the value is not stored)
    TStackVal Pop();               // 1417 on an empty stack
    TStackVal& Peek(int offset);   // 0 = top, -1 below it ...; 1414 outside the stack
    std::uint32_t& PeekMark(int offset);
    int Top() const { return fTop; }  // -1 when empty
    bool IsActive() const { return fActive; }

    // --- the evaluator's own names (the built-in variables and functions) ---
    bool GetVar(TStackVal& value) override;
    bool CallFunc(TStackVal* args, int count) override;

private:
    // What a value on the stack rests on, beside its slot: the names, and the values it could
    // have had were those values there (alts, when known), so that an operator can tell
    // whether its result depends on them at all.
    using Rests = ValueRests;
    // Whether a truth taken from a value could be true, or false, were the missing values there.
    struct Truth {
        bool value = false;
        bool canTrue = false;
        bool canFalse = false;
        std::vector<MissingTruth> on;  // empty when the truth stands
    };

    // lexer
    int NextToken();
    void SkipBlanks();
    unsigned char Byte(std::size_t pos) const;
    int Lookahead();
    void Shift();

    // parser
    void ParseInput();
    void ParseCond();
    void ParseOr();
    void ParseAnd();
    void ParseEq();
    void ParseRel();
    void ParseAdd();
    void ParseMul();
    void ParseUnary();
    void ParsePostfix();
    void ParseList();
    void ParseCallArgs(bool qualified);
    void CheckOperandFollow();
    void ParseBranch(int condSlot, bool tryIt);
    void ParseChainOperand(void (TEvaluator::*parse)(), bool settlesOn);
    // Runs step (an operand and the action that takes it) on an operand that the language
    // skips, as if it counted, to learn whether it settles what the value before it rests on.
    // An error there is not the expression's: the step runs again with the operand skipped,
    // and the answer is false.
    bool TryOperand(const std::function<void()>& step);
    void Nest(int states);
    void Unnest(int states) { fDepth -= states; }

    // actions
    void OnEmpty();
    void OnCondTest();
    void OnCondElse();
    void OnCondEnd();
    // An or chain settles on a true operand, an and chain on a false one.
    static constexpr bool kOrSettlesOn = true;
    static constexpr bool kAndSettlesOn = false;
    void OnChainLeft(bool settlesOn);
    void OnChainRight(bool settlesOn);
    void OnChainEnd(bool settlesOn);
    void OnCompare(int token);
    void OnAdd();
    void OnArith(int op);
    void OnUnaryPlus();
    void OnNegate();
    void OnNot();
    void OnUnaryMap(double (*op)(double), bool truthResult = false);
    void OnCall(bool qualified, bool hasArgs);
    void OnIndex();
    void OnQualifiedVar();
    void OnVectorLiteral();
    void OnParens();
    void OnListItem(bool first);

    // Ends an action early in parse-only mode or, dropping the right operand, in a skipped
    // branch.
    bool SkipsBinary();
    void Resolve(TStackVal& v);
    void ReplaceTop(int operands, TStackVal result);
    void ReplaceTop(int operands, TStackVal result, std::string missingFrom);
    void ReplaceTop(int operands, TStackVal result, std::string missingFrom, Rests rests);
    // Where a missing value on the stack came from: set when a name resolves to NoValue, carried
    // to the result of every action whose result is NoValue.
    std::string& MissingFrom(const TStackVal& v);
    std::string OperandsMissingFrom(int operands);
    // The expression text from the start of the value in slot to the cursor (for a construct
    // that has just ended: a call's ")" or an index's "]").
    std::string TextFrom(int slot) const;
    // A missing number rests on itself (named as the text reaches it) and could be any number;
    // other values rest on what was stored beside them.
    Rests RestsOf(int slot) const;
    Truth TruthOf(int slot) const;
    std::string MissingName(int slot) const;
    // The result of a binary operation on numbers in slots l and r, given what each could have been.
    Rests CombineRests(int l, int r, double result, int op) const;
    static Rests CombineRests(const Rests& left, double a, const Rests& right, double b, double result, int op);
    Rests UnaryRests(int slot, double result, double (*op)(double), bool truthResult) const;
    static Rests UnaryRests(const Rests& in, double result, double (*op)(double), bool truthResult);
    // Only what was stored: the parts of a vector known only whole, or of a text.
    Rests StoredRests(int from, int to, bool skipMissing) const;
    // What each item of the vector in slot rests on; false when it is known only whole.
    bool ItemRests(int slot, std::vector<Rests>& items) const;
    // A vector made of items: rests on what they rest on, item by item.
    static Rests VectorRests(std::vector<Rests> items);
    static Rests ItemWith(const Rests& item, double x, const Rests& scalar, double s, double result, int op,
                          bool itemLeft);
    Rests VectorWithScalar(int vecSlot, int scalarSlot, const TStackVal& result, int op) const;
    Rests VectorMap(int slot, const TStackVal& result, double (*op)(double), bool truthResult) const;
    Rests JoinedRests(int l, int r) const;
    // The item picked (number picked) from the vector by the index, given what each could have been.
    Rests IndexRests(int vecSlot, int indexSlot, int picked) const;
    // What the argument in slot hands on to a call's result (asks: the function asks about presence).
    void ArgumentRests(int slot, bool asks, std::vector<MissingTruth>& into) const;
    // What a result read from a pool could have been, named as the text reaches it.
    static Rests Renamed(const Rests& carried, const MissingTruth& as);
    // Resolves a value the language does not need (a branch not taken): an error there is not the
    // expression's, and leaves nothing pending.
    bool TryResolve(TStackVal& v);
    Rests CondRests(int condSlot, int chosenSlot, int otherSlot, bool otherKnown) const;
    static void AddNames(std::vector<MissingTruth>& into, const std::vector<MissingTruth>& more);
    void ChainStep(bool settlesOn, int operandSlot, int chainSlot);
    void SetSlot(int slot, TStackVal value, Rests rests);
    void DropTop(int count);
    int CountListItems();

    TVarPool* fVarHead = nullptr;
    TFuncPool* fFuncHead = nullptr;
    int fIndexBase = 0;
    bool fParseOnly = false;
    bool fActive = true;
    int fTop = -1;
    std::array<TStackVal, kStackSize> fStack;
    std::array<std::uint32_t, kStackSize> fMarks{};
    std::array<std::string, kStackSize> fMissingFrom;  // beside each slot, empty when not known
    std::array<std::size_t, kStackSize> fStarts{};     // text offset where each slot's value began
    std::array<Rests, kStackSize> fRests;              // beside each slot
    std::vector<MissingTruth> fMissingTruths;
    // Set by the built-in that answered the call under way when its result tells of presence
    // (nv, cntv, ...): then a missing argument is its answer, not something the result rests on.
    bool fCallAsks = false;

    std::string_view fText;
    std::size_t fCursor = 0;
    std::size_t fTokenStart = 0;
    int fLookahead = -1;
    TStackVal fTokenValue;
    bool fHasTokenValue = false;
    int fDepth = 0;
};

}  // namespace vyn
