#include "workbench/analysis/SavitzkyGolay.h"

#include <gsl/gsl_multifit.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Conversions.h"

namespace zuno::workbench::analysis {

int WindowFor(double span, double step) {
    if (!(step > 0) || !std::isfinite(span / step)) return 5;
    // A span of 10 at step 0.5 covers 20 intervals, so half is 10 and the window 21 points. The
    // cap of 1000 limits the window to 2001.
    const int32_t half = ToLong(std::min(std::fabs(span / step) / 2.0, 1000.0));
    return std::max(5, 2 * half + 1);
}

namespace {

// The GSL objects of one least-squares fit of `terms` coefficients to `width` points.
class PolynomialFit {
  public:
    PolynomialFit(size_t width, size_t terms)
        : width_(width),
          terms_(terms),
          design_(gsl_matrix_alloc(width, terms)),
          values_(gsl_vector_alloc(width)),
          coeffs_(gsl_vector_alloc(terms)),
          cov_(gsl_matrix_alloc(terms, terms)),
          work_(gsl_multifit_linear_alloc(width, terms)) {}
    ~PolynomialFit() {
        gsl_multifit_linear_free(work_);
        gsl_matrix_free(cov_);
        gsl_vector_free(coeffs_);
        gsl_vector_free(values_);
        gsl_matrix_free(design_);
    }
    PolynomialFit(const PolynomialFit&) = delete;
    PolynomialFit& operator=(const PolynomialFit&) = delete;

    // The polynomial in dx through (dx[r], y[r]): its value and slope at dx = 0, or false.
    bool Fit(const double* dx, const double* y, double& value, double& slope) {
        for (size_t r = 0; r < width_; ++r) {
            double power = 1;
            for (size_t c = 0; c < terms_; ++c) {
                gsl_matrix_set(design_, r, c, power);
                power *= dx[r];
            }
            gsl_vector_set(values_, r, y[r]);
        }
        double chisq = 0;
        if (gsl_multifit_linear(design_, values_, coeffs_, cov_, &chisq, work_) != 0) return false;
        value = gsl_vector_get(coeffs_, 0);
        slope = gsl_vector_get(coeffs_, 1);
        return true;
    }

  private:
    size_t width_, terms_;
    gsl_matrix* design_;
    gsl_vector* values_;
    gsl_vector* coeffs_;
    gsl_matrix* cov_;
    gsl_multifit_linear_workspace* work_;
};

// The spacing of an even grid (every step the same to a few parts in a billion), or 0.
double EvenStep(const std::vector<double>& x, size_t n) {
    if (n < 2) return 0;
    const double step = (x[n - 1] - x[0]) / static_cast<double>(n - 1);
    if (!std::isfinite(step) || step == 0) return 0;
    for (size_t j = 0; j + 1 < n; ++j)
        if (!(std::fabs(x[j + 1] - x[j] - step) <= 1e-9 * std::fabs(step))) return 0;
    return step;
}

// On an even grid the fitted value and slope at a point are fixed weighted sums of the
// window's values, the weights depending only on where the point sits in its window: they are
// computed once for each place (the middle, and the shifted windows at the ends).
struct Weights {
    std::vector<double> value, slope;  // per window point; slope per grid step
};

Weights WeightsAt(PolynomialFit& fit, size_t width, size_t place) {
    Weights w{std::vector<double>(width, NAN), std::vector<double>(width, NAN)};
    std::vector<double> dx(width), unit(width, 0.0);
    for (size_t r = 0; r < width; ++r) dx[r] = static_cast<double>(r) - static_cast<double>(place);
    for (size_t r = 0; r < width; ++r) {
        unit[r] = 1;
        if (!fit.Fit(dx.data(), unit.data(), w.value[r], w.slope[r])) w.value[r] = w.slope[r] = NAN;
        unit[r] = 0;
    }
    return w;
}

// The weights of a window, filled place by place as they are needed. A series smooths every
// scan with the same window, so a thread keeps the last small window's weights for the next
// call; a large one (its weights grow with the square of its width) lives for one call only.
class WindowWeights {
  public:
    static constexpr size_t kKeptWidth = 255;

    WindowWeights(size_t width, size_t terms)
        : width_(width), terms_(terms), weights_(width), known_(width, false) {}

    static WindowWeights& For(size_t width, size_t terms, std::unique_ptr<WindowWeights>& own) {
        thread_local std::unique_ptr<WindowWeights> kept;
        std::unique_ptr<WindowWeights>& slot = width <= kKeptWidth ? kept : own;
        if (!slot || slot->width_ != width || slot->terms_ != terms)
            slot = std::make_unique<WindowWeights>(width, terms);
        return *slot;
    }

    const Weights& At(size_t place) {
        if (!known_[place]) {
            if (!fit_) fit_ = std::make_unique<PolynomialFit>(width_, terms_);
            weights_[place] = WeightsAt(*fit_, width_, place);
            known_[place] = true;
        }
        return weights_[place];
    }

  private:
    size_t width_, terms_;
    std::unique_ptr<PolynomialFit> fit_;
    std::vector<Weights> weights_;
    std::vector<bool> known_;
};

}  // namespace

Smoothed SavitzkyGolay(const std::vector<double>& x, const std::vector<double>& y, int window,
                       int degree) {
    const size_t n = std::min(x.size(), y.size());
    Smoothed out{std::vector<double>(n, NAN), std::vector<double>(n, NAN)};
    const size_t width = std::min(static_cast<size_t>(std::max(window, 1)), n);
    const size_t terms = std::min(static_cast<size_t>(degree + 1), width);
    if (width < 2 || terms < 2) return out;
    const size_t half = width / 2;
    const double step = EvenStep(x, n);
    std::unique_ptr<WindowWeights> ownWeights;
    WindowWeights* weights = step != 0 ? &WindowWeights::For(width, terms, ownWeights) : nullptr;
    std::unique_ptr<PolynomialFit> fit;
    if (step == 0) fit = std::make_unique<PolynomialFit>(width, terms);
    std::vector<double> dx(width);
    for (size_t i = 0; i < n; ++i) {
        size_t first = i > half ? i - half : 0;
        first = std::min(first, n - width);
        if (weights) {
            const Weights& w = weights->At(i - first);
            double value = 0, slope = 0;
            for (size_t r = 0; r < width; ++r) {
                value += w.value[r] * y[first + r];
                slope += w.slope[r] * y[first + r];
            }
            out.value[i] = value;
            out.slope[i] = slope / step;
            continue;
        }
        // The polynomial is centred on x[i]: its value and slope there are c0 and c1.
        for (size_t r = 0; r < width; ++r) dx[r] = x[first + r] - x[i];
        double value = NAN, slope = NAN;
        if (fit->Fit(dx.data(), y.data() + first, value, slope)) {
            out.value[i] = value;
            out.slope[i] = slope;
        }
    }
    return out;
}

}  // namespace zuno::workbench::analysis
