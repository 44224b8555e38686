#include "workbench/analysis/GlobalKinetics.h"

#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <memory>

namespace zuno::workbench::analysis {
namespace {

constexpr int kMaxComponents = 3;
// A component counts when its singular value is this many times what noise alone gives.
constexpr double kAboveNoise = 10.0;
constexpr double kWideRate = 0.2;

struct MatrixFree {
    void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};
struct VectorFree {
    void operator()(gsl_vector* v) const { gsl_vector_free(v); }
};

}  // namespace

GlobalKineticsResult FitGlobalKinetics(const std::vector<double>& times,
                                       const std::vector<std::vector<double>>& scans,
                                       double noise) {
    GlobalKineticsResult r;
    // The scans with values, in order, up to the first without (an aborted series).
    std::vector<size_t> used;
    for (size_t j = 0; j < scans.size() && j < times.size(); ++j) {
        if (!std::any_of(scans[j].begin(), scans[j].end(),
                         [](double v) { return std::isfinite(v); }))
            break;
        if (std::isfinite(times[j])) used.push_back(j);
    }
    std::vector<size_t> points;
    for (size_t i = 0; !used.empty() && i < scans[used[0]].size(); ++i)
        if (std::all_of(used.begin(), used.end(), [&](size_t j) {
                return i < scans[j].size() && std::isfinite(scans[j][i]);
            }))
            points.push_back(i);
    const size_t m = used.size(), n = points.size();
    if (m < 4 || n < 2) {
        r.reason = "too few measured scans or wavelengths (" + std::to_string(m) + " scans, " +
                   std::to_string(n) + " wavelengths)";
        return r;
    }
    for (size_t j : used) r.time.push_back(times[j]);
    const double t0 = *std::min_element(r.time.begin(), r.time.end());
    const double span = *std::max_element(r.time.begin(), r.time.end()) - t0;
    if (!(span > 0)) {
        r.reason = "all scans at one time";
        return r;
    }

    // GSL decomposes a matrix with at least as many rows as columns: wavelengths x scans, so
    // that V holds the components' time courses.
    const bool wide = n >= m;
    const size_t rows = wide ? n : m, cols = wide ? m : n;
    std::unique_ptr<gsl_matrix, MatrixFree> a(gsl_matrix_alloc(rows, cols)),
        v(gsl_matrix_alloc(cols, cols));
    std::unique_ptr<gsl_vector, VectorFree> s(gsl_vector_alloc(cols)), work(gsl_vector_alloc(cols));
    for (size_t j = 0; j < m; ++j)
        for (size_t i = 0; i < n; ++i) {
            const double value = scans[used[j]][points[i]];
            if (wide)
                gsl_matrix_set(a.get(), i, j, value);
            else
                gsl_matrix_set(a.get(), j, i, value);
        }
    if (gsl_linalg_SV_decomp(a.get(), v.get(), s.get(), work.get()) != 0) {
        r.reason = "the singular value decomposition failed";
        return r;
    }
    for (size_t c = 0; c < cols; ++c) r.singularValues.push_back(gsl_vector_get(s.get(), c));
    // Noise of standard deviation sigma reaches about sigma (sqrt(rows) + sqrt(cols)).
    r.noiseLevel = noise * (std::sqrt(static_cast<double>(n)) + std::sqrt(static_cast<double>(m)));
    // The first component is the mean spectrum; the change needs at least one more.
    int kept = 0;
    while (kept < kMaxComponents && static_cast<size_t>(kept) < cols &&
           r.singularValues[static_cast<size_t>(kept)] > kAboveNoise * r.noiseLevel)
        ++kept;
    if (kept < 2) {
        r.reason = "no change above the noise (one component)";
        return r;
    }
    r.components = kept;
    for (int c = 0; c < kept; ++c) {
        std::vector<double> course;
        const double sv = r.singularValues[static_cast<size_t>(c)];
        for (size_t j = 0; j < m; ++j)
            course.push_back(sv * (wide ? gsl_matrix_get(v.get(), j, static_cast<size_t>(c))
                                        : gsl_matrix_get(a.get(), j, static_cast<size_t>(c))));
        r.courses.push_back(std::move(course));
    }

    // Every component's course one after another; x is the position in that sequence.
    std::vector<double> x, y;
    for (int c = 0; c < kept; ++c)
        for (size_t j = 0; j < m; ++j) {
            x.push_back(static_cast<double>(x.size()));
            y.push_back(r.courses[static_cast<size_t>(c)][j]);
        }
    const std::vector<double>& time = r.time;
    const Model model = [&time, t0, m](double xi, const std::vector<double>& p) {
        const auto k = static_cast<size_t>(xi);
        const size_t c = k / m, j = k % m;
        return p[1 + 2 * c] + p[2 + 2 * c] * std::exp(-p[0] * (time[j] - t0));
    };
    for (double k0 : {1.0 / span, 3.0 / span, 10.0 / span, 0.3 / span}) {
        std::vector<double> start{k0};
        const double e = std::exp(-k0 * span);
        for (int c = 0; c < kept; ++c) {
            const std::vector<double>& course = r.courses[static_cast<size_t>(c)];
            const double first = course.front(), last = course.back();
            const double amplitude = (first - last) / (1.0 - e);
            start.push_back(first - amplitude);
            start.push_back(amplitude);
        }
        FitResult fit = FitLeastSquares(model, x, y, start);
        if (fit.converged && fit.parameters[0] > 0 && (!r.fit.converged || fit.rms < r.fit.rms))
            r.fit = std::move(fit);
    }
    if (!r.fit.converged) {
        r.reason = "the components do not follow one exponential";
        return r;
    }
    const FitResult& fit = r.fit;
    r.found = true;
    r.rate = {fit.Parameter(0), fit.HalfWidth(0)};
    r.halfLife = {
        std::log(2.0) / r.rate.value,
        DerivedHalfWidth(fit, [](const std::vector<double>& p) { return std::log(2.0) / p[0]; })};
    r.rms = fit.rms;
    r.fitted.assign(static_cast<size_t>(kept), {});
    for (size_t k = 0; k < x.size(); ++k) r.fitted[k / m].push_back(model(x[k], fit.parameters));
    if (r.rate.halfWidth > kWideRate * r.rate.value) r.reason = "wide interval";
    return r;
}

}  // namespace zuno::workbench::analysis
