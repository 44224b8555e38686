/*
 * Evaluates stored instrument runs and writes what it finds as a tidy CSV, JCAMP-DX spectra, SVG
 * pictures and a table on the screen. AnalyzeRun reads the runs behind one path and builds one
 * Output for each; AnalyzeSeriesRun or AnalyzeMeltingRun then fills it with rows, table cells,
 * notes and warnings, depending on whether the run has a scan axis. The CSV header and the screen
 * output come last, because they need the notes and warnings gathered on the way. Table cells are
 * appended to the newest table row, so a sample's row must be pushed before the helpers that
 * extend it run. AnalyzeRuns repeats this for several paths and then pools their melts into one
 * concentration series through AddSeries, which a single melting run uses as well.
 */
#include "workbench/analysis/RunAnalysis.h"

#include <algorithm>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "workbench/analysis/BlankCorrection.h"
#include "workbench/analysis/CsvExport.h"
#include "workbench/analysis/GlobalKinetics.h"
#include "workbench/analysis/JcampExport.h"
#include "workbench/analysis/KineticsAnalysis.h"
#include "workbench/analysis/MeltCsvImport.h"
#include "workbench/analysis/MeltingAnalysis.h"
#include "workbench/analysis/RunData.h"
#include "workbench/analysis/ScanTimes.h"
#include "workbench/analysis/SeriesMelt.h"
#include "workbench/analysis/SpectraAnalysis.h"
#include "workbench/pictures/FitPicture.h"
#include "workbench/services/NumberedText.h"
#include "workbench/services/ShownValue.h"
#include "workbench/services/TerminalText.h"
#include "workbench/services/TextCatalogImpl.h"
#include "workbench/storage/RunLock.h"

namespace zuno::workbench::analysis {
namespace {

namespace fs = std::filesystem;

// What the user must know of a sample's numbers: the files keep it English, the screen says it.
struct Warning {
    // The text is stored in English. The CSV header takes it as it is, and only the message on the
    // screen passes it through Say.
    std::string sample, text;
};

// Everything one data file's evaluation produces before it is written out.
struct Output {
    // Keeps references to the run and the options, so both must outlive the Output. AnalyzeRun
    // creates one per run inside its loop, after the run has been corrected and labelled.
    Output(const RunData& r, const AnalysisOptions& o, std::string f)
        : run(r), options(o), folder(std::move(f)) {
        words.LoadLanguage(o.language);
    }
    // A text of the screen or the pictures in the user's language (the files stay English).
    std::string Say(const std::string& english) const {
        return NumberedText::Say(words, english, options.decimalComma ? ',' : '.');
    }

    const RunData& run;
    const AnalysisOptions& options;
    std::string folder;
    CsvExport::TidyRows rows;  // in a scratch file, not in memory
    std::vector<std::string> files;
    // Helpers add cells to table.back(), and the columns are added to table.front(). A cell added
    // under some condition therefore needs its header added under the same condition, or the
    // columns shift.
    std::vector<std::vector<std::string>> table;        // the screen table, header first
    HeaderLines notes;                                  // evaluation settings for the CSV header
    std::vector<Warning> warnings;                      // what the user must know of the numbers
    std::vector<std::vector<std::string>> seriesTable;  // the concentration series, if any
    // Filled by AddThermodynamics for melting runs and by AddSeriesMelt for scans over
    // temperature. AnalyzeRun finally moves it into the report, from which AnalyzeRuns pools the
    // curves of several runs.
    std::vector<SeriesCurve> series;                    // the melts with their fits
    // What the data file itself says of its samples (an imported file's columns).
    std::map<std::string, double> fileConcentrations, filePathLengths;
    TextCatalogImpl words;

