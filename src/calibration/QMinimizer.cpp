/*
 * Minimises a smooth function of one to four parameters by the BFGS quasi-Newton method. Minimize
 * stores the objective and the optional gradient, resets the counters and the workspace, and hands
 * over to MinimizeBfgs. Each pass of MinimizeBfgs runs LineMinimize along the direction xi:
 * BracketMinimum finds three steps with the middle one lowest, and BrentMinimize narrows them
 * down. The pass then takes the gradient at the new point, updates the inverse-Hessian
 * approximation H held in ws_, and computes the next direction. Every value is taken through
 * Objective, which counts it and marks a point where the objective answered +infinity without a
 * fault of its own. Bracketing and Brent then take golden steps instead of parabolas there.
 */
#include "calibration/QMinimizer.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "calibration/CalNumeric.h"

namespace vyn {

namespace {
// Each outward bracketing step is this many times the interval before it, so cx = bx + 1.618034 *
// (bx - ax).
constexpr double kGold = 1.618034;
// A parabolic step in bracketing may reach at most 100 times cx - bx beyond cx; a vertex further
// out is clamped to that limit, ulim.
constexpr double kParabolicLimit = 100.0;
// Floor for the size of the parabola's denominator, so three nearly collinear points give a large
// finite step instead of a division by zero.
constexpr double kTiny = 1e-20;
// A golden-section step in Brent takes this fraction of the distance from x to the far end of the
// larger part of the bracket.
constexpr double kGoldenSection = 0.381966;
// Absolute part of Brent's tolerance, so that tol1 stays above zero when x is 0.
constexpr double kAbsFloor = 1e-10;
// Brent stops after this many steps even when the bracket is still wide, returning the best point
// so far.
constexpr int kBrentIterations = 100;
// Number of starts from the identity matrix, the first included. The run ends after the fifth
// cycle of 20*n*n iterations, so n = 2 allows at most 400 iterations before Minimize returns -400.
constexpr int kRestarts = 5;
}  // namespace

// The infinity test comes first, so the objective is evaluated a second time only at +infinity,
// and only this first evaluation is counted.
double QMinimizer::Objective(int n, const double* p, bool* bad)
{
    ++evaluations_;
    const double value = objective_(n, p);
    // Only +infinity can make a bad point, so the flags are looked at there alone: the objective
    // is a function of p, and evaluated again with the faults cleared it shows whether it raised
    // one itself. The flags are then put back as the first evaluation left them, the caller's
    // beside whatever the objective raised, so that a fault of its own still shows after the run.
    if (bad) *bad = value == std::numeric_limits<double>::infinity() && !RaisesFault(n, p);
    return value;
}

// The result is meaningful only because the objective is a function of p alone. The flags come
// back exactly as they stood before the call, so the check neither hides nor adds a fault.
bool QMinimizer::RaisesFault(int n, const double* p)
{
    const int faults = CalFaultFlags();
    std::fexcept_t left;
    std::fegetexceptflag(&left, faults);
    std::feclearexcept(faults);
    static_cast<void>(objective_(n, p));
    const bool raised = std::fetestexcept(faults) != 0;
    std::fesetexceptflag(&left, faults);
    return raised;
}

// f is passed on so that forward differences need only n more evaluations.
void QMinimizer::Gradient(int n, double* p, double f, double* g)
{
    if (gradient_)
        gradient_(n, p, f, g);
    else
        ForwardGradient(n, p, f, g);
}

// The workspace is zeroed for every run, so nothing from an earlier run reaches H or the work
// vectors.
int QMinimizer::Minimize(int n, double* p, MinObjective objective, MinGradient gradient,
                         double ftol)
{
    if (n < 1 || n > kMaxParams) throw std::invalid_argument("QMinimizer: 1 to 4 parameters");
    objective_ = std::move(objective);
    gradient_ = std::move(gradient);
    evaluations_ = 0;
    // The negated test also turns a NaN tolerance into 1e-6.
    if (!(ftol > 0.0)) ftol = 1e-6;
    ws_ = Workspace{};
    MinimizeBfgs(n, p, ftol);
    return iterations_;
}

void QMinimizer::ForwardGradient(int n, double* p, double f, double* g)
{
    for (int i = 0; i < n; ++i) {
        // The step grows with the parameter: p[i] = 300 gives h = 0.003, while p[i] = 0.2 gives h
        // = 1e-5.
        const double h = 1e-5 * std::max(std::fabs(p[i]), 1.0);
        const double saved = p[i];
        p[i] += h;
        g[i] = (Objective(n, p) - f) / h;
        // The coordinate is put back from the saved copy, exactly as it was, before the next
        // coordinate is moved.
        p[i] = saved;
    }
}

double QMinimizer::LineValue(int n, double* p, const double* xi, double t)
{
    bool bad = false;
    return LinePoint(n, p, xi, t, bad);
}

double QMinimizer::LinePoint(int n, double* p, const double* xi, double t, bool& bad)
{
    for (int i = 0; i < n; ++i) p[i] += t * xi[i];
    const double v = Objective(n, p, &bad);
    for (int i = 0; i < n; ++i) p[i] -= t * xi[i];
    return v;
}

void QMinimizer::MinimizeBfgs(int n, double* p, double ftol)
{
    double* g = ws_.g;
    double* xi = ws_.xi;
    double* dg = ws_.dg;
    double* hdg = ws_.hdg;
    double* hg = ws_.hg;
    auto& H = ws_.H;

    double fp = Objective(n, p);
    Gradient(n, p, fp, g);
    iterations_ = 0;
    int restarts = 0;
    // The first pass through the loop starts like a restart, with H set to the identity and a
    // steepest-descent direction.
    bool restartPending = true;
    bool converged = false;
    const int cycle = 20 * n * n;
    while (!converged && restarts < kRestarts) {
        if (restartPending) {
            restartPending = false;
            ++restarts;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) H[i][j] = 0.0;
                H[i][i] = 1.0;
                xi[i] = -g[i];
                dg[i] = g[i];
            }
        }
        const double fold = fp;
        // Moves p, sets fp to the value there, and scales xi to the step actually taken: the s of
        // the update.
        LineMinimize(n, p, xi, fp);
        Gradient(n, p, fp, g);
        for (int i = 0; i < n; ++i) dg[i] = g[i] - dg[i];
        // Relative test. fold = 1 and fp = 0.9999999 with ftol = 1e-6 give a difference of 1e-7,
        // under 0.5e-6 * 1.9999999, so the run converged. The break comes before the counter is
        // raised, so a first line search that meets the test returns 0.
        if (std::fabs(fold - fp) <= 0.5 * ftol * (std::fabs(fp) + std::fabs(fold) + 1e-10)) {
            converged = true;
            break;
        }
        // fac = y.s, fae = y.Hy, sg = s.g, ghdg = g.Hy, with y in dg and s in xi.
        double fac = 0.0, fae = 0.0, sg = 0.0, ghdg = 0.0;
        for (int i = 0; i < n; ++i) {
            hdg[i] = hg[i] = 0.0;
            for (int j = 0; j < n; ++j) {
                hdg[i] += H[i][j] * dg[j];
                hg[i] += H[i][j] * g[j];
            }
        }
        for (int i = 0; i < n; ++i) {
            fac += dg[i] * xi[i];
            fae += dg[i] * hdg[i];
            sg += xi[i] * g[i];
            ghdg += g[i] * hdg[i];
        }
        // The update divides by y.s unconditionally; a zero there is a fault of the run.
        if (fac == 0.0 || !std::isfinite(fac)) throw QNumericFault();
        // BFGS inverse update H += w*s*s'/(y.s) - (s*(Hy)' + (Hy)*s')/(y.s), with w = 1 +
        // y.Hy/y.s. Only the upper triangle is computed and then mirrored, which keeps H
        // symmetric.
        const double w = 1.0 + fae / fac;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                H[i][j] += w * xi[i] * xi[j] / fac - (xi[i] * hdg[j] + hdg[i] * xi[j]) / fac;
                H[j][i] = H[i][j];
            }
        // -H_new*g expanded through the update, built from hg, sg and ghdg of the old H, so the
        // updated matrix is not multiplied again.
        for (int i = 0; i < n; ++i)
            xi[i] = -hg[i] - w * xi[i] * sg / fac + (xi[i] * ghdg + hdg[i] * sg) / fac;
        for (int i = 0; i < n; ++i) dg[i] = g[i];
        ++iterations_;
        // Every cycle of iterations, H is reset so that errors gathered in it cannot steer the
        // search indefinitely.
        if (iterations_ % cycle == 0) restartPending = true;
    }
    // A negative count tells the caller that the restarts ran out before the test was met.
    if (!converged) iterations_ = -iterations_;
}

