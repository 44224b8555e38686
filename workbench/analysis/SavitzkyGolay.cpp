/*
 * Fits a separate least-squares polynomial around each point, in x measured from that point, so
 * that its first two coefficients are the smoothed value and the slope. WindowFor turns a width in
 * x units into the odd point count that SavitzkyGolay takes as its window.
 */
#include "workbench/analysis/SavitzkyGolay.h"

#include <gsl/gsl_multifit.h>

#include <algorithm>
#include <cmath>

#include "platform/Conversions.h"

namespace zuno::workbench::analysis {

int WindowFor(double span, double step) {
    if (!(step > 0) || !std::isfinite(span / step)) return 5;
    // A span of 10 at step 0.5 covers 20 intervals, so half is 10 and the window 21 points. The
    // cap of 1000 limits the window to 2001.
    const int32_t half = ToLong(std::min(std::fabs(span / step) / 2.0, 1000.0));
    return std::max(5, 2 * half + 1);
}

Smoothed SavitzkyGolay(const std::vector<double>& x, const std::vector<double>& y, int window,
                       int degree) {
    const size_t n = std::min(x.size(), y.size());
    Smoothed out{std::vector<double>(n, NAN), std::vector<double>(n, NAN)};
    const size_t width = std::min(static_cast<size_t>(std::max(window, 1)), n);
    // No more coefficients than points, so short data lowers the degree: two points get a straight
    // line.
    const size_t terms = std::min(static_cast<size_t>(degree + 1), width);
    if (width < 2 || terms < 2) return out;
    gsl_matrix* design = gsl_matrix_alloc(width, terms);
    gsl_vector* values = gsl_vector_alloc(width);
    gsl_vector* coeffs = gsl_vector_alloc(terms);
    gsl_matrix* cov = gsl_matrix_alloc(terms, terms);
    gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(width, terms);
    for (size_t i = 0; i < n; ++i) {
        const size_t half = width / 2;
        size_t first = i > half ? i - half : 0;
        // Keeps the window full at the upper end: with n = 10, width 5 and i = 9, first moves from
        // 7 to 5. The subtraction cannot wrap because width is at most n.
        first = std::min(first, n - width);
        for (size_t r = 0; r < width; ++r) {
            const double dx = x[first + r] - x[i];
            double power = 1;
            for (size_t c = 0; c < terms; ++c) {
                gsl_matrix_set(design, r, c, power);
                power *= dx;
            }
            gsl_vector_set(values, r, y[first + r]);
        }
        double chisq = 0;
        if (gsl_multifit_linear(design, values, coeffs, cov, &chisq, work) == 0) {
            // The polynomial is centred on x[i]: its value and slope there are c0 and c1.
            out.value[i] = gsl_vector_get(coeffs, 0);
            out.slope[i] = gsl_vector_get(coeffs, 1);
        }
    }
    gsl_multifit_linear_free(work);
    gsl_matrix_free(cov);
    gsl_vector_free(coeffs);
    gsl_vector_free(values);
    gsl_matrix_free(design);
    return out;
}

}  // namespace zuno::workbench::analysis