    std::string Base() const { return folder + "/" + run.module; }
    // Notes each path it writes, because the list of files on the screen and in the report is
    // built from files. Whatever is written by another route has to be added to the list by hand.
    void Write(const std::string& path, const std::string& text) {
        AtomicFile::Replace(path, text);
        files.push_back(path);
    }
};

// A number for the screen: fixed decimals, or significant digits when decimals < 0.
std::string Screen(double v, int decimals, bool comma) {
    // NaN and infinity become "-", so callers can pass the numbers of a failed fit without testing
    // them first.
    if (!std::isfinite(v)) return "-";
    const char separator = comma ? ',' : '.';
    // A negative count asks for significant digits: -4 means four of them, while 0 still means
    // fixed notation without decimals.
    return decimals >= 0 ? NumberText::Fixed(v, decimals, separator)
                         : NumberText::Significant(v, -decimals, separator);
}

// A value and its 95 % half width; with decimals < 0 both to the half width's second
// significant digit.
std::string WithInterval(const Estimate& e, int decimals, bool comma) {
    if (!std::isfinite(e.value)) return "-";
    // A half width of 0.034 has a logarithm of about -1.47, floored to -2, which gives 1 + 2 = 3
    // decimals, so a value of 1.23456 reads "1.235 ± 0.034". A half width of 250 would give -1 and
    // is clamped to 0 decimals. Without a positive, finite half width decimals stays negative, and
    // Screen falls back to that many significant digits.
    if (decimals < 0 && std::isfinite(e.halfWidth) && e.halfWidth > 0)
        decimals = ToLong(std::clamp(1 - std::floor(std::log10(e.halfWidth)), 0.0, 12.0));
    return Screen(e.value, decimals, comma) + " ± " + Screen(e.halfWidth, decimals, comma);
}

// A sample's part of a file name: letters, digits, "-" and "_" only, and short enough for any
// file system (the number before it keeps shortened names apart; the files keep the whole name).
std::string FilePart(const SampleCurves& s, size_t index) {
    // The limit counts bytes, not characters. A multi-byte character cut in two does no harm,
    // since in the C locale each of its bytes is turned into an underscore anyway.
    constexpr size_t kLongestName = 64;
    std::string name = std::to_string(index + 1) + "-";
    // The first sample, named "Mix 1/A", becomes "1-Mix_1_A". The cast to unsigned char is needed
    // because isalnum is undefined for negative values, which bytes above 127 are where char is
    // signed.
    for (char c : s.name.substr(0, kLongestName))
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return name;
}

// Builds a row in which NaN stands for whatever does not apply: no axis value for a fitted number,
// no wavelength for a series result, no bounds for a plain reading.
TidyRow Point(const std::string& sample, const std::string& result, double axis, double wavelength,
              double value, const std::string& unit, double low = NAN, double high = NAN,
              const std::string& status = {}) {
    return TidyRow{sample, result, axis, wavelength, value, unit, low, high, status};
}

// Writes one fitted number with its bounds, so 62.5 with a half width of 0.3 gets 62.2 and 62.8. A
// value that is not finite gives no row at all, which lets callers hand over every estimate of a
// failed fit; the reason for the failure needs a row of its own.
void AddEstimate(Output& o, const std::string& sample, const std::string& result, const Estimate& e,
                 const std::string& unit, const std::string& status, double wavelength = NAN) {
    if (!std::isfinite(e.value)) return;
    TidyRow row = Point(sample, result, NAN, wavelength, e.value, unit, NAN, NAN, status);
    // Without a finite half width the row keeps its value and leaves both bounds NaN. Quantities
    // passed as {value, NAN}, such as the rms, rely on this.
    if (std::isfinite(e.halfWidth)) {
        row.low = e.value - e.halfWidth;
        row.high = e.value + e.halfWidth;
    }
    o.rows.push_back(row);
}

// The header shared by the tidy and the wide CSV. The prefixes "method" and "instrument" keep the
// run's own parameter names apart from the fixed keys such as "version" or "started".
HeaderLines CommonHeader(const RunData& run) {
    HeaderLines h{{"module", run.module},
                  {"version", run.versionText.empty() ? "unknown" : run.versionText},
                  {"module ID", run.moduleID},
                  {"data file", fs::path(run.dataPath).filename().string()},
                  {"data name", run.dataName},
                  {"started", run.started.empty() ? "unknown" : run.started},
                  {"ordinate", run.transmission ? "%T" : "A"}};
    for (const auto& [name, value] : run.parameters) h.emplace_back("method " + name, value);
    for (const auto& [name, value] : run.instrument) h.emplace_back("instrument " + name, value);
    return h;
}

HeaderLines JcampCommon(const RunData& run) {
    HeaderLines h{
        {"ORIGIN", "zuno-workbench, " + (run.versionText.empty() ? run.module : run.versionText)},
        {"OWNER", ""}};
    // Expects a start of the form YYYY-MM-DD, one separator and HH:MM:SS, which is 19 characters;
    // a fraction or zone behind them is cut off. Only the first ten characters get slashes, and
    // the separator at index 10 becomes a blank. A start that is too short or lacks the dash at
    // index 4 gives no LONG DATE record.
    if (run.started.size() >= 19 && run.started[4] == '-') {
        std::string date = run.started.substr(0, 19);
        std::replace(date.begin(), date.begin() + 10, '-', '/');
        date[10] = ' ';
        h.emplace_back("LONG DATE", date);
    }
    h.emplace_back("DATA PROCESSING", run.processing.empty()
                                          ? "none: the values as stored by the module"
                                          : run.processing);
    h.emplace_back("$DATA NAME", run.dataName);
    // JCAMP-DX reserves labels beginning with "$" for private records, so the method's parameters
    // cannot be taken for standard ones.
    for (const auto& [name, value] : run.parameters) h.emplace_back("$" + name, value);
    return h;
}

const char* OrdinateResult(const RunData& run) {
    return run.transmission ? "transmittance" : "absorbance";
}
const char* OrdinateUnit(const RunData& run) { return run.transmission ? "%T" : "A"; }

// The total strand concentration of a curve (mol/L): the user's, the data file's, or from the
// upper baseline at the highest temperature by Beer-Lambert; NaN when nothing tells.
double CurveConcentration(const Output& o, const std::string& name, const ThermodynamicResult& th) {
    // The order of the tests is the order of precedence: a concentration given by the user
    // overrides the data file's, and both override the estimate from the absorbance. The lookup
    // uses the sample's name, not its label.
    if (const auto it = o.options.concentrations.find(name); it != o.options.concentrations.end())
        return it->second;
    if (const auto it = o.fileConcentrations.find(name); it != o.fileConcentrations.end())
        return it->second;
    // The estimate needs an extinction coefficient and a fit with all six two-state parameters.
    // Without them the result is NaN, which leaves the curve without a concentration of its own in
    // the series.
    if (std::isfinite(o.options.extinction) && th.parameters.size() == 6 &&
        !th.temperature.empty()) {
        const auto it = o.filePathLengths.find(name);
        const double path = it != o.filePathLengths.end() ? it->second : o.options.pathLength;
        const double top = th.temperature.back();
        // Parameters 4 and 5 are the upper baseline's intercept and slope about the reference
        // temperature. With 0.8 A, 0.002 A/°C, a reference of 50 °C and a last point at 90 °C this
        // gives 0.88 A; an extinction coefficient of 20000 and a path length of 1 turn that into
        // 4.4e-5 mol/L.
        const double upper = th.parameters[4] + th.parameters[5] * (top - th.reference);
        return upper / (o.options.extinction * path);
    }
    return NAN;
}

std::string ModelFitName(const AnalysisOptions& options) {
    return std::string(MolecularityName(options.model)) + " fit";
}

// Whether the chosen fit differs from the two-state evaluation's, and so shows its own curve.
bool OwnModelCurve(const AnalysisOptions& options) {
    return options.model != Molecularity::Monomolecular || options.fitRange.Restricts();
}

// Extends the header, which must already be in the table. The columns, their order and the
// OwnModelCurve condition must match the cells that AddThermodynamics appends for each sample.
void AddThermodynamicColumns(Output& o) {
    std::vector<std::string>& header = o.table.front();
    const std::string model = MolecularityName(o.options.model);
    if (OwnModelCurve(o.options)) {
        header.push_back("Tm " + model + " [°C]");
        header.push_back("ΔH " + model + " [kJ/mol]");
    }
    header.push_back("ΔS [J/(mol K)]");
    header.push_back("ΔG37 [kJ/mol]");
    header.push_back("Ct [mol/L]");
}

// The chosen model's fit of one melt: its rows, its cells of the screen table, and the curve
// for the concentration series.
void AddThermodynamics(Output& o, const SampleCurves& s, const std::vector<double>& y, double wl,
                       const std::string& tUnit) {
    const bool comma = o.options.decimalComma;
    // The fit comes before the concentration, because CurveConcentration may have to read the
    // upper baseline from it. Entropy and free energy come last, since they are worked out with
    // that concentration.
    ThermodynamicResult th = FitThermodynamics(o.run.points.values, y, o.run.transmission,
                                               o.options.model, o.options.fitRange, NAN);
    const double ct = CurveConcentration(o, s.name, th);
    AddEntropyAndFreeEnergy(th, ct);
    const std::string fit = ModelFitName(o.options);
    const std::string status = StatusText(th.status);
    const bool own = OwnModelCurve(o.options);
    // The fitted points are written only when this fit differs from the two-state evaluation.
    // Otherwise AnalyzeMeltingRun has already written the same kind of curve as "two-state fit".
    if (own)
        for (size_t i = 0; i < th.fitted.size(); ++i)
            o.rows.push_back(Point(s.label, fit, th.temperature[i], wl, th.fitted[i], "A"));
    // The chosen model's numbers always under its own name, also when they are the two-state
    // evaluation's, so that a reader finds them by the model.
    {
        AddEstimate(o, s.label, "Tm (" + fit + ")", th.tm, tUnit, status, wl);
        AddEstimate(o, s.label, "van 't Hoff enthalpy (" + fit + ")", th.enthalpy, "kJ/mol", status,
                    wl);
        if (std::isfinite(th.rms))
            AddEstimate(o, s.label, "fit residual (rms, " + fit + ")", {th.rms, NAN}, "A", status,
                        wl);
    }
    AddEstimate(o, s.label, "entropy (" + fit + ")", th.entropy, "J/(mol K)", status, wl);
    AddEstimate(o, s.label, "free energy at 37 °C (" + fit + ")", th.freeEnergy, "kJ/mol", status,
                wl);
    if (std::isfinite(ct))
        AddEstimate(o, s.label, "strand concentration", {ct, NAN}, "mol/L", "", wl);
    // A failed fit leaves its reason as a row with no value. For the plain two-state model this is
    // skipped, since AnalyzeMeltingRun writes its own "melting analysis" row when it finds no
    // transition.
    if (th.status == MeltingResult::Status::None && own)
        o.rows.push_back(Point(s.label, fit, NAN, wl, NAN, "", NAN, NAN, th.reason));
    // This is the sample's own row, which AnalyzeMeltingRun must have pushed just before. Called
    // without it, the cells would end up behind the previous sample or behind the header.
    std::vector<std::string>& row = o.table.back();
    if (own) {
        row.push_back(WithInterval(th.tm, 2, comma));
        row.push_back(WithInterval(th.enthalpy, 1, comma));
    }
    row.push_back(WithInterval(th.entropy, 1, comma));
    row.push_back(WithInterval(th.freeEnergy, 2, comma));
    row.push_back(Screen(ct, -4, comma));
    // The curve is kept even when its concentration is NaN; AddSeries decides whether there are
    // enough to go on. th is moved away here, so nothing may read it afterwards.
    o.series.push_back({s.label, ct, std::move(th)});
}

// ΔH, ΔS and ΔG(37 °C) of a series by both methods: the rows under sample "series", a table
// with the methods side by side, and the van 't Hoff plot.
void AddSeries(const std::vector<SeriesCurve>& curves, const AnalysisOptions& options,
               const std::string& title, const std::string& picturePath, std::vector<TidyRow>& rows,
               std::vector<std::vector<std::string>>& table,
               std::vector<std::pair<std::string, std::string>>& pictures) {
    // A monomolecular transition has a Tm that does not depend on concentration, so a series tells
    // nothing. Returning here leaves rows, table and pictures untouched, and callers take an empty
    // table to mean that there is no series.
    if (options.model == Molecularity::Monomolecular) return;
    // One curve with a known concentration is enough to go on. Whether the curves suffice for each
    // method is then told by that method's own found flag and reason.
    if (std::none_of(curves.begin(), curves.end(),
                     [](const SeriesCurve& c) { return std::isfinite(c.concentration); }))
        return;
    const bool comma = options.decimalComma;
    const SeriesResult series = AnalyzeConcentrationSeries(curves, options.model);
    // plot, and the pointers in methods below, refer into series, so series has to stay in scope
    // until the picture has been made.
    const VantHoffPlot& plot = series.vantHoff;
    const std::string model = MolecularityName(options.model);
    for (size_t i = 0; i < plot.names.size(); ++i) {
        rows.push_back(Point(plot.names[i], "ln Ct", NAN, NAN, plot.lnConcentration[i], ""));
        rows.push_back(Point(plot.names[i], "1/Tm", NAN, NAN, plot.inverseTm[i], "1/K"));
    }
    const std::vector<std::pair<std::string, const SeriesThermodynamics*>> methods{
        {"van 't Hoff plot", &plot.result}, {"global fit", &series.global.result}};
    // The two methods are reported independently: one that fails leaves a single row with its
    // reason, and the other still gives its three quantities.
    for (const auto& [method, r] : methods) {
        const std::string status = r->found ? "ok" : r->reason;
        if (!r->found) {
            rows.push_back(
                Point("series", "series (" + method + ")", NAN, NAN, NAN, "", NAN, NAN, status));
            continue;
        }
        const std::string of = " (" + method + ", " + model + ")";
        TidyRow dh = Point("series", "enthalpy" + of, NAN, NAN, r->enthalpy.value, "kJ/mol",
                           r->enthalpy.value - r->enthalpy.halfWidth,
                           r->enthalpy.value + r->enthalpy.halfWidth, status);
        TidyRow ds = Point("series", "entropy" + of, NAN, NAN, r->entropy.value, "J/(mol K)",
                           r->entropy.value - r->entropy.halfWidth,
                           r->entropy.value + r->entropy.halfWidth, status);
        TidyRow dg = Point("series", "free energy at 37 °C" + of, NAN, NAN, r->freeEnergy.value,
                           "kJ/mol", r->freeEnergy.value - r->freeEnergy.halfWidth,
                           r->freeEnergy.value + r->freeEnergy.halfWidth, status);
        rows.insert(rows.end(), {dh, ds, dg});
    }
    for (size_t k = 0; k < series.global.names.size(); ++k)
        rows.push_back(Point(series.global.names[k], "Tm (global fit, " + model + ")", NAN, NAN,
                             series.global.tm[k].value, "°C",
                             series.global.tm[k].value - series.global.tm[k].halfWidth,
                             series.global.tm[k].value + series.global.tm[k].halfWidth, "ok"));
    // Picks one quantity of a method through a pointer to member, so that each table line can ask
    // both methods for the same thing. A method that found nothing shows "-".
    const auto cell = [comma](const SeriesThermodynamics& r,
                              const Estimate SeriesThermodynamics::*e, int decimals) {
        return r.found ? WithInterval(r.*e, decimals, comma) : std::string("-");
    };
    const SeriesThermodynamics &v = plot.result, &g = series.global.result;
    // From here on the table is not empty, which is what AnalyzeRun and AnalyzeRuns test to decide
    // whether a series is printed.
    table = {{"series (" + model + ", " + std::to_string(plot.names.size()) + " curves)",
              "van 't Hoff plot", "global fit"},
             {"ΔH [kJ/mol]", cell(v, &SeriesThermodynamics::enthalpy, 1),
              cell(g, &SeriesThermodynamics::enthalpy, 1)},
             {"ΔS [J/(mol K)]", cell(v, &SeriesThermodynamics::entropy, 1),
              cell(g, &SeriesThermodynamics::entropy, 1)},
             {"ΔG37 [kJ/mol]", cell(v, &SeriesThermodynamics::freeEnergy, 2),
              cell(g, &SeriesThermodynamics::freeEnergy, 2)}};
    // The status line appears only when at least one method failed, with "ok" for the other one.
    if (!v.found || !g.found)
        table.push_back({"status", v.found ? "ok" : v.reason, g.found ? "ok" : g.reason});
    // With no points in the plot there is nothing to draw, but the rows and the table made so far
    // remain valid, for instance with a result of the global fit.
    if (plot.names.empty()) return;
    FitPicture picture{title + ", van 't Hoff plot (" + model + ")",
                       "ln(Ct / (mol/L))",
                       "1000 / Tm [1/K]",
                       plot.lnConcentration,
                       {},
                       {},
                       {},
                       {},
                       {}};
    // The axis shows 1000/Tm to keep its numbers readable: a Tm of 330 K gives 0.0030303 1/K and
    // is drawn at 3.0303. The fitted line below needs the same factor, or it would not lie on the
    // points.
    for (double y : plot.inverseTm) picture.y.push_back(1000.0 * y);
    if (v.found) {
        for (double y : plot.line) picture.fitted.push_back(1000.0 * y);
        picture.notes = {"ΔH = " + WithInterval(v.enthalpy, 1, false) + " kJ/mol",
                         "ΔS = " + WithInterval(v.entropy, 1, false) + " J/(mol K)",
                         "ΔG37 = " + WithInterval(v.freeEnergy, 2, false) + " kJ/mol"};
    } else {
        picture.notes = {v.reason};
    }
    pictures.emplace_back(picturePath, FitSvg(picture));
}

// Evaluates each sample of a melting run twice: AnalyzeMelting gives the derivative and the plain
// two-state fit, then AddThermodynamics adds the model the user chose. After the last sample, the
// curves collected in o.series go to AddSeries.
void AnalyzeMeltingRun(Output& o) {
    const RunData& run = o.run;
    const bool comma = o.options.decimalComma;
    // A wavelength of zero or below counts as unknown. NaN then passes through every row, and the
    // JCAMP record for the wavelength is left out.
    const double wl = run.wavelength > 0 ? run.wavelength : NAN;
    const std::string tUnit = run.points.unit.empty() ? "°C" : run.points.unit;
    o.table.push_back({o.Say("sample"), o.Say("Tm deriv.") + " [°C]", o.Say("Tm fit") + " [°C]",
                       "ΔH [kJ/mol]", o.Say("hyperchr.") + " [%]", "rms [A]", o.Say("status")});
    // Must follow the push of the header row above, since it appends to that row.
    AddThermodynamicColumns(o);
    int window = 0;
    for (size_t k = 0; k < run.results.size(); ++k) {
        const SampleCurves& s = run.results[k];
        // A sample without curves is passed over completely, without a row in the table. k still
        // counts it, so the numbers in the file names keep matching the sample's place in the run.
        if (s.values.empty()) continue;
        const std::vector<double>& y = s.values[0];
        // Stops at the shorter of the two lists, so a curve that ends early writes only the points
        // it has; unmeasured points are skipped.
        for (size_t i = 0; i < y.size() && i < run.points.values.size(); ++i)
            if (std::isfinite(y[i]))
                o.rows.push_back(Point(s.label, OrdinateResult(run), run.points.values[i], wl, y[i],
                                       OrdinateUnit(run)));
        const MeltingResult m = AnalyzeMelting(run.points.values, y, run.transmission);
        // Keeps the largest window of all samples. The note on the derivative says "up to" for
        // that reason and can be written only after the loop.
        window = std::max(window, m.window);
        const std::string status = StatusText(m.status);
        // m.temperature holds the points used, which may be fewer than those measured. The
        // derivative and the fit can be shorter or empty, as with status None, so each is checked
        // against its own length.
        for (size_t i = 0; i < m.temperature.size(); ++i) {
            // A run stored as absorbance already has these values in its first rows; only %T needs
            // the converted ones in addition.
            if (run.transmission)
                o.rows.push_back(
                    Point(s.label, "absorbance", m.temperature[i], wl, m.absorbance[i], "A"));
            if (i < m.derivative.size())
                o.rows.push_back(Point(s.label, "first derivative", m.temperature[i], wl,
                                       m.derivative[i], "A/" + tUnit));
            if (i < m.fitted.size())
                o.rows.push_back(
                    Point(s.label, "two-state fit", m.temperature[i], wl, m.fitted[i], "A"));
        }
        // Here found means any status but None, so loosely bounded, incomplete or badly fitting
        // curves still report their numbers, each marked with its status. Numbers that are missing
        // all the same stay NaN and are dropped or shown as "-".
        const bool found = m.status != MeltingResult::Status::None;
        // When the two Tm values disagree, the row's status says so in place of the fit's status,
        // so that a reader of the CSV sees it next to the number.
        if (found)
            AddEstimate(o, s.label, "Tm (derivative maximum)",
                        {m.derivativeTm, m.derivativeHalfWidth}, tUnit,
                        m.derivativeDisagrees ? "disagrees with the two-state fit" : status, wl);
        AddEstimate(o, s.label, "Tm (two-state fit)", m.tm, tUnit, status, wl);
        AddEstimate(o, s.label, "van 't Hoff enthalpy", m.enthalpy, "kJ/mol", status, wl);
        AddEstimate(o, s.label, "lower baseline at reference", m.lowerIntercept, "A", status, wl);
        AddEstimate(o, s.label, "lower baseline slope", m.lowerSlope, "A/" + tUnit, status, wl);
        AddEstimate(o, s.label, "upper baseline at reference", m.upperIntercept, "A", status, wl);
        AddEstimate(o, s.label, "upper baseline slope", m.upperSlope, "A/" + tUnit, status, wl);
        AddEstimate(o, s.label, "hyperchromicity", m.hyperchromicity, "%", status, wl);
        if (found) {
            AddEstimate(o, s.label, "baseline reference temperature", {m.referenceTemperature, NAN},
                        tUnit, status, wl);
            AddEstimate(o, s.label, "fit residual (rms)", {m.rms, NAN}, "A", status, wl);
        } else {
            o.rows.push_back(
                Point(s.label, "melting analysis", NAN, wl, NAN, "", NAN, NAN, m.reason));
        }
        if (found && m.derivativeDisagrees)
            o.warnings.push_back({s.label,
                                  "the derivative's Tm disagrees with the two-state fit's beyond "
                                  "both intervals"});
        // Pushed before AddThermodynamics, which appends its cells to this row. The last cell
        // shows the short status word only for Found; every other status shows its reason.
        o.table.push_back(
            {s.label, found ? WithInterval({m.derivativeTm, m.derivativeHalfWidth}, 2, comma) : "-",
             WithInterval(m.tm, 2, comma), WithInterval(m.enthalpy, 1, comma),
             WithInterval(m.hyperchromicity, 1, comma), found ? Screen(m.rms, -2, comma) : "-",
             o.Say(m.status == MeltingResult::Status::Found ? status : m.reason)});
        AddThermodynamics(o, s, y, wl, tUnit);

        // The JCAMP file carries the stored ordinate over all measured temperatures, not the
        // converted and selected points of the fit. The factor of 0.01 belongs to TRANSMITTANCE,
        // which is a fraction of one, where the run stores percent.
        JcampBlock block{
            run.dataName + ": " + s.label + ", melting curve",
            run.points.values,
            y,
            "DEGREES CELSIUS",
            run.transmission ? "TRANSMITTANCE" : "ABSORBANCE",
            run.transmission ? 0.01 : 1.0,
            {{"SAMPLE DESCRIPTION", s.label}, {"$RESULT TYPE", std::to_string(s.type)}}};
        if (std::isfinite(wl))
            block.records.emplace_back("$WAVELENGTH", CsvExport::Number(wl) + " NANOMETERS");
        // A curve with no measured value at all gets no JCAMP file.
        if (std::any_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); }))
            o.Write(o.Base() + "-" + FilePart(s, k) + ".jdx",
                    JcampExport::BlockText(block, JcampCommon(run)));

