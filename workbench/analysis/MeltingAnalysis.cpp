#include "workbench/analysis/MeltingAnalysis.h"

#include <gsl/gsl_fit.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "platform/NumberText.h"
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

// A ratio as a whole number for a message.
std::string RatioText(double a, double b) { return NumberText::Fixed(a / b, 0); }

constexpr double kLackOfFit = 5.0;  // rms over the curve's own noise beyond which the model fails
constexpr int kResamples = 24;      // noisy copies that bound the derivative's Tm
constexpr int kWindowsTried = 3;    // windows the derivative's is chosen from
constexpr unsigned kResampleSeed = 20270102;

// The standard deviation of one reading, from the second differences of the curve: a smooth
// curve leaves them near zero, so they show the noise (the median keeps the transition out).
double CurveNoise(const std::vector<double>& a) {
    std::vector<double> d;
    for (size_t i = 1; i + 1 < a.size(); ++i)
        d.push_back(std::fabs(a[i - 1] - 2 * a[i] + a[i + 1]));
    if (d.empty()) return NAN;
    return Median(d) / 0.6745 / std::sqrt(6.0);
}

// Where |dA/dT| of the smoothed curve is largest, away from the half windows at the ends,
// refined by the vertex of the parabola through the peak and its neighbours.
struct Peak {
    double tm = NAN;
    size_t index = 0;
    std::vector<double> slope;
};
Peak DerivativeMaximum(const std::vector<double>& t, const std::vector<double>& a, int window) {
    Peak r;
    const size_t n = t.size();
    r.slope = SavitzkyGolay(t, a, window).slope;
    // The ends carry the shifted windows' poorer slopes; look inside them when there is room.
    const size_t edge = n > static_cast<size_t>(2 * window) ? static_cast<size_t>(window / 2) : 0;
    size_t peak = edge;
    for (size_t i = edge; i < n - edge; ++i)
        if (std::fabs(r.slope[i]) > std::fabs(r.slope[peak])) peak = i;
    r.index = peak;
    r.tm = t[peak];
    if (peak > 0 && peak + 1 < n) {
        const double y0 = std::fabs(r.slope[peak - 1]), y1 = std::fabs(r.slope[peak]),
                     y2 = std::fabs(r.slope[peak + 1]);
        const double denominator = y0 - 2 * y1 + y2;
        if (denominator < 0) {
            const double shift = 0.5 * (y0 - y2) / denominator;
            if (std::fabs(shift) <= 1)
                r.tm =
                    t[peak] + shift * (shift > 0 ? t[peak + 1] - t[peak] : t[peak] - t[peak - 1]);
        }
    }
    return r;
}

// How far the derivative's Tm scatters with the window on curves like `base` carrying the
// measured noise: its standard deviation over noisy copies (always the same copies).
double DerivativeScatter(const std::vector<double>& t, const std::vector<double>& base,
                         double noise, int window) {
    if (!(noise > 0)) return 0;
    std::mt19937 random(kResampleSeed);
    std::normal_distribution<double> draw(0, noise);
    double sum = 0, squares = 0;
    std::vector<double> y(base.size());
    for (int k = 0; k < kResamples; ++k) {
        for (size_t i = 0; i < base.size(); ++i) y[i] = base[i] + draw(random);
        const double tm = DerivativeMaximum(t, y, window).tm;
        sum += tm;
        squares += tm * tm;
    }
    const double mean = sum / kResamples;
    return std::sqrt(std::max(0.0, squares / kResamples - mean * mean));
}

