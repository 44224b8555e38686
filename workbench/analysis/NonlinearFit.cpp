/*
 * Fits a model to data by unweighted least squares with GSL and derives 95 % intervals from the
 * covariance. FitLeastSquares passes the data to the solver through a Problem, which Residuals
 * reads on each evaluation, and then turns the Jacobian at the solution into covariance and half
 * widths. DerivedHalfWidth carries that covariance over to quantities computed from the
 * parameters. Callers must look at converged before they use the intervals.
 */
#include "workbench/analysis/NonlinearFit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <limits>
#include <memory>

namespace zuno::workbench::analysis {
namespace {

// Borrows the model and the data, which must outlive the solver. p is a buffer that Residuals
// overwrites on each call to hand GSL's vector to the model.
struct Problem {
    const Model* model;
    const std::vector<double>* x;
    const std::vector<double>* y;
    std::vector<double> p;
};

int Residuals(const gsl_vector* params, void* context, gsl_vector* f) {
    auto* problem = static_cast<Problem*>(context);
    for (size_t i = 0; i < problem->p.size(); ++i) problem->p[i] = gsl_vector_get(params, i);
    for (size_t i = 0; i < problem->x->size(); ++i) {
        const double r = (*problem->model)((*problem->x)[i], problem->p) - (*problem->y)[i];
        // A value that is not finite is reported as an error code; at the start values this makes
        // the initialisation fail.
        if (!std::isfinite(r)) return GSL_EDOM;
        gsl_vector_set(f, i, r);
    }
    return GSL_SUCCESS;
}

struct WorkspaceFree {
    void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};
struct MatrixFree {
    void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};

// GSL's default handler aborts the process; the fits report failures instead.
struct QuietErrors {
    // The handler is shared by the whole process. The destructor puts the previous one back on
    // each way out of the fit.
    QuietErrors() : previous(gsl_set_error_handler_off()) {}
    ~QuietErrors() { gsl_set_error_handler(previous); }
    gsl_error_handler_t* previous;
};

}  // namespace

// 0.975 leaves 2.5 % in each tail; 10 degrees of freedom give 2.23. Without any the interval is
// unbounded.
double StudentT95(int dof) { return dof > 0 ? gsl_cdf_tdist_Pinv(0.975, dof) : INFINITY; }

FitResult FitLeastSquares(const Model& model, const std::vector<double>& x,
                          const std::vector<double>& y, const std::vector<double>& start) {
    FitResult fit;
    fit.parameters = start;
    const size_t n = x.size();
    const size_t p = start.size();
    // At least one degree of freedom must remain, because the variance below is divided by it.
    if (n != y.size() || n <= p || p == 0) {
        fit.problem = "too few points for the fit";
        return fit;
    }
    QuietErrors quiet;
    Problem problem{&model, &x, &y, start};
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = Residuals;
    fdf.df = nullptr;  // finite differences
    fdf.n = n;
    fdf.p = p;
    fdf.params = &problem;
    gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
    params.fdtype = GSL_MULTIFIT_NLINEAR_CTRDIFF;
    std::unique_ptr<gsl_multifit_nlinear_workspace, WorkspaceFree> work(
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, n, p));
    gsl_vector_const_view p0 = gsl_vector_const_view_array(start.data(), p);
    if (gsl_multifit_nlinear_init(&p0.vector, &fdf, work.get()) != GSL_SUCCESS) {
        fit.problem = "the model cannot be evaluated at the start values";
        return fit;
    }
    int info = 0;
    // Up to 500 iterations, with tolerances of 1e-12 on the step and the gradient; the zero
    // belongs to the change of the residual sum.
    const int status =
        gsl_multifit_nlinear_driver(500, 1e-12, 1e-12, 0.0, nullptr, nullptr, &info, work.get());
    // Copied before the status is looked at, so a fit that failed still shows where it stopped.
    const gsl_vector* best = gsl_multifit_nlinear_position(work.get());
    for (size_t i = 0; i < p; ++i) fit.parameters[i] = gsl_vector_get(best, i);
    const gsl_vector* f = gsl_multifit_nlinear_residual(work.get());
    double rss = 0;
    fit.residuals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        fit.residuals[i] = -gsl_vector_get(f, i);  // data minus model
        rss += fit.residuals[i] * fit.residuals[i];
    }
    fit.dof = static_cast<int>(n - p);
    // The rms divides by the points, the variance further down by the degrees of freedom. With 16
    // points, 6 parameters and a sum of 0.0016 they are 0.01 and 0.00016.
    fit.rms = std::sqrt(rss / static_cast<double>(n));
    if (status != GSL_SUCCESS) {
        fit.problem = std::string("the fit did not converge: ") + gsl_strerror(status);
        return fit;
    }
    std::unique_ptr<gsl_matrix, MatrixFree> covar(gsl_matrix_alloc(p, p));
    const gsl_matrix* jacobian = gsl_multifit_nlinear_jac(work.get());
    // Gives the inverse of JᵀJ, which becomes a covariance once multiplied by the residual
    // variance.
    gsl_multifit_nlinear_covar(jacobian, 0.0, covar.get());
    const double variance = rss / fit.dof;
    const double t = StudentT95(fit.dof);
    fit.covariance.resize(p * p);
    fit.halfWidths.resize(p);
    bool finite = true;
    for (size_t i = 0; i < p; ++i) {
        for (size_t j = 0; j < p; ++j)
            fit.covariance[i * p + j] = gsl_matrix_get(covar.get(), i, j) * variance;
        const double v = fit.covariance[i * p + i];
        // A NaN fails the comparison and becomes infinite, which the finite test then catches.
        fit.halfWidths[i] = v >= 0 ? t * std::sqrt(v) : INFINITY;
        finite = finite && std::isfinite(fit.halfWidths[i]);
    }
    if (!finite) {
        fit.problem = "the parameters are not determined by the data";
        return fit;
    }
    fit.converged = true;
    return fit;
}

double DerivedHalfWidth(const FitResult& fit,
                        const std::function<double(const std::vector<double>&)>& g) {
    const size_t p = fit.parameters.size();
    // A fit that ended before the covariance step has none, so nothing bounds the derived value.
    if (fit.covariance.size() != p * p) return INFINITY;
    std::vector<double> gradient(p);
    for (size_t i = 0; i < p; ++i) {
        // The step is a millionth of the parameter, 6e-5 for 60, with a floor of 1e-12 so that a
        // parameter of zero still moves.
        const double h = 1e-6 * std::max(std::fabs(fit.parameters[i]), 1e-6);
        std::vector<double> up = fit.parameters, down = fit.parameters;
        up[i] += h;
        down[i] -= h;
        gradient[i] = (g(up) - g(down)) / (2 * h);
    }
    double variance = 0;
    // The terms off the diagonal matter: errors of correlated parameters can partly cancel or add
    // up in g.
    for (size_t i = 0; i < p; ++i)
        for (size_t j = 0; j < p; ++j)
            variance += gradient[i] * fit.covariance[i * p + j] * gradient[j];
    return variance >= 0 ? StudentT95(fit.dof) * std::sqrt(variance) : INFINITY;
}

}  // namespace zuno::workbench::analysis