        FitPicture picture{
            run.module + " " + run.dataName + ": " + s.label + ", " + o.Say("two-state fit"),
            o.Say("temperature") + " [" + tUnit + "]",
            o.Say("absorbance") + " [A]",
            m.temperature,
            m.absorbance,
            m.fitted,
            {},
            {},
            {}};
        // The two conditions overlap on purpose of the output: a Wide or Incomplete curve shows
        // its numbers followed by the reason to doubt them, Found shows numbers only, and None
        // only the reason.
        if (found)
            picture.notes = {"Tm = " + WithInterval(m.tm, 2, comma) + " " + tUnit,
                             "ΔH = " + WithInterval(m.enthalpy, 1, comma) + " kJ/mol"};
        if (m.status != MeltingResult::Status::Found) picture.notes.push_back(o.Say(m.reason));
        picture.residualName = o.Say("residual");
        picture.decimalSeparator = comma ? ',' : '.';
        // Draws the model itself between the first and last temperature used. It needs the
        // reference temperature of the fit, because the intercepts hold only there; another
        // reference would shift both sloping baselines.
        if (!m.fitted.empty())
            DrawModel(picture, m.temperature.front(), m.temperature.back(), [&m](double x) {
                return TwoStateAbsorbance(x, m.fit.parameters, m.referenceTemperature);
            });
        if (!m.temperature.empty())
            o.Write(o.Base() + "-" + FilePart(s, k) + "-fit.svg", FitSvg(picture));
    }
    // Set after the loop because the text contains the largest window, which is known only once
    // all samples are done.
    o.notes = {{"melting: derivative",
                "Savitzky-Golay, quadratic, window chosen from the data (up to " +
                    std::to_string(window) + " points); 95 % interval from the curve's noise"},
               {"melting: two-state fit",
                "A = L(T)(1-f) + U(T)f, f = K/(1+K), K = exp(dH/R (1/Tm - 1/T)), T in K, L and U "
                "straight lines about the reference temperature; 95 % intervals"}};
    o.notes.emplace_back("melting: molecularity", std::string(MolecularityName(o.options.model)) +
                                                      " (dS and dG at 37 C of the melting)");
    if (o.options.fitRange.Restricts())
        o.notes.emplace_back("melting: fit range",
                             CsvExport::Number(o.options.fitRange.low) + " to " +
                                 CsvExport::Number(o.options.fitRange.high) + " " + tUnit);
    std::vector<std::pair<std::string, std::string>> pictures;
    // AddSeries fills a plain vector because AnalyzeRuns uses it too, without an Output. The rows
    // are therefore collected here and then copied into the run's scratch file.
    std::vector<TidyRow> seriesRows;
    AddSeries(o.series, o.options, run.module + " " + run.dataName, o.Base() + "-vant-hoff.svg",
              seriesRows, o.seriesTable, pictures);
    for (const TidyRow& row : seriesRows) o.rows.push_back(row);
    for (const auto& [path, svg] : pictures) o.Write(path, svg);
}

