/*
 * Converts positions between device units and grid steps or twips. u_ is device units per inch and
 * d_ is grid divisions per inch, with origin org subtracted or added. Each conversion rounds in
 * its own way. It also formats twips as inch text and parses typed lengths with a unit back into
 * twips.
 */
#include "reports/RPScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "evaluator/NumFormat.h"

namespace vyn {

void RPScale::Set(int u, int d)
{
    u_ = u;
    d_ = d;
    // These are biases for rounding to steps. With u 180 and d 8 (22.5 units per step), roundDown_
    // is 3 and roundUp_ is 175. ToStepUp(1) gives (8+175)/180 = 1, ToStepDown(22) gives
    // (176+3)/180 = 0, and ToStepDown(23) gives 1.
    roundDown_ = std::min(d_ - d_ / 2 - 1, u_ / 2);
    roundUp_ = std::max(u_ - d_ / 2 - 1, u_ / 2);
}

// Divisions are kept within 1..72. The unit count is left as it is and the biases are recomputed.
void RPScale::SetDivisions(int d) { Set(u_, std::clamp(d, 1, 72)); }

// A zero unit count only comes from an unset device; it maps everything to step 0.
int RPScale::ToStepDown(int v, int org) const { return u_ ? ((v - org) * d_ + roundDown_) / u_ : 0; }
int RPScale::ToStepUp(int v, int org) const { return u_ ? ((v - org) * d_ + roundUp_) / u_ : 0; }
int RPScale::ToStepNearest(int v, int org) const { return u_ ? ((v - org) * d_ + u_ / 2) / u_ : 0; }
int RPScale::ToTwips(int v, int org) const { return u_ ? ((v - org) * kTwipsPerInch + u_ / 2) / u_ : 0; }
int RPScale::FromTwips(int t, int org) const { return (t * u_ + 720) / kTwipsPerInch + org; }
int RPScale::StepToUnits(int n, int org) const { return d_ ? (n * u_ + d_ / 2) / d_ + org : org; }
int RPScale::TwipsToSteps(int t) const { return (t * d_ + 720) / kTwipsPerInch; }
int RPScale::StepsToTwips(int n) const { return d_ ? (n * kTwipsPerInch + d_ / 2) / d_ : 0; }

std::string TwipsToInchText(int twips)
{
    if (twips == 32767) return {};
    std::string s = FormatDouble(static_cast<double>(twips) / kTwipsPerInch, 2, 4, 15, 0);
    // The decimal separator is forced to a point so the trim below finds it. For example, "1.5000"
    // becomes "1.5" and "2.00" becomes "2", then " in" is appended.
    std::replace(s.begin(), s.end(), ',', '.');
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s + " in";
}

// Returns 0 for a text with no number (twips untouched), -1 for a negative, non-numeric or
// too-large value, and 1 with twips set. The text is rewritten in inches in every case.
int ParseLengthTwips(std::string& text, int& twips)
{
    const auto comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
    double value = 0.0;
    std::string unitWord;
    const TypedNumber read = ReadTypedNumberAndUnit(text.c_str(), '.', value, unitWord);
    // A text where no number starts at all ("abc") tells the caller so, as an empty one does.
    double start = 0.0;
    if (read == tnMissing || !ScanNumber(text.c_str(), '.', start)) {
        text = "0 in";
        return 0;
    }
    if (read == tnNotANumber || value < 0.0) {
        text = "0 in";
        return -1;
    }
    // Only the first two letters of the unit word count; any other unit, or none, means inches.
    // For example, "2,5 cm" becomes 2.5 / 2.54 * 1440 + 0.5 = 1417.8, which is cut to 1417. "he"
    // takes the number as twips unrounded.
    const std::string unit = unitWord.substr(0, 2);
    long double t;
    const long double v = value;
    if (unit == "pt") t = v * (1.0L / 72.0L) * 1440.0L + 0.5L;
    else if (unit == "mm") t = v * (1.0L / 25.4L) * 1440.0L + 0.5L;
    else if (unit == "cm") t = v * (1.0L / 2.54L) * 1440.0L + 0.5L;
    else if (unit == "he") t = v;
    else t = v * 1440.0L + 0.5L;
    if (t > kMaxTwips) {
        text = "0 in";
        return -1;
    }
    twips = static_cast<int>(t);
    text = TwipsToInchText(twips);
    return 1;
}

}  // namespace vyn
