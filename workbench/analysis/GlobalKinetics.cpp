#include "workbench/analysis/GlobalKinetics.h"

#include <gsl/gsl_eigen.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <functional>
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

// The symmetric k x k product of the m x n matrix of the given rows with itself: a a^T when
// overRows, a^T a otherwise.
std::vector<double> CrossProduct(const std::vector<const double*>& rows, size_t n, bool overRows) {
    const size_t m = rows.size();
    const size_t k = overRows ? m : n;
    std::vector<double> cross(k * k, 0.0);
    if (overRows) {
        for (size_t p = 0; p < m; ++p)
            for (size_t q = p; q < m; ++q) {
                double sum = 0;
                for (size_t i = 0; i < n; ++i) sum += rows[p][i] * rows[q][i];
                cross[p * k + q] = sum;
            }
    } else {
        // A few rows at a time: the product (several MB for a day of scans) is then swept once
        // per block instead of once per row. Each sum still adds the rows in their order, so
        // the result is the same to the bit.
        constexpr size_t kBlock = 8;
        for (size_t j = 0; j < m; j += kBlock) {
            const size_t b = std::min(kBlock, m - j);
            const double* const* block = &rows[j];
            for (size_t p = 0; p < n; ++p) {
                double v[kBlock];
                for (size_t t = 0; t < b; ++t) v[t] = block[t][p];
                double* out = &cross[p * k];
                for (size_t q = p; q < n; ++q) {
                    double sum = out[q];
                    for (size_t t = 0; t < b; ++t) sum += v[t] * block[t][q];
                    out[q] = sum;
                }
            }
        }
    }
    for (size_t p = 0; p < k; ++p)
        for (size_t q = 0; q < p; ++q) cross[p * k + q] = cross[q * k + p];
    return cross;
}

// All eigenvalues of the symmetric k x k matrix, largest first.
bool Eigenvalues(const std::vector<double>& matrix, size_t k, std::vector<double>& values) {
    std::unique_ptr<gsl_matrix, MatrixFree> copy(gsl_matrix_alloc(k, k));
    std::copy(matrix.begin(), matrix.end(), copy->data);  // k x k, rows packed
    std::unique_ptr<gsl_vector, VectorFree> eval(gsl_vector_alloc(k));
    gsl_eigen_symm_workspace* work = gsl_eigen_symm_alloc(k);
    const int status = gsl_eigen_symm(copy.get(), eval.get(), work);
    gsl_eigen_symm_free(work);
    if (status != 0) return false;
    values.assign(eval->data, eval->data + k);
    std::sort(values.begin(), values.end(), std::greater<>());
    return true;
}