// The grid point of a wavelength the user named; one beyond the measured range by more than
// half a step raises 5.
int NearestPoint(const std::vector<double>& grid, double wavelength) {
    // Stays -1 for an empty grid, which ends in the error below. The strict comparison keeps the
    // first of two equally near points and never picks a NaN.
    int point = -1;
    double best = INFINITY;
    for (size_t i = 0; i < grid.size(); ++i)
        if (std::fabs(grid[i] - wavelength) < best) {
            best = std::fabs(grid[i] - wavelength);
            point = static_cast<int>(i);
        }
    // The step is taken from the first two points. On a grid from 220 to 350 nm in steps of 1 nm,
    // 350.4 gives the point at 350 and 350.6 raises the error. The 1e-9 lets a wavelength exactly
    // half a step away pass despite rounding; with a single point, it is the whole tolerance.
    const double step = grid.size() > 1 ? std::fabs(grid[1] - grid[0]) : 0;
    if (point < 0 || best > 0.5 * step + 1e-9)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "--wavelength " + CsvExport::Number(wavelength) + " nm: not within the measured " +
                  (grid.empty() ? std::string("points")
                                : CsvExport::Number(grid.front()) + " to " +
                                      CsvExport::Number(grid.back()) + " nm"));
    return point;
}

// Decides how a whole series is evaluated: a scan axis that is neither called "Time" nor given in
// one of these units is treated as temperature and fitted as a melt. The comparison is exact,
// including upper and lower case.
bool IsTime(const Axis& axis) {
    static const std::vector<std::string> units{"s", "sec", "m", "min", "h"};
    return axis.id == "Time" || std::find(units.begin(), units.end(), axis.unit) != units.end();
}

