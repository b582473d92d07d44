// The models "Linear", "Parabole" and "Cubic Parabole": a least-squares polynomial, reduced to
// the terms that matter, and the part of it that is monotone in the calibration's direction.
#include <algorithm>
#include <cmath>

#include "calibration/CalNumeric.h"
#include "calibration/PolyFit.h"
#include "calibration/QCalibr.h"
#include "evaluator/NoValue.h"
#include "platform/core/StringTable.h"

namespace vyn {

namespace {
// A term whose share of the weighted coefficient sum falls below this fraction is dropped.
constexpr double kSignificance = 1e-6;
// Absolute floor below which a spread, slope or discriminant counts as zero.
constexpr double kNoVariation = 1e-30;
// A fixed line is drawn from 0 to this multiple of the highest concentration.
constexpr double kFixedRangeFactor = 1.2;
}  // namespace

void QCalibr::FitPolynomial(std::vector<double>& x, std::vector<double>& y, int n, int distinct)
{
    // The fitted degree is model+1. A free fit needs one more distinct point than its degree,
    // while a fixed line estimates only one coefficient.
    const int requested = model + 1;
    const bool fixedLine = model == cmLinear && fixedK != 0;
    const int needed = fixedLine ? requested : requested + 1;
    if (distinct < needed) {
        Fail(1630);
        return;
    }
    if (logX)
        for (int i = 0; i < n; ++i) x[i] = std::log(x[i]);

    // st[0] equals n; the even sums up to st[6] feed the weights w below.
    double st[7] = {};  // sums of t^k, k = 0..6
    double sy = 0.0, sty = 0.0;
    for (int i = 0; i < n; ++i) {
        double tk = 1.0;
        for (int k = 0; k <= 6; ++k) {
            st[k] += tk;
            tk *= x[i];
        }
        sy += y[i];
        sty += x[i] * y[i];
    }
    ResetWork(1, 15);
    message.clear();

    const bool rising = decreasing == 0;
    double K[4] = {};
    int d = requested;
    bool ok = false;
    double drawLo = 0, drawHi = 0, curLo = 0, curHi = 0;
    bool haveRanges = false;

    const double t0 = x[0], t1 = x[n - 1];
    if (fixedLine) {
        bool noTrend = false;
        // Bit 0 clear: the slope is fixed (default 1) and the intercept is the mean of y - K1 t.
        // Bit 0 set: the intercept is fixed (default 0) and the slope is fitted through it; points
        // (1,2), (2,4) with K0 = 0 give 10/5 = 2.
        if ((fixedK & 1) == 0) {
            if (K1 == NoValue) K1 = 1.0;
            K[1] = K1;
            K[0] = (sy - K[1] * st[1]) / n;
        } else {
            if (K0 == NoValue) K0 = 0.0;
            if (st[2] < kNoVariation) {
                Fail(1631);
                noTrend = true;
            } else {
                K[0] = K0;
                K[1] = (sty - K[0] * st[1]) / st[2];
            }
        }
        if (!noTrend) {
            drawLo = curLo = 0.0;
            drawHi = curHi = kFixedRangeFactor * t1;
            haveRanges = true;
            // A slope of exactly 0 passes as decreasing, never as rising.
            ok = rising ? K[1] > 0.0 : K[1] <= 0.0;
            if (!ok) Fail(1632);
        }
    } else {
        // The spread of the signals is taken about their mean: the shortcut sum(y^2) - sum(y)^2/n
        // leaves rounding noise for equal signals, which would pass as a trend.
        const double mean = sy / n;
        double ssy = 0.0;
        for (int i = 0; i < n; ++i) ssy += (y[i] - mean) * (y[i] - mean);
        if (ssy < kNoVariation || !SignalsVary(y.data(), n)) {
            // No step 9: results stay empty and fitInts holds 0, so nothing is drawn.
            Fail(1631);
            return;
        }
        double w[4] = {};
        // w[k] is n times the spread of t^k about its mean, so c[k]^2*w[k] weighs term k.
        for (int k = 1; k <= 3; ++k) w[k] = n * st[2 * k] - st[k] * st[k];

        double c[5] = {};
        double total = 0.0;
        // The degree drops while the top term's weight is under kSignificance of the total, but
        // never below 1; total 100 with top weight 5e-5 drops that term.
        for (;;) {
            for (double& v : c) v = 0.0;
            OrthoPolyFit(d, c, x.data(), y.data(), n);
            total = 0.0;
            for (int k = 1; k <= d; ++k) total += c[k] * c[k] * w[k];
            double last = c[d] * c[d] * w[d];
            if (kSignificance * total <= last || d == 1) break;
            --d;
        }
        // Lower terms under the same threshold are zeroed, but the degree stays.
        if (d >= 2)
            for (int k = 1; k < d; ++k)
                if (c[k] * c[k] * w[k] < kSignificance * total) c[k] = 0.0;
        for (int k = 0; k <= 3; ++k) K[k] = k <= d ? c[k] : 0.0;

        // a, a tenth of the data span, widens the drawn range at each end; b, a hundredth, keeps
        // the range clear of a vertex or turning point.
        const double a = 0.1 * (t1 - t0), b = 0.01 * (t1 - t0);
        double lo = t0 - a, hi = t1 + a;
        if (!logX && lo < 0.0) lo = 0.0;
        if (d == 1) {
            ok = !(std::fabs(K[1]) < kNoVariation) && (rising ? K[1] > 0.0 : K[1] <= 0.0);
        } else if (d == 2) {
            double v = -K[1] / (2.0 * K[2]);
            bool rightBranch = rising ? K[2] >= 0.0 : K[2] < 0.0;
            if (rightBranch)
                lo = std::max(lo, v + b);
            else
                hi = std::min(hi, v - b);
            // The kept branch must cover at least 6a; data on 0..10 give a = 1, so the range must
            // span 6.
            ok = hi - lo >= 6.0 * a;
        } else {
            // D is a quarter of the discriminant of the derivative 3K3 t^2 + 2K2 t + K1, and m its
            // inflection point. D near 0 keeps the side of m holding the data's midpoint, D
            // negative means the cubic never turns, and D positive puts turning points at m ± r.
            double D = K[2] * K[2] - 3.0 * K[3] * K[1];
            double m = -K[2] / (3.0 * K[3]);
            bool signFits = rising ? K[3] > 0.0 : K[3] <= 0.0;
            if (std::fabs(D) < kNoVariation) {
                ok = signFits;
                if (ok) {
                    if ((t0 + t1) / 2.0 < m)
                        hi = std::min(hi, m - b);
                    else
                        lo = std::max(lo, m + b);
                }
            } else if (D <= -kNoVariation) {
                ok = signFits;
            } else {
                double r = std::fabs(std::sqrt(D) / (3.0 * K[3]));
                // Wrong leading sign: only the stretch between the turning points runs the right
                // way and must exceed 5.5a.
                if (!signFits) {
                    double e1 = std::max(m - r + b, lo), e2 = std::min(m + r - b, hi);
                    ok = !(e2 - e1 <= 5.5 * a);
                    if (ok) {
                        lo = std::max(lo, e1);
                        hi = std::min(hi, e2);
                    }
                } else {
                    // Right leading sign: the two outer branches qualify; the longer one within
                    // the data wins, the right one on a tie.
                    double p = std::min(m - r - b, t1), q = std::max(m + r + b, t0);
                    double leftLen = p - t0, rightLen = t1 - q;
                    bool right = rightLen >= leftLen;
                    ok = !(std::max(leftLen, rightLen) <= 5.5 * a);
                    if (ok) {
                        if (right)
                            lo = std::max(lo, m + r + b);
                        else
                            hi = std::min(hi, m - r - b);
                    }
                }
            }
        }
        if (ok) {
            drawLo = lo;
            drawHi = hi;
            // The current range is the usable part clipped to the data span.
            curLo = std::max(lo, t0);
            curHi = std::min(hi, t1);
        } else {
            Fail(1632);
            // A failed fit is drawn over the data span widened by a on each side.
            drawLo = curLo = t0 - a;
            drawHi = curHi = t1 + a;
        }
        haveRanges = true;
    }

    if (haveRanges) {
        if (!ok) {
            curLo = drawLo;
            curHi = drawHi;
        }
        results[crDrawLo] = Conc(drawLo);
        results[crDrawHi] = Conc(drawHi);
        results[crFullLo] = Conc(ok ? drawLo : curLo);
        results[crFullHi] = Conc(ok ? drawHi : curHi);
        results[crRangeLo] = Conc(curLo);
        results[crRangeHi] = Conc(curHi);
    }
    // On failure the full, range and signal entries just written become NoValue, and SetRange
    // receives those.
    if (ok)
        state = csValid;
    else
        for (int k = crFullLo; k <= crSignalHi; ++k) results[k] = NoValue;
    fitInts[0] = d;
    for (int k = 0; k <= 3; ++k) results[crParams + k] = K[k];
    // results[crParams+4..6] hold the derivative's coefficients k*K[k], which PolySlope evaluates
    // at degree d-1; K = {1,2,3} gives {2,6}.
    for (int k = 1; k <= 3; ++k) results[crParams + 3 + k] = k * K[k];
    if (ok) message = ParameterLines();
    SetRange(results[crRangeLo], results[crRangeHi]);
}

// Degree 1 inverts directly. Higher degrees bisect the current range in node coordinates, at most
// 16 halvings, and stop early once the value repeats.
int QCalibr::PolyXFromY(double& y) const
{
    const int d = fitInts[0];
    const double* K = &results[crParams];
    double t;
    if (d == 1) {
        t = (y - K[0]) / K[1];
    } else {
        double lo = T(results[crRangeLo]), hi = T(results[crRangeHi]);
        const bool rising = decreasing == 0;
        double mid = lo, prev = 0.0;
        for (int i = 0; i < 16; ++i) {
            mid = (lo + hi) / 2.0;
            double f = PolyValue(d, K, mid);
            if (i > 0 && f == prev) break;
            prev = f;
            // A rising curve below y puts the root right of mid; a decreasing curve reverses this.
            if ((f < y) == rising)
                lo = mid;
            else
                hi = mid;
        }
        t = mid;
    }
    y = Conc(t);
    return 0;
}

double QCalibr::PolySlope(double x) const
{
    const int d = fitInts[0];
    // Chain rule for logX: the node coordinate is ln x, so its derivative is scaled by 1/x.
    const double factor = logX ? 1.0 / x : 1.0;
    return PolyValue(d - 1, &results[crParams + 4], T(x)) * factor;
}

double QCalibr::PolyCurveY(double x) const
{
    return PolyValue(fitInts[0], &results[crParams], T(x));
}

}  // namespace vyn
