#include "workbench/analysis/RunAnalysis.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "workbench/analysis/CsvExport.h"
#include "workbench/analysis/FitPicture.h"
#include "workbench/analysis/JcampExport.h"
#include "workbench/analysis/KineticsAnalysis.h"
#include "workbench/analysis/MeltingAnalysis.h"
#include "workbench/analysis/RunData.h"
#include "workbench/analysis/SpectraAnalysis.h"
#include "workbench/output/TerminalText.h"

namespace zuno::workbench::analysis {
namespace {

namespace fs = std::filesystem;

// Everything one data file's evaluation produces before it is written out.
struct Output {
    Output(const RunData& r, const AnalysisOptions& o, std::string f)
        : run(r), options(o), folder(std::move(f)) {}

    const RunData& run;
    const AnalysisOptions& options;
    std::string folder;
    CsvExport::TidyRows rows;  // in a scratch file, not in memory
    std::vector<std::string> files;
    std::vector<std::vector<std::string>> table;  // the screen table, header first
    HeaderLines notes;                            // evaluation settings for the CSV header

    std::string Base() const { return folder + "/" + run.module; }
    void Write(const std::string& path, const std::string& text) {
        AtomicFile::Replace(path, text);
        files.push_back(path);
    }
};

// A number for the screen: fixed decimals, or significant digits when decimals < 0.
std::string Screen(double v, int decimals, bool comma) {
    if (!std::isfinite(v)) return "-";
    char buffer[64];
    auto [end, ec] = decimals >= 0 ? std::to_chars(buffer, buffer + sizeof buffer, v,
                                                   std::chars_format::fixed, decimals)
                                   : std::to_chars(buffer, buffer + sizeof buffer, v,
                                                   std::chars_format::general, -decimals);
    std::string text = ec == std::errc() ? std::string(buffer, end) : "-";
    if (comma) std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// A value and its 95 % half width; with decimals < 0 both to the half width's second
// significant digit.
std::string WithInterval(const Estimate& e, int decimals, bool comma) {
    if (!std::isfinite(e.value)) return "-";
    if (decimals < 0 && std::isfinite(e.halfWidth) && e.halfWidth > 0)
        decimals = ToLong(std::clamp(1 - std::floor(std::log10(e.halfWidth)), 0.0, 12.0));
    return Screen(e.value, decimals, comma) + " ± " + Screen(e.halfWidth, decimals, comma);
}

// A sample's part of a file name: letters, digits, "-" and "_" only.
std::string FilePart(const SampleCurves& s, size_t index) {
    std::string name = std::to_string(index + 1) + "-";
    for (char c : s.name) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return name;
}

TidyRow Point(const std::string& sample, const std::string& result, double axis, double wavelength,
              double value, const std::string& unit, double low = NAN, double high = NAN,
              const std::string& status = {}) {
    return TidyRow{sample, result, axis, wavelength, value, unit, low, high, status};
}

void AddEstimate(Output& o, const std::string& sample, const std::string& result, const Estimate& e,
                 const std::string& unit, const std::string& status, double wavelength = NAN) {
    if (!std::isfinite(e.value)) return;
    TidyRow row = Point(sample, result, NAN, wavelength, e.value, unit, NAN, NAN, status);
    if (std::isfinite(e.halfWidth)) {
        row.low = e.value - e.halfWidth;
        row.high = e.value + e.halfWidth;
    }
    o.rows.push_back(row);
}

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
    if (run.started.size() >= 19 && run.started[4] == '-') {
        std::string date = run.started.substr(0, 19);
        std::replace(date.begin(), date.begin() + 10, '-', '/');
        date[10] = ' ';
        h.emplace_back("LONG DATE", date);
    }
    h.emplace_back("DATA PROCESSING", "none: the values as stored by the module");
    h.emplace_back("$DATA NAME", run.dataName);
    for (const auto& [name, value] : run.parameters) h.emplace_back("$" + name, value);
    return h;
}

const char* OrdinateResult(const RunData& run) {
    return run.transmission ? "transmittance" : "absorbance";
}
const char* OrdinateUnit(const RunData& run) { return run.transmission ? "%T" : "A"; }

void AnalyzeMeltingRun(Output& o) {
    const RunData& run = o.run;
    const bool comma = o.options.decimalComma;
    const double wl = run.wavelength > 0 ? run.wavelength : NAN;
    const std::string tUnit = run.points.unit.empty() ? "°C" : run.points.unit;
    o.table.push_back({"sample", "Tm deriv. [°C]", "Tm fit [°C]", "dH [kJ/mol]", "hyperchr. [%]",
                       "rms [A]", "status"});
    int window = 0;
    for (size_t k = 0; k < run.results.size(); ++k) {
        const SampleCurves& s = run.results[k];
        if (s.values.empty()) continue;
        const std::vector<double>& y = s.values[0];
        for (size_t i = 0; i < y.size() && i < run.points.values.size(); ++i)
            if (std::isfinite(y[i]))
                o.rows.push_back(Point(s.name, OrdinateResult(run), run.points.values[i], wl, y[i],
                                       OrdinateUnit(run)));
        const MeltingResult m = AnalyzeMelting(run.points.values, y, run.transmission);
        window = std::max(window, m.window);
        const std::string status = StatusText(m.status);
        for (size_t i = 0; i < m.temperature.size(); ++i) {
            if (run.transmission)
                o.rows.push_back(
                    Point(s.name, "absorbance", m.temperature[i], wl, m.absorbance[i], "A"));
            if (i < m.derivative.size())
                o.rows.push_back(Point(s.name, "first derivative", m.temperature[i], wl,
                                       m.derivative[i], "A/" + tUnit));
            if (i < m.fitted.size())
                o.rows.push_back(
                    Point(s.name, "two-state fit", m.temperature[i], wl, m.fitted[i], "A"));
        }
        const bool found = m.status != MeltingResult::Status::None;
        if (found)
            AddEstimate(o, s.name, "Tm (derivative maximum)", {m.derivativeTm, NAN}, tUnit, status,
                        wl);
        AddEstimate(o, s.name, "Tm (two-state fit)", m.tm, tUnit, status, wl);
        AddEstimate(o, s.name, "van 't Hoff enthalpy", m.enthalpy, "kJ/mol", status, wl);
        AddEstimate(o, s.name, "lower baseline at reference", m.lowerIntercept, "A", status, wl);
        AddEstimate(o, s.name, "lower baseline slope", m.lowerSlope, "A/" + tUnit, status, wl);
        AddEstimate(o, s.name, "upper baseline at reference", m.upperIntercept, "A", status, wl);
        AddEstimate(o, s.name, "upper baseline slope", m.upperSlope, "A/" + tUnit, status, wl);
        AddEstimate(o, s.name, "hyperchromicity", m.hyperchromicity, "%", status, wl);
        if (found) {
            AddEstimate(o, s.name, "baseline reference temperature", {m.referenceTemperature, NAN},
                        tUnit, status, wl);
            AddEstimate(o, s.name, "fit residual (rms)", {m.rms, NAN}, "A", status, wl);
        } else {
            o.rows.push_back(
                Point(s.name, "melting analysis", NAN, wl, NAN, "", NAN, NAN, m.reason));
        }
        o.table.push_back({s.name, found ? Screen(m.derivativeTm, 2, comma) : "-",
                           WithInterval(m.tm, 2, comma), WithInterval(m.enthalpy, 1, comma),
                           WithInterval(m.hyperchromicity, 1, comma),
                           found ? Screen(m.rms, -2, comma) : "-",
                           m.status == MeltingResult::Status::Found ? status : m.reason});

        JcampBlock block{
            run.dataName + ": " + s.name + ", melting curve",
            run.points.values,
            y,
            "DEGREES CELSIUS",
            run.transmission ? "TRANSMITTANCE" : "ABSORBANCE",
            run.transmission ? 0.01 : 1.0,
            {{"SAMPLE DESCRIPTION", s.name}, {"$RESULT TYPE", std::to_string(s.type)}}};
        if (std::isfinite(wl))
            block.records.emplace_back("$WAVELENGTH", CsvExport::Number(wl) + " NANOMETERS");
        if (std::any_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); }))
            o.Write(o.Base() + "-" + FilePart(s, k) + ".jdx",
                    JcampExport::BlockText(block, JcampCommon(run)));

