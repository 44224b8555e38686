/*
 * Turns absorbance measured over temperature into a melting temperature, an enthalpy and sloping
 * baselines. AnalyzeMelting drops unmeasured points, sorts the rest, and takes a first Tm from the
 * smoothed derivative. That Tm and straight lines through the two ends of the curve start a
 * least-squares fit of TwoStateAbsorbance. The fit is then checked for range, size and width
 * before any fitted value is handed out, and graded last. A return before the grading leaves the
 * status at None and gives a reason.
 */
#include "workbench/analysis/MeltingAnalysis.h"

#include <gsl/gsl_fit.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "workbench/analysis/SavitzkyGolay.h"

namespace zuno::workbench::analysis {
namespace {

// Positions in the parameter vector. The start values, TwoStateAbsorbance and the exchange of
// baselines after the fit rely on this order, so a change here must be made in all of them.
enum Param { kTm, kEnthalpy, kLowerA, kLowerB, kUpperA, kUpperB };

// Six parameters are fitted, so eight points leave two degrees of freedom.
constexpr int kMinPoints = 8;
constexpr double kSmoothingSpan = 5.0;  // °C that the derivative's window spans
constexpr double kWideTm = 1.0;         // °C, half width beyond which Tm is loosely bounded
constexpr double kWideEnthalpy = 0.2;   // relative half width beyond which ΔH is

// The fraction melted of the two-state equilibrium, written so that it neither overflows nor
// loses precision far from Tm.
double Fraction(double celsius, double tm, double enthalpy) {
    // The factor 1000 turns kJ into J. x is 0 at Tm, where f is one half. With Tm 60 °C and 300
    // kJ/mol, 65 °C gives x = 1.60 and f = 0.83.
    const double x = enthalpy * 1000.0 / kGasConstant *
                     (1.0 / (tm + kKelvinOffset) - 1.0 / (celsius + kKelvinOffset));
    // Both forms are equal in exact arithmetic. The sign of x picks the one whose exponent is not
    // positive, so the exponential stays at or below 1.
    return x >= 0 ? 1.0 / (1.0 + std::exp(-x)) : std::exp(x) / (1.0 + std::exp(x));
}

// The width of the transition in °C: f goes from 0.12 to 0.88 over four of them.
double TransitionWidth(double tm, double enthalpy) {
    // For Tm 60 °C and 300 kJ/mol this gives 8.314 * 333.15² / 300000 = 3.08 °C, so the main part
    // of the transition spans about 12.3 °C.
    const double kelvin = tm + kKelvinOffset;
    return kGasConstant * kelvin * kelvin / (enthalpy * 1000.0);
}

// The intercept is the value at the reference x, not at x = 0.
struct Line {
    double intercept = 0, slope = 0;
};

// A straight line through the points whose x lies in [from, to], about the reference x.
Line FitLine(const std::vector<double>& x, const std::vector<double>& y, double from, double to,
             double reference) {
    std::vector<double> xs, ys;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] >= from && x[i] <= to) {
            xs.push_back(x[i] - reference);
            ys.push_back(y[i]);
        }
    Line line;
    // A slope needs two points. One point gives a flat line through it, none a line at zero.
    if (xs.size() < 2) {
        line.intercept = ys.empty() ? 0 : ys.front();
        return line;
    }
    double c00, c01, c11, ss;
    gsl_fit_linear(xs.data(), 1, ys.data(), 1, xs.size(), &line.intercept, &line.slope, &c00, &c01,
                   &c11, &ss);
    return line;
}

// Takes a copy because nth_element reorders it. For an even count the upper of the two middle
// values is returned: 3 for 1, 2, 3, 4.
double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Needs a fit that has half widths, since reading a missing one throws; AnalyzeMelting calls it
// after the convergence check.
Estimate FromFit(const FitResult& fit, Param p) { return {fit.Parameter(p), fit.HalfWidth(p)}; }

}  // namespace

const char* StatusText(MeltingResult::Status status) {
    switch (status) {
        case MeltingResult::Status::Found:
            return "ok";
        case MeltingResult::Status::Wide:
            return "wide interval";
        case MeltingResult::Status::Incomplete:
            return "incomplete transition";
        case MeltingResult::Status::None:
            break;
    }
    return "no transition found";
}

// p is in the order of Param. Each baseline is weighted by its share of the equilibrium, so the
// curve follows the lower line well below Tm and the upper one well above for a positive enthalpy.
double TwoStateAbsorbance(double celsius, const std::vector<double>& p, double reference) {
    const double f = Fraction(celsius, p[kTm], p[kEnthalpy]);
    const double dt = celsius - reference;
    return (p[kLowerA] + p[kLowerB] * dt) * (1.0 - f) + (p[kUpperA] + p[kUpperB] * dt) * f;
}