// The melt of a series over temperature points: the curve at the named wavelength or where the
// scans change most, fitted with the chosen model. Its cells go where a time series has its
// kinetics.
void AddSeriesMelt(Output& o, const SampleCurves& s,
                   const std::vector<std::vector<double>>& absorbance, std::string& wavelengthText,
                   std::string& tm, std::string& enthalpy, std::string& energy,
                   std::string& status) {
    const RunData& run = o.run;
    const bool comma = o.options.decimalComma;
    // -1 stands for no wavelength named and leaves the choice to MeltOfSeries. A named one outside
    // the grid raises an error in NearestPoint.
    const int named = std::isfinite(o.options.wavelength)
                          ? NearestPoint(run.points.values, o.options.wavelength)
                          : -1;
    SeriesMeltResult r =
        MeltOfSeries(run.scans.values, absorbance, named, o.options.model, o.options.fitRange, NAN);
    // A reference into r, so the entropy and free energy added below are stored in r.melt itself.
    // As in AddThermodynamics, the concentration needs the finished fit, and these two need the
    // concentration.
    ThermodynamicResult& th = r.melt;
    const double ct = CurveConcentration(o, s.name, th);
    AddEntropyAndFreeEnergy(th, ct);
    // With no usable wavelength the point is negative. wl then stays NaN instead of indexing the
    // grid.
    const double wl = r.point >= 0 ? run.points.values[static_cast<size_t>(r.point)] : NAN;
    const std::string fit = ModelFitName(o.options), tStatus = StatusText(th.status);
    const std::string unit = run.scans.unit;
    for (size_t i = 0; i < th.temperature.size(); ++i) {
        o.rows.push_back(
            Point(s.label, "melting curve", th.temperature[i], wl, th.absorbance[i], "A"));
        if (i < th.fitted.size())
            o.rows.push_back(Point(s.label, fit, th.temperature[i], wl, th.fitted[i], "A"));
    }
    AddEstimate(o, s.label, "Tm (" + fit + ")", th.tm, unit, tStatus, wl);
    AddEstimate(o, s.label, "van 't Hoff enthalpy (" + fit + ")", th.enthalpy, "kJ/mol", tStatus,
                wl);
    AddEstimate(o, s.label, "entropy (" + fit + ")", th.entropy, "J/(mol K)", tStatus, wl);
    AddEstimate(o, s.label, "free energy at 37 °C (" + fit + ")", th.freeEnergy, "kJ/mol", tStatus,
                wl);
    if (th.status == MeltingResult::Status::None)
        o.rows.push_back(Point(s.label, "melting analysis", NAN, wl, NAN, "", NAN, NAN, th.reason));
    wavelengthText = Screen(wl, 1, comma) + (r.bandMaximum && r.point >= 0 ? " (max.)" : "");
    tm = WithInterval(th.tm, 2, comma);
    enthalpy = WithInterval(th.enthalpy, 1, comma);
    energy = WithInterval(th.freeEnergy, 2, comma);
    status = th.status == MeltingResult::Status::Found ? tStatus : th.reason;
    if (!th.temperature.empty()) {
        FitPicture picture{run.module + " " + run.dataName + ": " + s.label + ", melt at " +
                               CsvExport::Number(wl) + " nm (" + fit + ")",
                           o.Say("temperature") + " [" + unit + "]",
                           o.Say("absorbance") + " [A]",
                           th.temperature,
                           th.absorbance,
                           th.fitted,
                           {},
                           {},
                           {}};
        picture.residualName = o.Say("residual");
        picture.notes = th.status == MeltingResult::Status::None
                            ? std::vector<std::string>{th.reason}
                            : std::vector<std::string>{
                                  "Tm = " + WithInterval(th.tm, 2, false) + " " + unit,
                                  "ΔH = " + WithInterval(th.enthalpy, 1, false) + " kJ/mol"};
        // The number in the file name comes from the count of melts collected so far. It matches
        // the sample's index only because every sample adds exactly one curve, and adds it after
        // this call; pushing the curve first would shift each name by one.
        o.Write(o.Base() + "-" + FilePart(s, o.series.size()) + "-melt.svg", FitSvg(picture));
    }
    // These curves are not made into a series within their own run. They reach AddSeries only
    // through AnalyzeRuns, when several paths are evaluated together.
    o.series.push_back({s.label, ct, th});
}

// One rate for every wavelength of a time series; its cells for the table.
std::vector<std::string> AddGlobalKinetics(Output& o, const SampleCurves& s,
                                           const std::vector<std::vector<double>>& absorbance,
                                           double noise) {
    // One time per scan for every wavelength: the scan's measured time at the middle of its
    // sweep.
    const int middle = static_cast<int>(o.run.points.values.size() / 2);
    const GlobalKineticsResult g =
        FitGlobalKinetics(TimesAtPoint(o.run, s, middle).at, absorbance, noise);
    const std::string unit = ShownValue::Unit(o.run.scans.unit);
    // A fit that was found may still carry a remark in its reason, which then takes the place of
    // "ok" as the status.
    const std::string status = g.found ? (g.reason.empty() ? "ok" : g.reason) : g.reason;
    for (size_t c = 0; c < g.singularValues.size(); ++c)
        o.rows.push_back(Point(s.label, "singular value", NAN, NAN, g.singularValues[c], "A", NAN,
                               NAN, "component " + std::to_string(c + 1)));
    // Each component of the decomposition has its own course over the shared times. The component
    // number goes into the status column, the only thing that tells these rows apart.
    for (size_t c = 0; c < g.courses.size(); ++c)
        for (size_t j = 0; j < g.time.size(); ++j) {
            const std::string component = "component " + std::to_string(c + 1);
            o.rows.push_back(Point(s.label, "time course", g.time[j], NAN, g.courses[c][j], "A",
                                   NAN, NAN, component));
            if (c < g.fitted.size() && j < g.fitted[c].size())
                o.rows.push_back(Point(s.label, "global exponential fit", g.time[j], NAN,
                                       g.fitted[c][j], "A", NAN, NAN, component));
        }
    if (g.found) {
        AddEstimate(o, s.label, "rate constant (global fit)", g.rate, "1/" + unit, status);
        AddEstimate(o, s.label, "half-life (global fit)", g.halfLife, unit, status);
    } else {
        o.rows.push_back(Point(s.label, "global kinetics", NAN, NAN, NAN, "", NAN, NAN, g.reason));
    }
    // Exactly two cells, for the columns "k global" and "components". A failed fit puts its reason
    // in the second one.
    return {g.found ? WithInterval(g.rate, -4, o.options.decimalComma) : "-",
            g.found ? std::to_string(g.components) : g.reason};
}

