/*
 * Derives the thermodynamics of melting from curves measured at different concentrations, in two
 * ways. Usable first picks the curves that can take part; if it returns none, both results carry
 * its reason. FitVantHoff then puts a straight line through the curves' own melting points, and
 * FitGlobal refits all their readings together with a shared enthalpy. The global fit starts from
 * the line's result when there is one, so the line has to be fitted first. Both work on pointers
 * into the caller's curves, which must stay in place meanwhile.
 */
#include "workbench/analysis/ConcentrationSeries.h"

#include <gsl/gsl_fit.h>

#include <algorithm>
#include <functional>

namespace zuno::workbench::analysis {
namespace {

// A straight line takes two parameters, so three curves leave one degree of freedom for the
// intervals. The message in Usable spells this number out and has to change with it.
constexpr size_t kMinCurves = 3;

// The curves a series can use, or why there are too few.
std::vector<const SeriesCurve*> Usable(const std::vector<SeriesCurve>& curves, Molecularity model,
                                       std::string& reason) {
    std::vector<const SeriesCurve*> used;
    if (model == Molecularity::Monomolecular) {
        reason =
            "a monomolecular Tm does not depend on the concentration: the series needs the "
            "duplex or the self-complementary model";
        return used;
    }
    // FitGlobal relies on the six parameters: it reads the enthalpy at index 1 and copies indexes
    // 2 to 5 as the curve's baselines.
    for (const SeriesCurve& c : curves)
        if (c.fit.status != MeltingResult::Status::None && c.concentration > 0 &&
            std::isfinite(c.concentration) && c.fit.parameters.size() == 6)
            used.push_back(&c);
    double lowest = INFINITY, highest = 0;
    for (const SeriesCurve* c : used) {
        lowest = std::min(lowest, c->concentration);
        highest = std::max(highest, c->concentration);
    }
    // Concentrations within 1 % count as the same, so 1e-6 and 1.005e-6 alone do not make a
    // series. With no usable curve, lowest stays infinite and the comparison fails as it should.
    if (used.size() < kMinCurves || !(highest > lowest * 1.01)) {
        reason =
            "a concentration series needs 3 fitted curves of known concentration at 2 or "
            "more concentrations, here " +
            std::to_string(used.size());
        // Cleared only after the count has gone into the reason; an empty list is how the caller
        // recognises the refusal.
        used.clear();
    }
    return used;
}

// The 95 % half width of g(a, b) for a straight line's intercept and slope with their
// covariance, by the numerical gradient.
double LineHalfWidth(const std::function<double(double, double)>& g, double a, double b, double c00,
                     double c01, double c11, double t) {
    // The steps scale with the parameters; the floor keeps them at 1e-18 for a zero parameter, so
    // the central differences never divide by zero.
    const double ha = 1e-6 * std::max(std::fabs(a), 1e-12),
                 hb = 1e-6 * std::max(std::fabs(b), 1e-12);
    const double ga = (g(a + ha, b) - g(a - ha, b)) / (2 * ha);
    const double gb = (g(a, b + hb) - g(a, b - hb)) / (2 * hb);
    const double variance = ga * ga * c00 + 2 * ga * gb * c01 + gb * gb * c11;
    // A NaN variance fails this comparison too and gives NaN, as does one that rounding has pushed
    // below zero.
    return variance >= 0 ? t * std::sqrt(variance) : NAN;
}

VantHoffPlot FitVantHoff(const std::vector<const SeriesCurve*>& used, Molecularity model) {
    VantHoffPlot plot;
    std::vector<double> x;  // ln Ceff, which the equation's intercept is about
    for (const SeriesCurve* c : used) {
        plot.names.push_back(c->name);
        plot.lnConcentration.push_back(std::log(c->concentration));
        plot.inverseTm.push_back(1.0 / (c->fit.tm.value + kKelvinOffset));
        x.push_back(std::log(EffectiveConcentration(model, c->concentration)));
    }
    double a = 0, b = 0, c00 = 0, c01 = 0, c11 = 0, ss = 0;
    gsl_fit_linear(x.data(), 1, plot.inverseTm.data(), 1, x.size(), &a, &b, &c00, &c01, &c11, &ss);
    // The line over ln Ct: the same slope, the intercept moved by ln(Ceff / Ct).
    const double shift = std::log(EffectiveConcentration(model, 1.0));
    plot.slope = b;
    plot.intercept = a + b * shift;
    for (double lc : plot.lnConcentration) plot.line.push_back(plot.intercept + plot.slope * lc);
    SeriesThermodynamics& r = plot.result;
    // The slope is -R/ΔH, so a positive enthalpy needs a negative slope. The points and the line
    // are already filled in and stay available to the caller when no result is found.
    if (!(b < 0) || !std::isfinite(a)) {
        r.reason = "Tm does not rise with the concentration: no van 't Hoff line";
        return plot;
    }
    const double t = StudentT95(static_cast<int>(x.size()) - 2);
    // Dividing by 1000 turns J into kJ: a slope of -4.157e-5 per K gives about 200 kJ/mol.
    const auto enthalpy = [](double, double slope) { return -kGasConstant / slope / 1000.0; };
    // The intercept here must be the one over ln Ceff, which is why a is passed and not
    // plot.intercept. With the slope above, an intercept of 0.0028 gives about 560 J/(mol K).
    const auto entropy = [](double intercept, double slope) {
        return -kGasConstant * intercept / slope;
    };
    const auto energy = [&](double intercept, double slope) {
        return FreeEnergy37(enthalpy(intercept, slope), entropy(intercept, slope));
    };
    r.found = true;
    r.enthalpy = {enthalpy(a, b), LineHalfWidth(enthalpy, a, b, c00, c01, c11, t)};
    r.entropy = {entropy(a, b), LineHalfWidth(entropy, a, b, c00, c01, c11, t)};
    r.freeEnergy = {energy(a, b), LineHalfWidth(energy, a, b, c00, c01, c11, t)};
    return plot;
}

// The shared parameters are ΔH and the Tm at the series' middle concentration (the geometric
// mean), which the data bound independently, where ΔH and ΔS would be almost one.
GlobalMeltFit FitGlobal(const std::vector<const SeriesCurve*>& used, Molecularity model,
                        const SeriesThermodynamics& startFrom) {
    GlobalMeltFit g;
    double logSum = 0;
    for (const SeriesCurve* c : used) logSum += std::log(c->concentration);
    // Concentrations of 1e-6, 1e-5 and 1e-4 have their middle at 1e-5.
    const double middle = std::exp(logSum / static_cast<double>(used.size()));

    std::vector<double> x, y;
    struct Point {
        size_t curve;
        double celsius;
    };
    std::vector<Point> points;
    // Slot 0 holds ΔH and slot 1 the Tm at the middle concentration; four baseline parameters per
    // curve follow in the order of used. Curve k therefore starts at 2 + 4k, and three curves make
    // 14 parameters.
    std::vector<double> start(2);
    double enthalpySum = 0;
    for (size_t k = 0; k < used.size(); ++k) {
        const ThermodynamicResult& f = used[k]->fit;
        g.names.push_back(used[k]->name);
        for (size_t i = 0; i < f.temperature.size(); ++i) {
            // The fit's x is the reading's index in points, because a temperature alone would not
            // tell which curve it belongs to.
            x.push_back(static_cast<double>(points.size()));
            y.push_back(f.absorbance[i]);
            points.push_back({k, f.temperature[i]});
        }
        start.insert(start.end(), f.parameters.begin() + 2, f.parameters.end());
        enthalpySum += f.parameters[1];
    }
    // Without a van 't Hoff line the start is the mean of the curves' own enthalpies, with the
    // entropy taken from the first curve's Tm.
    start[0] =
        startFrom.found ? startFrom.enthalpy.value : enthalpySum / static_cast<double>(used.size());
    const double entropy0 = startFrom.found ? startFrom.entropy.value
                                            : MeltingEntropy(model, used[0]->fit.tm.value, start[0],
                                                             used[0]->concentration);
    start[1] = MeltingPointAt(model, start[0], entropy0, middle);

    const auto entropyOf = [model, middle](const std::vector<double>& p) {
        return MeltingEntropy(model, p[1], p[0], middle);
    };
    // The shared pair is turned into an entropy first, and that gives the Tm at curve k's own
    // concentration.
    const auto tmOf = [&, model](const std::vector<double>& p, size_t k) {
        return MeltingPointAt(model, p[0], entropyOf(p), used[k]->concentration);
    };
    // Rebuilds the six parameters of a single curve, Tm, ΔH and four baselines, in the order
    // MeltAbsorbance is given them, from the shared pair and the curve's own slots.
    const Model curve = [&](double xi, const std::vector<double>& p) {
        const Point& pt = points[static_cast<size_t>(xi)];
        const size_t base = 2 + 4 * pt.curve;
        const std::vector<double> q{tmOf(p, pt.curve), p[0],        p[base],
                                    p[base + 1],       p[base + 2], p[base + 3]};
        return MeltAbsorbance(model, pt.celsius, q, used[pt.curve]->fit.reference);
    };
    g.fit = FitLeastSquares(curve, x, y, start);
    SeriesThermodynamics& r = g.result;
    // On this return the names and the raw fit are filled, while tm and fitted stay empty and rms
    // stays NaN.
    if (!g.fit.converged || !(g.fit.parameters[0] > 0)) {
        r.reason = "the global fit does not converge: " + g.fit.problem;
        return g;
    }
    const std::vector<double>& p = g.fit.parameters;
    r.found = true;
    r.enthalpy = {p[0], g.fit.HalfWidth(0)};
    r.entropy = {entropyOf(p), DerivedHalfWidth(g.fit, entropyOf)};
    const auto energy = [&](const std::vector<double>& q) {
        return FreeEnergy37(q[0], entropyOf(q));
    };
    r.freeEnergy = {energy(p), DerivedHalfWidth(g.fit, energy)};
    g.rms = g.fit.rms;
    g.fitted.resize(used.size());
    for (size_t k = 0; k < used.size(); ++k) {
        const auto tm = [&, k](const std::vector<double>& q) { return tmOf(q, k); };
        g.tm.push_back({tm(p), DerivedHalfWidth(g.fit, tm)});
    }
    // points was filled curve by curve, so each fitted value lands at the same position as its
    // reading in the curve's temperature list.
    for (size_t i = 0; i < points.size(); ++i)
        g.fitted[points[i].curve].push_back(curve(static_cast<double>(i), p));
    return g;
}

}  // namespace

SeriesResult AnalyzeConcentrationSeries(const std::vector<SeriesCurve>& curves,
                                        Molecularity model) {
    SeriesResult s;
    s.model = model;
    std::string reason;
    const std::vector<const SeriesCurve*> used = Usable(curves, model, reason);
    if (used.empty()) {
        s.vantHoff.result.reason = s.global.result.reason = reason;
        return s;
    }
    s.vantHoff = FitVantHoff(used, model);
    s.global = FitGlobal(used, model, s.vantHoff.result);
    return s;
}

}  // namespace zuno::workbench::analysis