// The eigenvectors of the `count` largest eigenvalues of the symmetric k x k matrix, by
// iterating on a few more vectors than wanted and solving the small problem they span.
std::vector<std::vector<double>> LeadingEigenvectors(const std::vector<double>& matrix, size_t k,
                                                     size_t count) {
    const size_t q = std::min(k, count + 2);
    std::vector<std::vector<double>> basis(q, std::vector<double>(k));
    for (size_t c = 0; c < q; ++c)
        for (size_t i = 0; i < k; ++i)
            basis[c][i] = 1.0 + static_cast<double>((i * (2 * c + 3) + c * 7) % 17) / 17.0;
    const auto orthonormalise = [&] {
        for (size_t c = 0; c < q; ++c) {
            for (size_t d = 0; d < c; ++d) {
                double dot = 0;
                for (size_t i = 0; i < k; ++i) dot += basis[c][i] * basis[d][i];
                for (size_t i = 0; i < k; ++i) basis[c][i] -= dot * basis[d][i];
            }
            double norm = 0;
            for (double v : basis[c]) norm += v * v;
            norm = std::sqrt(norm);
            for (double& v : basis[c]) v = norm > 0 ? v / norm : 0.0;
        }
    };
    const auto times = [&](const std::vector<double>& v) {
        std::vector<double> out(k, 0.0);
        for (size_t p = 0; p < k; ++p) {
            double sum = 0;
            for (size_t i = 0; i < k; ++i) sum += matrix[p * k + i] * v[i];
            out[p] = sum;
        }
        return out;
    };
    orthonormalise();
    // Each step shrinks what is left of the other components by the ratio of the largest
    // eigenvalue left out to the smallest wanted; the components fitted stand a hundred times
    // above the noise's, so a few dozen steps leave nothing of it.
    constexpr int kIterations = 24;
    for (int step = 0; step < kIterations; ++step) {
        for (auto& v : basis) v = times(v);
        orthonormalise();
    }
    // The matrix within the space the basis spans, and its own eigenvectors.
    std::vector<std::vector<double>> image;
    for (const auto& v : basis) image.push_back(times(v));
    std::unique_ptr<gsl_matrix, MatrixFree> small(gsl_matrix_alloc(q, q)),
        turn(gsl_matrix_alloc(q, q));
    for (size_t c = 0; c < q; ++c)
        for (size_t d = 0; d < q; ++d) {
            double dot = 0;
            for (size_t i = 0; i < k; ++i) dot += basis[c][i] * image[d][i];
            gsl_matrix_set(small.get(), c, d, dot);
        }
    std::unique_ptr<gsl_vector, VectorFree> eval(gsl_vector_alloc(q));
    gsl_eigen_symmv_workspace* work = gsl_eigen_symmv_alloc(q);
    gsl_eigen_symmv(small.get(), eval.get(), turn.get(), work);
    gsl_eigen_symmv_free(work);
    gsl_eigen_symmv_sort(eval.get(), turn.get(), GSL_EIGEN_SORT_VAL_DESC);
    std::vector<std::vector<double>> vectors(count, std::vector<double>(k, 0.0));
    for (size_t c = 0; c < count; ++c)
        for (size_t d = 0; d < q; ++d) {
            const double w = gsl_matrix_get(turn.get(), d, c);
            for (size_t i = 0; i < k; ++i) vectors[c][i] += w * basis[d][i];
        }
    return vectors;
}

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

    // The absorbances, scan by scan: the scans themselves when every wavelength is used (a day
    // of scans is 10 MB), otherwise the wavelengths used gathered.
    std::vector<const double*> rows(m);
    std::vector<double> gathered;
    if (n == scans[used[0]].size()) {
        for (size_t j = 0; j < m; ++j) rows[j] = scans[used[j]].data();
    } else {
        gathered.resize(m * n);
        for (size_t j = 0; j < m; ++j) {
            for (size_t i = 0; i < n; ++i) gathered[j * n + i] = scans[used[j]][points[i]];
            rows[j] = &gathered[j * n];
        }
    }
    // The singular values are the square roots of the eigenvalues of the smaller cross product
    // (scans x scans, or wavelengths x wavelengths). A day of scans is 1440 x 911 values, whose
    // full decomposition takes many seconds; the cross product and its eigenvalues take a
    // fraction of that, and the few components fitted are found by iterating on it.
    const bool overScans = m <= n;
    const size_t k = overScans ? m : n;
    const std::vector<double> cross = CrossProduct(rows, n, overScans);
    if (!Eigenvalues(cross, k, r.singularValues)) {
        r.reason = "the singular value decomposition failed";
        return r;
    }
    for (double& value : r.singularValues) value = std::sqrt(std::max(value, 0.0));
    // Noise of standard deviation sigma reaches about sigma (sqrt(rows) + sqrt(cols)).
    r.noiseLevel = noise * (std::sqrt(static_cast<double>(n)) + std::sqrt(static_cast<double>(m)));
    // The first component is the mean spectrum; the change needs at least one more.
    int kept = 0;
    while (kept < kMaxComponents && static_cast<size_t>(kept) < k &&
           r.singularValues[static_cast<size_t>(kept)] > kAboveNoise * r.noiseLevel)
        ++kept;
    if (kept < 2) {
        r.reason = "no change above the noise (one component)";
        return r;
    }
    r.components = kept;
    const std::vector<std::vector<double>> vectors =
        LeadingEigenvectors(cross, k, static_cast<size_t>(kept));
    for (int c = 0; c < kept; ++c) {
        // The course over the scans is the singular value times the left singular vector.
        const std::vector<double>& v = vectors[static_cast<size_t>(c)];
        std::vector<double> course(m, 0.0);
        for (size_t j = 0; j < m; ++j) {
            if (overScans) {
                course[j] = r.singularValues[static_cast<size_t>(c)] * v[j];
            } else {
                for (size_t i = 0; i < n; ++i) course[j] += rows[j][i] * v[i];
            }
        }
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
