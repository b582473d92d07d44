/*
 * Keeps the four parallel result vectors the same length: AppendResult grows each by one entry,
 * ClearResults empties all of them, and FindResult looks results up by name.
 */
#include "plate/QDefinitionList.h"

#include "plate/Utilities.h"

namespace vyn {

int QDefinitionList::AppendResult()
{
    const std::size_t k = results.size();
    results.emplace_back();
    // With no pending definition left (k at or past the definition count), the result stays
    // unnamed.
    if (k < definitions.size()) results.back().SetName(definitions[k].name);
    errorTexts.emplace_back();
    errorPositions.push_back(-1);
    missingTexts.emplace_back();
    return static_cast<int>(k);
}

bool QDefinitionList::ClearResults()
{
    const bool any = !results.empty() || !errorTexts.empty() || !errorPositions.empty();
    results.clear();
    errorTexts.clear();
    errorPositions.clear();
    missingTexts.clear();
    return any;
}

const TStackVal* QDefinitionList::FindResult(std::string_view name) const
{
    // Searching from the end lets a later result shadow an earlier one of the same name.
    for (auto it = results.rbegin(); it != results.rend(); ++it) {
        if (EqualNoCase(it->Name(), name)) return &*it;
    }
    return nullptr;
}

}  // namespace vyn