// Evaluates a series of spectra sample by sample: raw rows and JCAMP blocks first, then
// differences and isosbestic points, then the course over the scans. That last step is a melt for
// a temperature axis and two kinetic fits, one global and one at a single wavelength, for a time
// axis.
void AnalyzeSeriesRun(Output& o) {
    const RunData& run = o.run;
    const bool comma = o.options.decimalComma;
    const std::string scanUnit = ShownValue::Unit(run.scans.unit);
    const std::string axisName = (IsTime(run.scans) ? "time" : "temperature");
    // Both headers share their first seven positions, and the time header has two more for the
    // cells of AddGlobalKinetics. Rows are built in the same order below, so a new column has to
    // be added in both places.
    if (IsTime(run.scans))
        o.table.push_back({o.Say("sample"), o.Say("wavelength") + " [nm]", "k [1/" + scanUnit + "]",
                           "t1/2 [" + scanUnit + "]", o.Say("end") + " [A]",
                           o.Say("isosbestic") + " [nm]", o.Say("status"),
                           "k global [1/" + scanUnit + "]", "components"});
    else
        o.table.push_back({o.Say("sample"), o.Say("wavelength") + " [nm]", "Tm [" + scanUnit + "]",
                           "ΔH [kJ/mol]", "ΔG37 [kJ/mol]", o.Say("isosbestic") + " [nm]",
                           o.Say("status")});
    for (size_t k = 0; k < run.results.size(); ++k) {
        const SampleCurves& s = run.results[k];
        // Percent transmission is evaluated as absorbance; absorbance as it is, without a copy.
        std::vector<std::vector<double>> converted;
        // Converts a copy, because the rows and the JCAMP file still need the stored %T. A reading
        // of 10 %T becomes 2 - log10(10) = 1 A, and one of 0 %T or less becomes NaN, which the
        // later steps treat as unmeasured.
        if (run.transmission) {
            converted = s.values;
            for (auto& scan : converted)
                for (double& v : scan) v = AbsorbanceOfPercentT(v);
        }
        // Binds to one of two existing objects, so converted has to live as long as this
        // reference; both last until the end of the loop body.
        const std::vector<std::vector<double>>& absorbance =
            run.transmission ? converted : s.values;
        std::vector<JcampBlock> blocks;
        for (size_t j = 0; j < s.values.size() && j < run.scans.values.size(); ++j) {
            const double at = run.scans.values[j];
            for (size_t i = 0; i < s.values[j].size() && i < run.points.values.size(); ++i)
                if (std::isfinite(s.values[j][i]))
                    o.rows.push_back(Point(s.label, OrdinateResult(run), at, run.points.values[i],
                                           s.values[j][i], OrdinateUnit(run)));
            const std::string when = axisName + " " + CsvExport::Number(at) + " " + scanUnit;
            // Scans without a single measured value are left out of the JCAMP file. The $SCAN
            // record keeps the scan's own number, so a gap remains visible.
            if (std::any_of(s.values[j].begin(), s.values[j].end(),
                            [](double v) { return std::isfinite(v); }))
                blocks.push_back({run.dataName + ": " + s.label + ", " + when,
                                  run.points.values,
                                  s.values[j],
                                  "NANOMETERS",
                                  run.transmission ? "TRANSMITTANCE" : "ABSORBANCE",
                                  run.transmission ? 0.01 : 1.0,
                                  {{"SAMPLE DESCRIPTION", s.label},
                                   {"$RESULT TYPE", std::to_string(s.type)},
                                   {"$SCAN", std::to_string(j + 1) + ", " + when}}});
        }
        if (!blocks.empty())
            o.Write(o.Base() + "-" + FilePart(s, k) + ".jdx",
                    JcampExport::LinkText(run.dataName + ": " + s.label + ", spectra", blocks,
                                          JcampCommon(run)));
        // The blocks hold a copy of every scan; the evaluation below needs its own room.
        std::vector<JcampBlock>().swap(blocks);

        if (IsTime(run.scans)) {
            // The point index -1 asks for the start of each scan instead of the time at a
            // wavelength. Rows follow only if the times were really measured, so planned times are
            // not passed off as measured ones.
            const ScanTimes starts = TimesAtPoint(run, s, -1);
            for (size_t j = 0; starts.measured && j < starts.at.size(); ++j)
                if (std::isfinite(starts.at[j]))
                    o.rows.push_back(Point(s.label, "scan start (measured)", run.scans.values[j],
                                           NAN, starts.at[j], scanUnit));
            // An empty text means the scans kept to their plan. Otherwise the message goes both
            // into the rows and into the warnings, which reach the CSV header and the screen.
            const std::string behind = BehindPlan(run, s);
            if (!behind.empty()) {
                o.rows.push_back(
                    Point(s.label, "scan timing", NAN, NAN, NAN, "", NAN, NAN, behind));
                o.warnings.push_back({s.label, behind});
            }
        }
        // Works on absorbance, also for a %T run. Its noise estimate is used again by both kinetic
        // fits below, so it has to come first.
        const SpectraResult spectra = AnalyzeSpectra(run.points.values, absorbance);
        // Starts at the second scan, since the first one's difference from itself is zero
        // throughout.
        for (size_t j = 1; j < spectra.difference.size() && j < run.scans.values.size(); ++j)
            for (size_t i = 0; i < spectra.difference[j].size() && i < run.points.values.size();
                 ++i)
                if (std::isfinite(spectra.difference[j][i]))
                    o.rows.push_back(Point(s.label, "difference from scan 1", run.scans.values[j],
                                           run.points.values[i], spectra.difference[j][i], "A"));
        std::string crossings;
        for (const IsosbesticPoint& p : spectra.isosbestic) {
            o.rows.push_back(Point(s.label, "isosbestic point", NAN, p.wavelength, p.wavelength,
                                   "nm", NAN, NAN, "spread " + Screen(p.spread, -2, false) + " A"));
            crossings += (crossings.empty() ? "" : ", ") + Screen(p.wavelength, 1, comma);
        }
        o.rows.push_back(Point(s.label, "reading noise (estimated)", NAN, NAN, spectra.noise, "A"));

        // These cells are shared by both kinds of series. For temperature AddSeriesMelt puts Tm
        // into rate, ΔH into half and ΔG37 into end, which is the order of the temperature header.
        std::string wavelengthText = "-", rate = "-", half = "-", end = "-",
                    status = "scans over temperature";
        // Stays empty for a temperature series, so its rows keep seven cells; a time series gets
        // two more at the end.
        std::vector<std::string> extra;
        if (!IsTime(run.scans)) {
            AddSeriesMelt(o, s, absorbance, wavelengthText, rate, half, end, status);
        } else {
            extra = AddGlobalKinetics(o, s, absorbance, spectra.noise);
            int point = -1;
            bool found = false;
            if (std::isfinite(o.options.wavelength)) {
                point = NearestPoint(run.points.values, o.options.wavelength);
            } else {
                // Without a wavelength from the user the fit follows the band that BandMaximum
                // picks, and found makes the table mark it with "(max.)". A negative result leads
                // to the row "no wavelength to follow".
                point = BandMaximum(absorbance);
                found = true;
            }
            KineticsResult kin;
            if (point >= 0) {
                std::vector<double> trace;
                // One entry per scan, in scan order, with NaN where a scan ends before this point.
                // Skipping such scans would shift the trace against the times passed along with
                // it.
                for (const auto& scan : absorbance)
                    trace.push_back(static_cast<size_t>(point) < scan.size()
                                        ? scan[static_cast<size_t>(point)]
                                        : NAN);
                // When the wavelength followed was measured in each scan, not when the scan
                // was planned.
                kin = FitSingleExponential(TimesAtPoint(run, s, point).at, trace, spectra.noise);
                // Set after the fit, because the assignment above replaces the whole result and
                // would wipe out anything stored in kin before.
                kin.wavelength = run.points.values[static_cast<size_t>(point)];
                kin.bandMaximum = found;
            } else {
                kin.reason = "no wavelength to follow";
            }
            const std::string kStatus = StatusText(kin.status);
            const double wl = kin.wavelength;
            for (size_t i = 0; i < kin.time.size(); ++i) {
                o.rows.push_back(
                    Point(s.label, "kinetic trace", kin.time[i], wl, kin.absorbance[i], "A"));
                if (i < kin.fitted.size())
                    o.rows.push_back(Point(s.label, "single-exponential fit", kin.time[i], wl,
                                           kin.fitted[i], "A"));
            }
            AddEstimate(o, s.label, "amplitude", kin.amplitude, "A", kStatus, wl);
            AddEstimate(o, s.label, "rate constant", kin.rate, "1/" + scanUnit, kStatus, wl);
            AddEstimate(o, s.label, "half-life", kin.halfLife, scanUnit, kStatus, wl);
            AddEstimate(o, s.label, "end value", kin.endValue, "A", kStatus, wl);
            if (kin.status == KineticsResult::Status::None)
                o.rows.push_back(
                    Point(s.label, "kinetics analysis", NAN, wl, NAN, "", NAN, NAN, kin.reason));
            wavelengthText = Screen(wl, 1, comma) + (kin.bandMaximum ? " " + o.Say("(max.)") : "");
            rate = WithInterval(kin.rate, -4, comma);
            half = WithInterval(kin.halfLife, -4, comma);
            end = WithInterval(kin.endValue, -4, comma);
            status = kin.status == KineticsResult::Status::Found ? kStatus : kin.reason;
            if (!kin.time.empty()) {
                FitPicture picture{run.module + " " + run.dataName + ": " + s.label + ", " +
                                       o.Say("absorbance at") + " " + CsvExport::Number(wl) + " nm",
                                   o.Say("time") + " [" + scanUnit + "]",
                                   o.Say("absorbance") + " [A]",
                                   kin.time,
                                   kin.absorbance,
                                   kin.fitted,
                                   {},
                                   {},
                                   {}};
                // The fit's success is judged by a finite rate here; without one the picture shows
                // the points and the reason.
                if (std::isfinite(kin.rate.value))
                    picture.notes = {
                        "k = " + WithInterval(kin.rate, -4, comma) + " 1/" + scanUnit,
                        "t1/2 = " + WithInterval(kin.halfLife, -4, comma) + " " + scanUnit};
                else
                    picture.notes = {o.Say(kin.reason)};
                picture.residualName = o.Say("residual");
                picture.decimalSeparator = comma ? ',' : '.';
                if (!kin.fitted.empty()) {
                    // Takes the earliest and latest time by value rather than by position, so the
                    // measured times need not be in order. kin.time has been checked to be
                    // non-empty, without which dereferencing the iterators would be undefined.
                    const auto [first, last] =
                        std::minmax_element(kin.time.begin(), kin.time.end());
                    const double t0 = *first;
                    // The curve must use the same zero of time as the fit, the earliest point.
                    // With an end of 1.0 A, an amplitude of -0.2 A and k = 0.01 1/s it starts at
                    // 0.8 A and reaches 0.9 A after a half-life of ln 2 / 0.01, about 69.3 s.
                    DrawModel(picture, *first, *last, [&kin, t0](double t) {
                        return kin.endValue.value +
                               kin.amplitude.value * std::exp(-kin.rate.value * (t - t0));
                    });
                }
                o.Write(o.Base() + "-" + FilePart(s, k) + "-kinetics.svg", FitSvg(picture));
            }
        }
        o.table.push_back({s.label, wavelengthText, rate, half, end,
                           crossings.empty() ? "-" : crossings, o.Say(status)});
        // Adds the two cells of the global fit behind the status, where the time header has their
        // columns.
        o.table.back().insert(o.table.back().end(), extra.begin(), extra.end());
    }
    o.notes = {{"kinetics",
                "A(t) = end + amplitude exp(-k (t - t0)), t0 the first scan; at the named "
                "wavelength or the largest change from the first to the last scan; 95 % intervals"},
               {"isosbestic points",
                "where the last scan's difference from the first changes sign and every "
                "scan lies within 4 sqrt(2) noise of the first"}};
}