// The derivative's window chosen from the data: of the windows up to four transition widths,
// the one whose Tm on the fitted curve with the curve's noise errs least (its bias on the
// fitted curve and its scatter together). Sets window, derivativeTm and its half width.
void ChooseDerivative(MeltingResult& r, const std::vector<double>& fitted, double tm, double width,
                      double step) {
    const std::vector<double>& t = r.temperature;
    const int widest =
        std::max(5, std::min(WindowFor(4 * width, step), static_cast<int>(t.size() / 3) | 1));
    // Evenly from the narrowest to the widest, each odd.
    std::vector<int> windows;
    for (int k = 0; k < kWindowsTried; ++k) {
        const int window = (5 + (widest - 5) * k / (kWindowsTried - 1)) | 1;
        if (windows.empty() || window != windows.back()) windows.push_back(window);
    }
    double best = INFINITY;
    for (int window : windows) {
        const double bias = DerivativeMaximum(t, fitted, window).tm - tm;
        const double scatter = DerivativeScatter(t, fitted, r.noise, window);
        const double error = std::sqrt(bias * bias + scatter * scatter);
        if (error < best) {
            best = error;
            r.window = window;
            r.derivativeHalfWidth = 1.96 * scatter + std::fabs(bias);
        }
    }
    const Peak peak = DerivativeMaximum(t, r.absorbance, r.window);
    r.derivativeTm = peak.tm;
    r.derivative = peak.slope;
}

}  // namespace