void QMinimizer::LineMinimize(int n, double* p, double* xi, double& f)
{
    // Starts from a step just behind p and the full step along xi; Brent then works to a relative
    // tolerance of 1e-5.
    double ax = -1e-5, bx = 1.0, cx, fa, fb, fc;
    BracketMinimum(n, p, xi, ax, bx, cx, fa, fb, fc);
    double tmin = 0.0;
    f = BrentMinimize(n, p, xi, ax, bx, cx, 1e-5, tmin);
    for (int i = 0; i < n; ++i) {
        xi[i] *= tmin;
        p[i] += xi[i];
    }
}

void QMinimizer::BracketMinimum(int n, double* p, const double* xi, double& ax, double& bx,
                                double& cx, double& fa, double& fb, double& fc)
{
    // badA, badB, badC: the objective could not be computed at ax, bx, cx (Objective).
    bool badA, badB, badC, badU;
    fa = LinePoint(n, p, xi, ax, badA);
    fb = LinePoint(n, p, xi, bx, badB);
    // Orders the two points so that the search walks downhill from ax towards bx.
    if (fb > fa) {
        std::swap(ax, bx);
        std::swap(fa, fb);
        std::swap(badA, badB);
    }
    cx = bx + kGold * (bx - ax);
    fc = LinePoint(n, p, xi, cx, badC);
    while (fb >= fc) {
        double u, fu;
        if (badA || badB || badC) {
            // No parabola through a point the objective could not compute: its value would
            // turn the interpolation into infinity minus infinity. The plain golden step
            // outwards instead.
            u = cx + kGold * (cx - bx);
            if (!std::isfinite(u)) throw QNumericFault();
            fu = LinePoint(n, p, xi, u, badU);
        } else {
            // Vertex of the parabola through the three points. den carries the sign of d and a
            // size of at least 2*kTiny.
            const double r = (bx - ax) * (fb - fc);
            const double q = (bx - cx) * (fb - fa);
            const double d = q - r;
            double den = 2.0 * std::max(std::fabs(d), kTiny);
            if (!(d > 0.0)) den = -den;
            u = bx - ((bx - cx) * q - (bx - ax) * r) / den;
            const double ulim = bx + kParabolicLimit * (cx - bx);
            // The vertex lies between bx and cx. Below fc it gives the bracket (bx, u, cx); above
            // fb it gives (ax, bx, u); otherwise a golden step is taken.
            if ((bx - u) * (u - cx) > 0.0) {
                fu = LinePoint(n, p, xi, u, badU);
                if (fu < fc) {
                    ax = bx;
                    bx = u;
                    fa = fb;
                    fb = fu;
                    return;
                }
                if (fu > fb) {
                    cx = u;
                    fc = fu;
                    return;
                }
                u = cx + kGold * (cx - bx);
                fu = LinePoint(n, p, xi, u, badU);
            } else if ((cx - u) * (u - ulim) > 0.0) {
                fu = LinePoint(n, p, xi, u, badU);
                if (fu < fc) {
                    bx = cx;
                    cx = u;
                    u = cx + kGold * (cx - bx);
                    fb = fc;
                    fc = fu;
                    badB = badC;
                    badC = badU;
                    fu = LinePoint(n, p, xi, u, badU);
                }
            } else if ((u - ulim) * (ulim - cx) >= 0.0) {
                u = ulim;
                fu = LinePoint(n, p, xi, u, badU);
            } else {
                u = cx + kGold * (cx - bx);
                fu = LinePoint(n, p, xi, u, badU);
            }
            // A flat or broken line never brackets: stop rather than widen without end.
            if (!std::isfinite(u)) throw QNumericFault();
        }
        // Drops the oldest point. The loop ends once fc rises above fb, with fb never above fa.
        ax = bx;
        bx = cx;
        cx = u;
        fa = fb;
        fb = fc;
        fc = fu;
        badA = badB;
        badB = badC;
        badC = badU;
    }
}