        FitPicture picture{run.module + " " + run.dataName + ": " + s.name + ", two-state fit",
                           "temperature [" + tUnit + "]",
                           "absorbance [A]",
                           m.temperature,
                           m.absorbance,
                           m.fitted,
                           {}};
        if (found)
            picture.notes = {"Tm = " + WithInterval(m.tm, 2, false) + " " + tUnit,
                             "dH = " + WithInterval(m.enthalpy, 1, false) + " kJ/mol"};
        if (m.status != MeltingResult::Status::Found) picture.notes.push_back(m.reason);
        if (!m.temperature.empty())
            o.Write(o.Base() + "-" + FilePart(s, k) + "-fit.svg", FitSvg(picture));
    }
    o.notes = {
        {"melting: derivative", "Savitzky-Golay, quadratic, window " + std::to_string(window) +
                                    " points (about 5 " + tUnit + ")"},
        {"melting: two-state fit",
         "A = L(T)(1-f) + U(T)f, f = K/(1+K), K = exp(dH/R (1/Tm - 1/T)), T in K, L and U "
         "straight lines about the reference temperature; 95 % intervals"}};
}

// The grid point of a wavelength the user named; one beyond the measured range by more than
// half a step raises 5.
int NearestPoint(const std::vector<double>& grid, double wavelength) {
    int point = -1;
    double best = INFINITY;
    for (size_t i = 0; i < grid.size(); ++i)
        if (std::fabs(grid[i] - wavelength) < best) {
            best = std::fabs(grid[i] - wavelength);
            point = static_cast<int>(i);
        }
    const double step = grid.size() > 1 ? std::fabs(grid[1] - grid[0]) : 0;
    if (point < 0 || best > 0.5 * step + 1e-9)
        Raise(5, "--wavelength " + CsvExport::Number(wavelength) + " nm: not within the measured " +
                     (grid.empty() ? std::string("points")
                                   : CsvExport::Number(grid.front()) + " to " +
                                         CsvExport::Number(grid.back()) + " nm"));
    return point;
}

