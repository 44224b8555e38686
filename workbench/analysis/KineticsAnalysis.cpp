/*
 * Fits one exponential to a trace of absorbance over time and judges the result, and finds the
 * point where a series of scans changes most. The fit drops unmeasured pairs, tries several
 * starting rates, keeps the converged fit with the smallest rms and passes it through checks in a
 * fixed order. A failure up to the amplitude check leaves the status at None with a reason; past
 * it the estimates are filled in and the status becomes LackOfFit, Wide or Found.
 */
#include "workbench/analysis/KineticsAnalysis.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"

namespace zuno::workbench::analysis {
namespace {

// Positions in the parameter vector; the start list, the model and the half widths all rely on
// this order.
enum Param { kAmplitude, kRate, kEnd };
constexpr double kWideRate = 0.2;   // relative half width beyond which the rate is loosely bounded
constexpr double kLackOfFit = 5.0;  // rms over the reading noise beyond which the model fails

}  // namespace

const char* StatusText(KineticsResult::Status status) {
    switch (status) {
        case KineticsResult::Status::Found:
            return "ok";
        case KineticsResult::Status::Wide:
            return "wide interval";
        case KineticsResult::Status::LackOfFit:
            return "lack of fit";
        case KineticsResult::Status::None:
            break;
    }
    return "no exponential change found";
}

int BandMaximum(const std::vector<std::vector<double>>& scans) {
    if (scans.size() < 2) return -1;
    // The last scan that holds values: an aborted series ends early.
    size_t last = scans.size() - 1;
    const auto measured = [](const std::vector<double>& s) {
        return std::any_of(s.begin(), s.end(), [](double v) { return std::isfinite(v); });
    };
    while (last > 0 && !measured(scans[last])) --last;
    // Stays -1 when no point has a finite, nonzero change, as when only the first scan holds
    // values and is compared with itself.
    int best = -1;
    double largest = 0;
    for (size_t i = 0; i < scans[0].size() && i < scans[last].size(); ++i) {
        // NaN in either scan makes the change NaN and drops the point; among equal changes the
        // lowest index wins.
        const double change = std::fabs(scans[last][i] - scans[0][i]);
        if (std::isfinite(change) && change > largest) {
            largest = change;
            best = static_cast<int>(i);
        }
    }
    return best;
}

KineticsResult FitSingleExponential(const std::vector<double>& time,
                                    const std::vector<double>& values, double noise) {
    KineticsResult r;
    for (size_t i = 0; i < std::min(time.size(), values.size()); ++i)
        if (std::isfinite(time[i]) && std::isfinite(values[i])) {
            r.time.push_back(time[i]);
            r.absorbance.push_back(values[i]);
        }
    const size_t n = r.time.size();
    if (n < 4) {
        r.reason = "too few measured scans (" + std::to_string(n) + ")";
        return r;
    }
    // The times need not be in order, since t0 and the span come from the extremes.
    const auto [lo, hi] = std::minmax_element(r.time.begin(), r.time.end());
    const double t0 = *lo, span = *hi - *lo;
    if (!(span > 0)) {
        r.reason = "all scans at one time";
        return r;
    }
    const Model model = [t0](double t, const std::vector<double>& p) {
        return p[kEnd] + p[kAmplitude] * std::exp(-p[kRate] * (t - t0));
    };
    // Rates from a tenth to ten times the span's inverse, the best fit kept.
    const double first = r.absorbance.front(), last = r.absorbance.back();
    for (double k0 : {1.0 / span, 3.0 / span, 10.0 / span, 0.3 / span}) {
        FitResult fit = FitLeastSquares(model, r.time, r.absorbance, {first - last, k0, last});
        if (fit.converged && (!r.fit.converged || fit.rms < r.fit.rms)) r.fit = fit;
        // Until a fit converges, a failed one is kept so that its problem text can go into the
        // reason.
        if (!r.fit.converged && r.fit.parameters.empty()) r.fit = fit;
    }
    const FitResult& fit = r.fit;
    r.rms = fit.rms;
    r.residuals = fit.residuals;
    if (!fit.converged) {
        r.reason = "no exponential change found: " + fit.problem;
        return r;
    }
    const std::vector<double>& p = fit.parameters;
    if (!(p[kRate] > 0)) {
        r.reason = "no exponential change found: the trace does not level off";
        return r;
    }
    // With an rms of 0.002 and a half width of 0.006 the amplitude must reach 0.012, the larger of
    // 5 x 0.002 and 2 x 0.006.
    if (std::fabs(p[kAmplitude]) < 5 * fit.rms ||
        std::fabs(p[kAmplitude]) < 2 * fit.HalfWidth(kAmplitude)) {
        r.reason = "no exponential change found: the change is within the noise";
        return r;
    }
    for (double t : r.time) r.fitted.push_back(model(t, p));
    r.amplitude = {p[kAmplitude], fit.HalfWidth(kAmplitude)};
    r.rate = {p[kRate], fit.HalfWidth(kRate)};
    r.endValue = {p[kEnd], fit.HalfWidth(kEnd)};
    r.halfLife = {std::log(2.0) / p[kRate], DerivedHalfWidth(fit, [](const std::vector<double>& q) {
                      return std::log(2.0) / q[kRate];
                  })};
    // NaN or zero noise skips this check. With noise 0.001 an rms of 0.006 is six times as large
    // and fails. A trace that would also be wide is reported as LackOfFit, because this comes
    // first.
    if (noise > 0 && fit.rms > kLackOfFit * noise) {
        r.status = KineticsResult::Status::LackOfFit;
        r.reason = "lack of fit: the residual is " + NumberText::Fixed(fit.rms / noise, 0) +
                   " times the reading noise";
        return r;
    }
    // A rate of 0.01 with a half width of 0.003 has a relative width of 0.3 and counts as wide.
    if (r.rate.halfWidth > kWideRate * r.rate.value) {
        r.status = KineticsResult::Status::Wide;
        r.reason = "the rate is only loosely bounded by the data";
        return r;
    }
    r.status = KineticsResult::Status::Found;
    return r;
}

}  // namespace zuno::workbench::analysis
