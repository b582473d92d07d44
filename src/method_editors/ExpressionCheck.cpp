/*
 * Checks an expression by evaluating it and, on a parse failure, reports the evaluator's message
 * and the character where it stopped. ExpressionGuard turns such a fault into a yes/no question
 * and remembers each text the user chose to keep, so the same text is not asked about again.
 */
#include "method_editors/ExpressionCheck.h"

#include <algorithm>
#include <initializer_list>

#include "evaluator/QExcErr.h"
#include "evaluator/TEvaluator.h"
#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/MsgBox.h"

namespace vyn {

namespace {

constexpr int kFaultQuestion = 3242;  // "%s" name, message, position, text before, text after
constexpr int kWarningCaption = 3254;

// Puts the values in place of the pattern's "%s" in order; a value's own "%s" stays as it is.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> values)
{
    // E.g. "%s at %s" with {"Thr1", "3", "x"} gives "Thr1 at 3": surplus values are dropped, and
    // "%s" left without a value stays in the text.
    std::string out;
    std::size_t from = 0;
    for (const std::string& value : values) {
        const std::size_t at = pattern.find("%s", from);
        if (at == std::string::npos) break;
        out += pattern.substr(from, at - from) + value;
        from = at + 2;
    }
    return out + pattern.substr(from);
}

}  // namespace

ExpressionFault CheckExpression(const std::string& text)
{
    ExpressionFault fault;
    TEvaluator ev;
    // A negative result means the text did not parse; any other result accepts it.
    if (ev.Evaluate(text, false) >= 0) return fault;
    fault.parses = false;
    fault.message = QExcErr().GetText();
    // The cursor is a byte offset, clamped to the text and turned into a character count for the
    // user.
    const std::size_t at = std::min(ev.CursorOffset(), text.size());
    fault.position = static_cast<int>(CharCount(std::string_view(text).substr(0, at)));
    return fault;
}

bool ExpressionGuard::Accept(TWindow* parent, const std::string& name, const std::string& text, int& position)
{
    // A text already kept is accepted without parsing it again.
    if (kept_.count(text)) return true;
    const ExpressionFault fault = CheckExpression(text);
    if (fault.parses) return true;
    std::size_t at = 0;
    // Turns the character position back into a byte offset: for "é+" and position 1, 'é' takes two
    // bytes, so the text splits at byte 2 around the fault.
    for (int chars = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (chars++ == fault.position) break;
    }
    const std::string question = Fill(GetResString(kFaultQuestion), {name, fault.message,
                                      std::to_string(fault.position + 1), text.substr(0, at), text.substr(at)});
    if (MessageBox(parent, question, GetResString(kWarningCaption), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) ==
        IDYES) {
        // Kept for as long as this guard exists.
        kept_.insert(text);
        return true;
    }
    position = fault.position;
    return false;
}

bool ExpressionGuard::AcceptAll(TWindow* parent, const TwostrArray& defs, int& index, int& position)
{
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (Accept(parent, defs[i].name, defs[i].text, position)) continue;
        index = static_cast<int>(i);
        return false;
    }
    return true;
}

}  // namespace vyn