bool IsTime(const Axis& axis) {
    static const std::vector<std::string> units{"s", "sec", "m", "min", "h"};
    return axis.id == "Time" || std::find(units.begin(), units.end(), axis.unit) != units.end();
}

void AnalyzeSeriesRun(Output& o) {
    const RunData& run = o.run;
    const bool comma = o.options.decimalComma;
    const std::string scanUnit = run.scans.unit;
    const std::string axisName = (IsTime(run.scans) ? "time" : "temperature");
    o.table.push_back({"sample", "wavelength [nm]", "k [1/" + scanUnit + "]",
                       "t1/2 [" + scanUnit + "]", "end [A]", "isosbestic [nm]", "status"});
    for (size_t k = 0; k < run.results.size(); ++k) {
        const SampleCurves& s = run.results[k];
        std::vector<std::vector<double>> absorbance = s.values;
        for (auto& scan : absorbance)
            for (double& v : scan)
                if (run.transmission) v = AbsorbanceOfPercentT(v);
        std::vector<JcampBlock> blocks;
        for (size_t j = 0; j < s.values.size() && j < run.scans.values.size(); ++j) {
            const double at = run.scans.values[j];
            for (size_t i = 0; i < s.values[j].size() && i < run.points.values.size(); ++i)
                if (std::isfinite(s.values[j][i]))
                    o.rows.push_back(Point(s.name, OrdinateResult(run), at, run.points.values[i],
                                           s.values[j][i], OrdinateUnit(run)));
            const std::string when = axisName + " " + CsvExport::Number(at) + " " + scanUnit;
            if (std::any_of(s.values[j].begin(), s.values[j].end(),
                            [](double v) { return std::isfinite(v); }))
                blocks.push_back({run.dataName + ": " + s.name + ", " + when,
                                  run.points.values,
                                  s.values[j],
                                  "NANOMETERS",
                                  run.transmission ? "TRANSMITTANCE" : "ABSORBANCE",
                                  run.transmission ? 0.01 : 1.0,
                                  {{"SAMPLE DESCRIPTION", s.name},
                                   {"$RESULT TYPE", std::to_string(s.type)},
                                   {"$SCAN", std::to_string(j + 1) + ", " + when}}});
        }
        if (!blocks.empty())
            o.Write(o.Base() + "-" + FilePart(s, k) + ".jdx",
                    JcampExport::LinkText(run.dataName + ": " + s.name + ", spectra", blocks,
                                          JcampCommon(run)));

        const SpectraResult spectra = AnalyzeSpectra(run.points.values, absorbance);
        for (size_t j = 1; j < spectra.difference.size() && j < run.scans.values.size(); ++j)
            for (size_t i = 0; i < spectra.difference[j].size() && i < run.points.values.size();
                 ++i)
                if (std::isfinite(spectra.difference[j][i]))
                    o.rows.push_back(Point(s.name, "difference from scan 1", run.scans.values[j],
                                           run.points.values[i], spectra.difference[j][i], "A"));
        std::string crossings;
        for (const IsosbesticPoint& p : spectra.isosbestic) {
            o.rows.push_back(Point(s.name, "isosbestic point", NAN, p.wavelength, p.wavelength,
                                   "nm", NAN, NAN, "spread " + CsvExport::Number(p.spread) + " A"));
            crossings += (crossings.empty() ? "" : ", ") + Screen(p.wavelength, 1, comma);
        }
        o.rows.push_back(Point(s.name, "reading noise (estimated)", NAN, NAN, spectra.noise, "A"));

        std::string wavelengthText = "-", rate = "-", half = "-", end = "-",
                    status = "scans over temperature";
        if (IsTime(run.scans)) {
            int point = -1;
            bool found = false;
            if (std::isfinite(o.options.wavelength)) {
                point = NearestPoint(run.points.values, o.options.wavelength);
            } else {
                point = BandMaximum(absorbance);
                found = true;
            }
            KineticsResult kin;
            if (point >= 0) {
                std::vector<double> trace;
                for (const auto& scan : absorbance)
                    trace.push_back(static_cast<size_t>(point) < scan.size()
                                        ? scan[static_cast<size_t>(point)]
                                        : NAN);
                kin = FitSingleExponential(run.scans.values, trace);
                kin.wavelength = run.points.values[static_cast<size_t>(point)];
                kin.bandMaximum = found;
            } else {
                kin.reason = "no wavelength to follow";
            }
            const std::string kStatus = StatusText(kin.status);
            const double wl = kin.wavelength;
            for (size_t i = 0; i < kin.time.size(); ++i) {
                o.rows.push_back(
                    Point(s.name, "kinetic trace", kin.time[i], wl, kin.absorbance[i], "A"));
                if (i < kin.fitted.size())
                    o.rows.push_back(Point(s.name, "single-exponential fit", kin.time[i], wl,
                                           kin.fitted[i], "A"));
            }
            AddEstimate(o, s.name, "amplitude", kin.amplitude, "A", kStatus, wl);
            AddEstimate(o, s.name, "rate constant", kin.rate, "1/" + scanUnit, kStatus, wl);
            AddEstimate(o, s.name, "half-life", kin.halfLife, scanUnit, kStatus, wl);
            AddEstimate(o, s.name, "end value", kin.endValue, "A", kStatus, wl);
            if (kin.status == KineticsResult::Status::None)
                o.rows.push_back(
                    Point(s.name, "kinetics analysis", NAN, wl, NAN, "", NAN, NAN, kin.reason));
            wavelengthText = Screen(wl, 1, comma) + (kin.bandMaximum ? " (max.)" : "");
            rate = WithInterval(kin.rate, -4, comma);
            half = WithInterval(kin.halfLife, -4, comma);
            end = WithInterval(kin.endValue, -4, comma);
            status = kin.status == KineticsResult::Status::Found ? kStatus : kin.reason;
            if (!kin.time.empty()) {
                FitPicture picture{run.module + " " + run.dataName + ": " + s.name +
                                       ", absorbance at " + CsvExport::Number(wl) + " nm",
                                   "time [" + scanUnit + "]",
                                   "absorbance [A]",
                                   kin.time,
                                   kin.absorbance,
                                   kin.fitted,
                                   {}};
                if (std::isfinite(kin.rate.value))
                    picture.notes = {
                        "k = " + WithInterval(kin.rate, -4, false) + " 1/" + scanUnit,
                        "t1/2 = " + WithInterval(kin.halfLife, -4, false) + " " + scanUnit};
                else
                    picture.notes = {kin.reason};
                o.Write(o.Base() + "-" + FilePart(s, k) + "-kinetics.svg", FitSvg(picture));
            }
        }
        o.table.push_back(
            {s.name, wavelengthText, rate, half, end, crossings.empty() ? "-" : crossings, status});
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
    const RunData& run = o.run;
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
    for (const auto& s : run.results)
        for (size_t j = 0; j < s.values.size(); ++j) {
            if (run.IsSeries() && j >= run.scans.values.size()) break;
            names.push_back(run.IsSeries()
                                ? s.name + " @ " + CsvExport::Number(run.scans.values[j]) + " " +
                                      run.scans.unit
                                : s.name);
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
    for (auto& row : table)
        for (std::string& cell : row) cell = TerminalText::Escape(cell);
    std::vector<size_t> widths;
    const auto length = [](const std::string& s) {
        // Columns are counted in characters, not bytes.
        return static_cast<size_t>(
            std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    for (const auto& row : table)
        for (size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], length(row[c]));
        }
    for (const auto& row : table) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - length(row[c]) + 2, ' ');
        }
        out << "  " << line << "\n";
    }
}

}  // namespace