double AbsorbanceOfPercentT(double percent) {
    // 100 %T gives 0 and 10 %T gives 1. A NaN fails the comparison and stays NaN.
    return percent > 0 ? 2.0 - std::log10(percent) : NAN;
}

MeltingResult AnalyzeMelting(const std::vector<double>& celsius, const std::vector<double>& values,
                             bool percentTransmission) {
    MeltingResult r;
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < std::min(celsius.size(), values.size()); ++i) {
        // Conversion comes before the finite test, so readings of 0 %T or less are dropped
        // together with the unmeasured ones.
        const double a = percentTransmission ? AbsorbanceOfPercentT(values[i]) : values[i];
        if (std::isfinite(celsius[i]) && std::isfinite(a)) points.emplace_back(celsius[i], a);
    }
    // A falling programme is evaluated as the same curve over rising temperature.
    std::sort(points.begin(), points.end());
    for (const auto& [t, a] : points) {
        r.temperature.push_back(t);
        r.absorbance.push_back(a);
    }
    const size_t n = points.size();
    if (n < static_cast<size_t>(kMinPoints)) {
        r.reason = "too few measured points (" + std::to_string(n) + ")";
        return r;
    }
    const std::vector<double>& t = r.temperature;
    const std::vector<double>& a = r.absorbance;
    std::vector<double> steps;
    for (size_t i = 1; i < n; ++i) steps.push_back(t[i] - t[i - 1]);
    // The median keeps a single gap or a few repeated temperatures from changing the window.
    const double step = Median(steps);
    const double low = t.front(), high = t.back(), range = high - low;
    if (!(range > 0)) {
        r.reason = "all points at one temperature";
        return r;
    }

    r.window = WindowFor(kSmoothingSpan, step);
    Smoothed smooth = SavitzkyGolay(t, a, r.window);
    r.derivative = smooth.slope;
    // The ends carry the shifted windows' poorer slopes; look inside them when there is room.
    const size_t edge =
        n > static_cast<size_t>(2 * r.window) ? static_cast<size_t>(r.window / 2) : 0;
    // With 101 points and a window of 11 the edge is 5, so indices 5 to 95 are searched. The
    // magnitude is compared, so falling curves work as well.
    size_t peak = edge;
    for (size_t i = edge; i < n - edge; ++i)
        if (std::fabs(r.derivative[i]) > std::fabs(r.derivative[peak])) peak = i;
    r.derivativeTm = t[peak];
    if (peak > 0 && peak + 1 < n) {
        // The vertex of the parabola through the peak and its neighbours.
        const double y0 = std::fabs(r.derivative[peak - 1]), y1 = std::fabs(r.derivative[peak]),
                     y2 = std::fabs(r.derivative[peak + 1]);
        // A negative denominator means the parabola has a maximum. Slopes 1, 3, 2 give -3 and a
        // shift of 0.17 steps towards the larger neighbour, scaled by the step on that side.
        const double denominator = y0 - 2 * y1 + y2;
        if (denominator < 0) {
            const double shift = 0.5 * (y0 - y2) / denominator;
            if (std::fabs(shift) <= 1)
                r.derivativeTm =
                    t[peak] + shift * (shift > 0 ? t[peak + 1] - t[peak] : t[peak] - t[peak - 1]);
        }
    }

    // Start values: baselines from the outer quarters, the enthalpy from the derivative's peak
    // (dA/dT at Tm = ΔA ΔH / (4 R Tm²)).
    r.referenceTemperature = 0.5 * (low + high);
    const double ref = r.referenceTemperature;
    const Line lower = FitLine(t, a, low, low + 0.25 * range, ref);
    const Line upper = FitLine(t, a, high - 0.25 * range, high, ref);
    const double tm0 = r.derivativeTm;
    // Both lines are extended to the first Tm, so sloping baselines do not count as part of the
    // change.
    const double change = (upper.intercept + upper.slope * (tm0 - ref)) -
                          (lower.intercept + lower.slope * (tm0 - ref));
    const double kelvin0 = tm0 + kKelvinOffset;
    // A slope of 0.02 A/°C with a change of 0.25 A at 60 °C gives about 295 kJ/mol.
    double enthalpy0 =
        4.0 * kGasConstant * kelvin0 * kelvin0 * r.derivative[peak] / change / 1000.0;
    // A zero change, or a slope whose sign disagrees with the change, gives no usable start, so a
    // fixed one is taken. The limits apply to the start value; the fit itself is free to leave
    // them.
    if (!std::isfinite(enthalpy0) || enthalpy0 <= 0) enthalpy0 = 300.0;
    enthalpy0 = std::clamp(enthalpy0, 50.0, 3000.0);
    const std::vector<double> start{tm0,         enthalpy0,       lower.intercept,
                                    lower.slope, upper.intercept, upper.slope};
    const Model model = [ref](double x, const std::vector<double>& p) {
        return TwoStateAbsorbance(x, p, ref);
    };
    r.fit = FitLeastSquares(model, t, a, start);
    FitResult& fit = r.fit;
    if (!fit.parameters.empty() && fit.parameters[kEnthalpy] < 0) {
        // A negative enthalpy is the same curve with the baselines exchanged.
        std::vector<double>& p = fit.parameters;
        p[kEnthalpy] = -p[kEnthalpy];
        std::swap(p[kLowerA], p[kUpperA]);
        std::swap(p[kLowerB], p[kUpperB]);
        // Entry i is the old position of what now stands at i: the new lower intercept takes the
        // half width of the old upper one.
        const std::vector<size_t> order{kTm, kEnthalpy, kUpperA, kUpperB, kLowerA, kLowerB};
        // The covariance is empty when the fit stopped early; there is then nothing to reorder.
        if (fit.covariance.size() == 36) {
            std::vector<double> c(36);
            for (size_t i = 0; i < 6; ++i)
                for (size_t j = 0; j < 6; ++j)
                    c[i * 6 + j] = fit.covariance[order[i] * 6 + order[j]];
            fit.covariance = c;
            std::vector<double> h(6);
            for (size_t i = 0; i < 6; ++i) h[i] = fit.halfWidths[order[i]];
            fit.halfWidths = h;
        }
    }
    // Copied ahead of the checks, so a result rejected below still carries them.
    r.rms = fit.rms;
    r.residuals = fit.residuals;
    if (!fit.converged) {
        r.reason = "no transition found: " + fit.problem;
        return r;
    }
    const std::vector<double>& p = fit.parameters;
    // Takes the parameters as an argument so that DerivedHalfWidth can call it with shifted ones.
    const auto gap = [ref](const std::vector<double>& q) {
        const double dt = q[kTm] - ref;
        return (q[kUpperA] + q[kUpperB] * dt) - (q[kLowerA] + q[kLowerB] * dt);
    };
    const double amplitude = gap(p);
    const double amplitudeWidth = DerivedHalfWidth(fit, gap);
    const double width = TransitionWidth(p[kTm], p[kEnthalpy]);
    // Written as a negation so that a NaN is rejected too.
    if (!(p[kTm] > low && p[kTm] < high)) {
        r.reason = "no transition found in the measured range";
        return r;
    }
    // The change must stand out from the scatter and from its own uncertainty: with an rms of
    // 0.002 A, less than 0.01 A is rejected.
    if (std::fabs(amplitude) < 5 * fit.rms || std::fabs(amplitude) < 2 * amplitudeWidth) {
        r.reason = "no transition found: the change is within the noise";
        return r;
    }
    if (4 * width > range) {
        r.reason = "no transition found: the change is as broad as the measured range";
        return r;
    }

    // Each path from here on sets a status other than None, so the values are filled in before the
    // grading and Incomplete and Wide results keep them.
    for (double x : t) r.fitted.push_back(model(x, p));
    r.tm = FromFit(fit, kTm);
    r.enthalpy = FromFit(fit, kEnthalpy);
    r.lowerIntercept = FromFit(fit, kLowerA);
    r.lowerSlope = FromFit(fit, kLowerB);
    r.upperIntercept = FromFit(fit, kUpperA);
    r.upperSlope = FromFit(fit, kUpperB);
    // Baselines of 0.40 A and 0.50 A at Tm give 25 %.
    const auto hyper = [ref, gap](const std::vector<double>& q) {
        return 100.0 * gap(q) / (q[kLowerA] + q[kLowerB] * (q[kTm] - ref));
    };
    r.hyperchromicity = {hyper(p), DerivedHalfWidth(fit, hyper)};

    // Both baselines must be seen: points beyond where f is 0.12 and 0.88 on either side.
    const auto below =
        std::count_if(t.begin(), t.end(), [&](double x) { return x < p[kTm] - 2 * width; });
    const auto above =
        std::count_if(t.begin(), t.end(), [&](double x) { return x > p[kTm] + 2 * width; });
    // Three points are asked for on each side. The lower side is named when both are short, and
    // this test comes before the one for width, so a curve failing both is Incomplete.
    if (below < 3 || above < 3) {
        r.status = MeltingResult::Status::Incomplete;
        r.reason = "the curve does not reach the " + std::string(below < 3 ? "lower" : "upper") +
                   " baseline";
        return r;
    }
    // An enthalpy of 300 ± 61 kJ/mol is beyond the 20 % limit and counts as Wide.
    if (r.tm.halfWidth > kWideTm || r.enthalpy.halfWidth > kWideEnthalpy * r.enthalpy.value) {
        r.status = MeltingResult::Status::Wide;
        r.reason = "Tm or the enthalpy is only loosely bounded by the data";
        return r;
    }
    r.status = MeltingResult::Status::Found;
    return r;
}

}  // namespace zuno::workbench::analysis