double QMinimizer::BrentMinimize(int n, double* p, const double* xi, double ax, double bx,
                                 double cx, double tol, double& xmin)
{
    // a and b are the bracket's ends in order. x is the best point, w the second best and v the
    // previous w.
    double a = std::min(ax, cx), b = std::max(ax, cx);
    double x = bx, w = bx, v = bx;
    // badX, badW, badV: the objective could not be computed at x, w, v (Objective).
    bool badX, badU;
    double fx = LinePoint(n, p, xi, bx, badX);
    double fw = fx, fv = fx;
    bool badW = badX, badV = badX;
    double e = 0.0, d = 0.0;
    for (int iter = 0; iter < kBrentIterations; ++iter) {
        const double xm = 0.5 * (a + b);
        // With tol 1e-5 and x = 1, tol1 is about 1.0001e-5. With x at the midpoint, the loop ends
        // once b - a falls below 4*tol1.
        const double tol1 = tol * std::fabs(x) + kAbsFloor;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) < tol2 - 0.5 * (b - a)) break;
        bool golden = true;
        // No parabola through a point the objective could not compute: the golden step instead.
        if (std::fabs(e) > tol1 && !badX && !badW && !badV) {
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double pp = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) pp = -pp;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            // The parabola is rejected when its step is not under half the step before last
            // (etemp) or when it leaves the bracket.
            if (!(std::fabs(pp) >= std::fabs(0.5 * q * etemp) || pp <= q * (a - x) ||
                  pp >= q * (b - x))) {
                d = pp / q;
                const double u = x + d;
                // Keeps u at least tol2 inside both ends of the bracket.
                if (u - a < tol2 || b - u < tol2) d = xm - x > 0.0 ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            e = x >= xm ? a - x : b - x;
            d = kGoldenSection * e;
        }
        // Never evaluates nearer than tol1 to x, where rounding would hide any difference in
        // value.
        const double u = std::fabs(d) >= tol1 ? x + d : (d > 0.0 ? x + tol1 : x - tol1);
        const double fu = LinePoint(n, p, xi, u, badU);
        // u is the new best point. The bracket keeps the side u lies on, and the bad flags shift
        // along with the values.
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
            badV = badW;
            badW = badX;
            badX = badU;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            // u is not better than x: it shortens the bracket and may replace w or v.
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
                badV = badW;
                badW = badU;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
                badV = badU;
            }
        }
    }
    xmin = x;
    return fx;
}


}  // namespace vyn