// The spreadsheet table: a row per point of dimension 1, a column per curve (per sample, or per
// sample and scan of a series), in the stored ordinate.
void WriteWide(Output& o) {
    // Column names and columns are pushed in pairs and must stay the same in number and order. For
    // a series each scan becomes a column named by sample and axis value, as in "A @ 60 s".
    const RunData& run = o.run;
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
    for (const auto& s : run.results)
        for (size_t j = 0; j < s.values.size(); ++j) {
            // Scans beyond the axis have no value to be named by, so the rest of the sample is
            // left out.
            if (run.IsSeries() && j >= run.scans.values.size()) break;
            names.push_back(run.IsSeries()
                                ? s.label + " @ " + CsvExport::Number(run.scans.values[j]) + " " +
                                      ShownValue::Unit(run.scans.unit)
                                : s.label);
            columns.push_back(s.values[j]);
        }
    HeaderLines header = CommonHeader(run);
    header.emplace_back("values", OrdinateUnit(run));
    const std::string key =
        run.IsSeries() ? "wavelength [nm]" : "temperature [" + run.points.unit + "]";
    o.Write(o.Base() + "-wide.csv",
            CsvExport::WideText(header, key, run.points.values, names, columns));
}

// Sample names come from users: every cell reaches the terminal escaped.
void PrintTable(std::vector<std::vector<std::string>> table, std::ostream& out) {
    // Works on its own copy of the table, so the caller's cells stay as they were. Escaping comes
    // before the widths are measured, because it can change a cell's length.
    for (auto& row : table)
        for (std::string& cell : row) cell = TerminalText::Escape(cell);
    std::vector<size_t> widths;
    // In UTF-8 every byte after the first of a character has the form 10xxxxxx and is not counted,
    // so "°C" takes three bytes but counts as two. Counting bytes would push the columns after
    // such a cell out of line.
    const auto length = [](const std::string& s) {
        // Columns are counted in characters, not bytes.
        return static_cast<size_t>(
            std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    // Rows may differ in length, so the list of widths grows as longer rows turn up.
    for (const auto& row : table)
        for (size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], length(row[c]));
        }
    for (const auto& row : table) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // Pads to the column's width plus two blanks: a cell of 4 characters in a column of 6
            // gets 4 blanks. The last cell gets none, which avoids blanks at the end of the line.
            if (c + 1 < row.size()) line += std::string(widths[c] - length(row[c]) + 2, ' ');
        }
        out << "  " << line << "\n";
    }
}

}  // namespace