const char* StatusText(MeltingResult::Status status) {
    switch (status) {
        case MeltingResult::Status::Found:
            return "ok";
        case MeltingResult::Status::Wide:
            return "wide interval";
        case MeltingResult::Status::Incomplete:
            return "incomplete transition";
        case MeltingResult::Status::LackOfFit:
            return "lack of fit";
        case MeltingResult::Status::AtLimit:
            return "photometric limit";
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
    std::vector<double> clipped;  // temperatures of readings at the photometric limit
    for (size_t i = 0; i < std::min(celsius.size(), values.size()); ++i) {
        const double a = percentTransmission ? AbsorbanceOfPercentT(values[i]) : values[i];
        if (!std::isfinite(celsius[i]) || !std::isfinite(a)) continue;
        // The instrument reports its limit for everything beyond it: not a measurement.
        if (a >= kPhotometricLimit - 1e-9)
            clipped.push_back(celsius[i]);
        else
            points.emplace_back(celsius[i], a);
    }
    r.atLimit = static_cast<int>(clipped.size());
    const std::string limitNote = clipped.empty()
                                      ? std::string()
                                      : "; " + std::to_string(clipped.size()) +
                                            " reading(s) at the photometric limit (5 A) left out";
    // A falling programme is evaluated as the same curve over rising temperature.
    std::sort(points.begin(), points.end());
    for (const auto& [t, a] : points) {
        r.temperature.push_back(t);
        r.absorbance.push_back(a);
    }
    const size_t n = points.size();
    if (n < static_cast<size_t>(kMinPoints)) {
        r.reason = "too few measured points (" + std::to_string(n) + ")" + limitNote;
        return r;
    }
    const std::vector<double>& t = r.temperature;
    const std::vector<double>& a = r.absorbance;
    std::vector<double> steps;
    for (size_t i = 1; i < n; ++i) steps.push_back(t[i] - t[i - 1]);
    const double step = Median(steps);
    const double low = t.front(), high = t.back(), range = high - low;
    if (!(range > 0)) {
        r.reason = "all points at one temperature";
        return r;
    }
    r.noise = CurveNoise(a);

    // A first derivative over about 5 °C gives the fit its start; the window is chosen from
    // the data once the fit has told the transition's width.
    r.window = WindowFor(kSmoothingSpan, step);
    const Peak first = DerivativeMaximum(t, a, r.window);
    r.derivative = first.slope;
    r.derivativeTm = first.tm;
    r.derivativeHalfWidth =
        1.96 * DerivativeScatter(t, SavitzkyGolay(t, a, r.window).value, r.noise, r.window);
    const size_t peak = first.index;

    // Start values: baselines from the outer quarters, the enthalpy from the derivative's peak
    // (dA/dT at Tm = ΔA ΔH / (4 R Tm²)).
    r.referenceTemperature = 0.5 * (low + high);
    const double ref = r.referenceTemperature;
    const Line lower = FitLine(t, a, low, low + 0.25 * range, ref);
    const Line upper = FitLine(t, a, high - 0.25 * range, high, ref);
    const double tm0 = r.derivativeTm;
    const double change = (upper.intercept + upper.slope * (tm0 - ref)) -
                          (lower.intercept + lower.slope * (tm0 - ref));
    const double kelvin0 = tm0 + kKelvinOffset;
    double enthalpy0 =
        4.0 * kGasConstant * kelvin0 * kelvin0 * r.derivative[peak] / change / 1000.0;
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
        const std::vector<size_t> order{kTm, kEnthalpy, kUpperA, kUpperB, kLowerA, kLowerB};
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
    r.rms = fit.rms;
    r.residuals = fit.residuals;
    if (!fit.converged) {
        r.reason = "no transition found: " + fit.problem + limitNote;
        return r;
    }
    const std::vector<double>& p = fit.parameters;
    const auto gap = [ref](const std::vector<double>& q) {
        const double dt = q[kTm] - ref;
        return (q[kUpperA] + q[kUpperB] * dt) - (q[kLowerA] + q[kLowerB] * dt);
    };
    const double amplitude = gap(p);
    const double amplitudeWidth = DerivedHalfWidth(fit, gap);
    const double width = TransitionWidth(p[kTm], p[kEnthalpy]);
    if (!(p[kTm] > low && p[kTm] < high)) {
        r.reason = "no transition found in the measured range" + limitNote;
        return r;
    }
    if (std::fabs(amplitude) < 5 * fit.rms || std::fabs(amplitude) < 2 * amplitudeWidth) {
        r.reason = "no transition found: the change is within the noise" + limitNote;
        return r;
    }
    if (4 * width > range) {
        r.reason = "no transition found: the change is as broad as the measured range" + limitNote;
        return r;
    }
    // A curve clipped within its transition has lost the part that places Tm.
    const auto clippedInside = std::count_if(clipped.begin(), clipped.end(), [&](double x) {
        return x >= p[kTm] - 2 * width && x <= p[kTm] + 2 * width;
    });
    if (clippedInside > 0) {
        r.reason = "no transition found: " + std::to_string(clippedInside) +
                   " reading(s) in the transition at the photometric limit (5 A)";
        return r;
    }

    for (double x : t) r.fitted.push_back(model(x, p));
    r.tm = FromFit(fit, kTm);
    r.enthalpy = FromFit(fit, kEnthalpy);
    r.lowerIntercept = FromFit(fit, kLowerA);
    r.lowerSlope = FromFit(fit, kLowerB);
    r.upperIntercept = FromFit(fit, kUpperA);
    r.upperSlope = FromFit(fit, kUpperB);
    const auto hyper = [ref, gap](const std::vector<double>& q) {
        return 100.0 * gap(q) / (q[kLowerA] + q[kLowerB] * (q[kTm] - ref));
    };
    r.hyperchromicity = {hyper(p), DerivedHalfWidth(fit, hyper)};

    // Both baselines must be seen: points beyond where f is 0.12 and 0.88 on either side.
    const auto below =
        std::count_if(t.begin(), t.end(), [&](double x) { return x < p[kTm] - 2 * width; });
    const auto above =
        std::count_if(t.begin(), t.end(), [&](double x) { return x > p[kTm] + 2 * width; });
    std::vector<double> fittedAll;
    for (double x : t) fittedAll.push_back(model(x, p));
    ChooseDerivative(r, fittedAll, p[kTm], width, step);
    r.derivativeDisagrees =
        std::fabs(r.derivativeTm - r.tm.value) > r.derivativeHalfWidth + r.tm.halfWidth;
    if (below < 3 || above < 3) {
        r.status = MeltingResult::Status::Incomplete;
        r.reason = "the curve does not reach the " + std::string(below < 3 ? "lower" : "upper") +
                   " baseline";
        return r;
    }
    // The fit is judged by what it leaves against the curve's own noise.
    if (r.noise > 0 && fit.rms > kLackOfFit * r.noise) {
        r.status = MeltingResult::Status::LackOfFit;
        r.reason = "lack of fit: the residual is " + RatioText(fit.rms, r.noise) +
                   " times the curve's own noise";
        return r;
    }
    if (!clipped.empty()) {
        r.status = MeltingResult::Status::AtLimit;
        r.reason = limitNote.substr(2) + ", outside the transition";
        return r;
    }
    if (r.tm.halfWidth > kWideTm || r.enthalpy.halfWidth > kWideEnthalpy * r.enthalpy.value) {
        r.status = MeltingResult::Status::Wide;
        r.reason = "Tm or the enthalpy is only loosely bounded by the data";
        return r;
    }
    r.status = MeltingResult::Status::Found;
    return r;
}

}  // namespace zuno::workbench::analysis
