#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zuno::workbench::analysis {

// A least-squares fit of y = model(x, p) and what its uncertainty is.
struct FitResult {
    bool converged = false;
    std::string problem;  // why it did not converge
    std::vector<double> parameters;
    std::vector<double> covariance;  // n x n, row-major, scaled by the residual variance
    std::vector<double> halfWidths;  // of the 95 % confidence intervals (Student's t)
    std::vector<double> residuals;   // y - model, one per point
    double rms = 0;                  // root mean square of the residuals
    int dof = 0;                     // points - parameters

    double Parameter(size_t i) const { return parameters.at(i); }
    double HalfWidth(size_t i) const { return halfWidths.at(i); }
};

using Model = std::function<double(double x, const std::vector<double>& p)>;

// Unweighted nonlinear least squares (GSL's trust-region Levenberg–Marquardt with central
// difference Jacobians), started from start. Needs more points than parameters; a fit that
// ends without converging, or whose covariance is singular, is reported, never raised.
FitResult FitLeastSquares(const Model& model, const std::vector<double>& x,
                          const std::vector<double>& y, const std::vector<double>& start);

// The 95 % half width of a quantity derived from the parameters, by propagating the covariance
// through the numerical gradient of g.
double DerivedHalfWidth(const FitResult& fit,
                        const std::function<double(const std::vector<double>&)>& g);

// The two-sided 95 % quantile of Student's t with dof degrees of freedom.
double StudentT95(int dof);

}  // namespace zuno::workbench::analysis