// Evaluates every run found under one path and returns a report for each, with its files and melt
// curves. Files are named after the folder and the module, and the list on the screen follows the
// order in which they were written.
std::vector<AnalysisReport> AnalyzeRun(const std::string& path, const AnalysisOptions& options,
                                       std::ostream& out) {
    std::vector<AnalysisReport> reports;
    std::vector<RunData> runs;
    ImportedMelts imported;
    // An imported CSV always gives one run and may bring concentrations and path lengths for its
    // samples. For the instrument's own files imported stays empty, so those lookups find nothing
    // and the user's options decide.
    if (IsMeltCsv(path)) {
        imported = ReadMeltCsv(path);
        runs.push_back(imported.run);
    } else {
        runs = ReadRuns(path);
    }
    for (RunData& run : runs) {
        // The blank applies to melting runs only and has to be taken off before anything is
        // evaluated. The same condition further down decides whether the header mentions it; the
        // two must agree.
        if (!options.blank.empty() && !run.IsSeries()) SubtractBlank(run, options.blank);
        LabelSamples(run);
        Output o(run, options, options.outputDir.empty() ? run.folder : options.outputDir);
        o.fileConcentrations = imported.concentration;
        o.filePathLengths = imported.pathLength;
        // Comes before the evaluation, because the analysis functions write their pictures and
        // JCAMP files into this folder as they go.
        fs::create_directories(o.folder);
        out << run.module << ": analysis of " << TerminalText::Escape(run.dataPath) << "\n";
        const std::string unfinished = RunLock::Note(fs::path(run.dataPath).parent_path().string());
        if (!unfinished.empty()) out << run.module << ": " << unfinished << "\n";
        std::string axisName;
        if (run.IsSeries()) {
            AnalyzeSeriesRun(o);
            axisName = IsTime(run.scans) ? "time" : "temperature";
        } else {
            AnalyzeMeltingRun(o);
            axisName = "temperature";
        }
        // Built only now, since the notes and warnings it includes are filled in during the
        // evaluation.
        HeaderLines header = CommonHeader(run);
        const std::string axisUnit =
            run.IsSeries() ? ShownValue::Unit(run.scans.unit) : run.points.unit;
        header.emplace_back(axisName + " unit", axisUnit);
        header.emplace_back("wavelength unit", "nm");
        header.insert(header.end(), o.notes.begin(), o.notes.end());
        for (const Warning& w : o.warnings)
            header.emplace_back("warning", w.sample + ": " + w.text);
        if (!options.blank.empty() && !run.IsSeries())
            header.emplace_back("blank", options.blank + ", taken off every other curve");
        CsvExport::WriteTidy(o.Base() + "-results.csv", header, axisName, o.rows);
        // WriteTidy does not go through Output::Write, so the path is added by hand; without this
        // the file would be missing from the report and from the list on the screen.
        o.files.push_back(o.Base() + "-results.csv");
        if (options.wide) WriteWide(o);
        PrintTable(o.table, out);
        if (!o.seriesTable.empty()) PrintTable(o.seriesTable, out);
        for (const Warning& w : o.warnings)
            out << run.module << ": " << TerminalText::Escape(w.sample + ": " + o.Say(w.text))
                << "\n";
        for (const std::string& f : o.files)
            out << run.module << ": wrote " << TerminalText::Escape(f) << "\n";
        // o.series is moved out here, after its last use. The file list is copied.
        reports.push_back({run.dataPath, o.files, std::move(o.series)});
    }
    return reports;
}

// Evaluates each path by itself first, then tries to combine all their melts into one
// concentration series. If that works, one extra report for the series is added at the end.
std::vector<AnalysisReport> AnalyzeRuns(const std::vector<std::string>& paths,
                                        const AnalysisOptions& options, std::ostream& out) {
    std::vector<AnalysisReport> reports;
    for (size_t i = 0; i < paths.size(); ++i) {
        // Runs of one module share their files' names: into one --out, each gets a folder of
        // its own rather than replacing the one before.
        AnalysisOptions own = options;
        // With a single path, or without an output folder, the options stay as they are and the
        // files go where AnalyzeRun puts them.
        if (paths.size() > 1 && !options.outputDir.empty()) {
            // A path ending in a slash has an empty file name, so its parent is taken instead:
            // "data/run7/" as the second path gives the folder "2-run7". The number keeps runs
            // with equal names apart.
            fs::path name = fs::path(paths[i]).lexically_normal();
            if (name.filename().empty()) name = name.parent_path();
            own.outputDir = (fs::path(options.outputDir) /
                             (std::to_string(i + 1) + "-" + name.filename().string()))
                                .string();
        }
        std::vector<AnalysisReport> some = AnalyzeRun(paths[i], own, out);
        reports.insert(reports.end(), some.begin(), some.end());
    }
    if (paths.size() < 2 || reports.empty()) return reports;
    std::vector<SeriesCurve> curves;
    // Curves are pooled over all runs, so the dilutions of a series may be spread over several of
    // them, with any number of samples in each.
    for (const AnalysisReport& r : reports)
        curves.insert(curves.end(), r.series.begin(), r.series.end());
    // Without an output folder the combined files are placed next to the data of the first report.
    const std::string folder = options.outputDir.empty()
                                   ? fs::path(reports.front().dataPath).parent_path().string()
                                   : options.outputDir;
    std::vector<TidyRow> rows;
    std::vector<std::vector<std::string>> table;
    std::vector<std::pair<std::string, std::string>> pictures;
    // An empty parent path means the current folder. Without the "." the base would become
    // "/series" and point to the root of the file system.
    const std::string base = (folder.empty() ? std::string(".") : folder) + "/series";
    AddSeries(curves, options, "series of " + std::to_string(paths.size()) + " runs",
              base + "-vant-hoff.svg", rows, table, pictures);
    // AddSeries leaves the table empty for a monomolecular model or when no curve has a
    // concentration. This is no error: the user is told what is needed, and the reports of the
    // single runs are returned.
    if (table.empty()) {
        out << "series: no concentration series (a bimolecular --model and the curves' "
               "concentrations are needed)\n";
        return reports;
    }
    out << "series: " << curves.size() << " curves of " << paths.size() << " runs\n";
    PrintTable(table, out);
    HeaderLines header{{"series of", std::to_string(paths.size()) + " runs"}};
    for (const std::string& path : paths) header.emplace_back("run", path);
    header.emplace_back("melting: molecularity", MolecularityName(options.model));
    // The combined report has no data file of its own, so it carries the path of its results in
    // that place. Its curves stay empty, as they already belong to the reports of the single runs.
    AnalysisReport combined{base + "-results.csv", {}, {}};
    AtomicFile::Replace(base + "-results.csv", CsvExport::TidyText(header, "temperature", rows));
    combined.files.push_back(base + "-results.csv");
    for (const auto& [file, svg] : pictures) {
        AtomicFile::Replace(file, svg);
        combined.files.push_back(file);
    }
    for (const std::string& f : combined.files)
        out << "series: wrote " << TerminalText::Escape(f) << "\n";
    // Added only after the curves have been gathered from reports, and always as the last entry.
    reports.push_back(std::move(combined));
    return reports;
}

}  // namespace zuno::workbench::analysis

namespace zuno::workbench::analysis {

// Takes only the decimal sign and the language from the caller; everything else keeps the defaults
// of AnalysisOptions. The reports are dropped, so the results are the files written and the text
// sent to out.
void AnalyzeAfterRun(const std::string& dataPath, bool decimalComma, std::ostream& out,
                     const std::string& language) {
    AnalysisOptions options;
    options.decimalComma = decimalComma;
    options.language = language;
    AnalyzeRun(dataPath, options, out);
}

// For callers that have a full set of options. Errors raised during the evaluation pass through to
// the caller, as in the overload above.
void AnalyzeAfterRun(const std::string& dataPath, const AnalysisOptions& options,
                     std::ostream& out) {
    AnalyzeRun(dataPath, options, out);
}

}  // namespace zuno::workbench::analysis
