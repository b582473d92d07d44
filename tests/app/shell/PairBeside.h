#pragma once
// The Confirm/Cancel pair a dialog or page places beside (or above) one of its edits, found as
// the user sees it: the pair nearest the edit's left end.
#include <cstdlib>

#include "controls/TOkCancelGadgetWin.h"
#include "platform/gui/Window.h"

inline vyn::TOkCancelGadgetWin* PairBeside(vyn::TWindow& page, const vyn::TWindow& edit)
{
    vyn::TOkCancelGadgetWin* found = nullptr;
    int best = 1 << 30;
    const vyn::TRect e = edit.GetWindowRect();
    for (vyn::TWindow* c : page.Children())
        if (auto* pair = dynamic_cast<vyn::TOkCancelGadgetWin*>(c)) {
            const vyn::TRect p = pair->GetWindowRect();
            const int d = std::abs(p.top - e.top) + std::abs(p.right - e.left);
            if (d < best) best = d, found = pair;
        }
    return found;
}
