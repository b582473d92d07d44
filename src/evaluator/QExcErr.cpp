/*
 * Keeps a pending error record, an id and a context text, for each thread, and builds QExcErr
 * values from it. ThrowEvalError stores the id before it throws, so the record is still there
 * after the exception is caught. RestorePendingEvalError puts an earlier record back after an
 * error that was swallowed. Messages are cut to 255 bytes both before and after the context goes
 * in.
 */
#include "evaluator/QExcErr.h"

#include "platform/core/StringTable.h"

namespace vyn {

namespace {
// The pending record of the thread that evaluates (the main thread in the program; a test or
// a worker gets its own).
thread_local int tPendingId = 0;
thread_local std::string tPendingContext;

constexpr std::size_t kContextBytes = 63;
constexpr std::size_t kMessageBytes = 255;
}  // namespace

// Reads this thread's record, so it must be built on the thread that raised the error.
QExcErr::QExcErr() : fId(tPendingId), fContext(tPendingContext) {}

QExcErr::QExcErr(int id, std::string context) : fId(id), fContext(std::move(context)) {}

std::string QExcErr::GetText() const
{
    // The pattern is cut first, and the result is cut again because the context can add up to 63
    // more bytes.
    std::string pattern = CutUtf8(GetResStringStd(fId), kMessageBytes);
    return CutUtf8(FormatWithArg(pattern.c_str(), fContext.c_str()), kMessageBytes);
}

const char* FormatResString(const QExcErr& error) { return FormatResString(error.Id(), error.Context().c_str()); }

void SetEvalErrorContext(std::string_view text) { tPendingContext = CutUtf8(std::string(text), kContextBytes); }

void ThrowEvalError(int id)
{
    tPendingId = id;
    throw QExcErr(id, tPendingContext);
}

void ThrowEvalError(int id, std::string_view context)
{
    SetEvalErrorContext(context);
    ThrowEvalError(id);
}

int PendingEvalErrorId() { return tPendingId; }

const std::string& PendingEvalErrorContext() { return tPendingContext; }

void RestorePendingEvalError(int id, std::string_view context)
{
    tPendingId = id;
    // Unlike SetEvalErrorContext, this stores the context without cutting it to 63 bytes.
    tPendingContext = std::string(context);
}

}  // namespace vyn
