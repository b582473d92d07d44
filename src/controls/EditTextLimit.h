#pragma once
// Edit texts are read with the cut-off lengths the user knows from the fields: at most so many
// characters, never a character cut in half.
#include <cstddef>
#include <string>

#include "platform/core/Utf8Text.h"

namespace vyn {

// The first maxChars characters (code points) of a UTF-8 text.
inline std::string LimitChars(const std::string& text, std::size_t maxChars) { return FittingText(text, CharLimit(maxChars)); }

// Without the blanks at its end.
inline std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

}  // namespace vyn