std::vector<AnalysisReport> AnalyzeRun(const std::string& path, const AnalysisOptions& options,
                                       std::ostream& out) {
    std::vector<AnalysisReport> reports;
    for (const RunData& run : ReadRuns(path)) {
        Output o(run, options, options.outputDir.empty() ? run.folder : options.outputDir);
        fs::create_directories(o.folder);
        out << run.module << ": analysis of " << TerminalText::Escape(run.dataPath) << "\n";
        std::string axisName;
        if (run.IsSeries()) {
            AnalyzeSeriesRun(o);
            axisName = IsTime(run.scans) ? "time" : "temperature";
        } else {
            AnalyzeMeltingRun(o);
            axisName = "temperature";
        }
        HeaderLines header = CommonHeader(run);
        const std::string axisUnit = run.IsSeries() ? run.scans.unit : run.points.unit;
        header.emplace_back(axisName + " unit", axisUnit);
        header.emplace_back("wavelength unit", "nm");
        header.insert(header.end(), o.notes.begin(), o.notes.end());
        CsvExport::WriteTidy(o.Base() + "-results.csv", header, axisName, o.rows);
        o.files.push_back(o.Base() + "-results.csv");
        if (options.wide) WriteWide(o);
        PrintTable(o.table, out);
        for (const std::string& f : o.files)
            out << run.module << ": wrote " << TerminalText::Escape(f) << "\n";
        reports.push_back({run.dataPath, o.files});
    }
    return reports;
}

}  // namespace zuno::workbench::analysis

namespace zuno::workbench::analysis {

void AnalyzeAfterRun(const std::string& dataPath, bool decimalComma, std::ostream& out) {
    AnalysisOptions options;
    options.decimalComma = decimalComma;
    AnalyzeRun(dataPath, options, out);
}

}  // namespace zuno::workbench::analysis
