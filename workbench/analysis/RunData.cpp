// The one place where the evaluations read stored runs: through DataStore and MethodFile and the
// host objects they give back, never through module code.

#include "workbench/analysis/RunData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/services/CatalogFile.h"
#include "workbench/services/TextCatalogImpl.h"
#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/RunFiles.h"

namespace zuno::workbench::analysis {
namespace {

namespace fs = std::filesystem;

// ReadRunFile skips corrections carrying this serial. It lies so far below zero that it would
// otherwise win the search for the earliest time and become the start of the run.
constexpr double kMissingDate = -657434.0;

// Dimensions and descriptors count from 1. A dimension the data does not have, or one without a
// descriptor, gives an empty axis instead of an error; otherwise only the first descriptor is
// read.
Axis ReadAxis(const AcqDataImpl& data, int32_t d) {
    Axis axis;
    if (d > data.DimCount() || data.Grid().DimDescCount(d) < 1) return axis;
    FieldDescPtr desc = data.Grid().DimDesc(d, 1);
    if (desc) {
        axis.id = desc->ID();
        axis.name = desc->Name();
        axis.unit = desc->Unit();
    }
    axis.values = data.Grid().DimValues(d, 1);
    return axis;
}

// The missing-number marker and anything not finite read as NaN, so evaluations skip them.
double Measured(double v) {
    // The marker, lowest(), is itself a finite number, so isfinite alone would let it through as a
    // huge negative reading.
    return std::isfinite(v) && v != std::numeric_limits<double>::lowest()
               ? v
               : std::numeric_limits<double>::quiet_NaN();
}

// Stands in for the start time when no correction is dated. The suffix tells the reader that this
// is the file's modification time in UTC, not a measured start; a failing stat gives an empty
// text.
std::string FileTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    std::tm utc{};
    gmtime_r(&st.st_mtime, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text) + " (data file written)";
}

// A module names its method's parameters in the user's language; the files label them in
// English whatever it was, so the English text of every translation the shipped catalogues
// hold (controls' captions aside, which are no parameter names).
const std::unordered_map<std::string, std::string>& EnglishOfTranslations() {
    // Built on the first call and kept for the life of the process, so catalogues changed later
    // are not seen until a restart.
    static const auto english = [] {
        std::unordered_map<std::string, std::string> map;
        std::error_code ec;
        // With the error code, a folder that cannot be opened yields no entries instead of
        // throwing; the map is then empty and labels stay as written.
        for (const auto& entry : fs::directory_iterator(TextCatalogImpl::DefaultDir(), ec)) {
            if (entry.path().extension() != ".catalog") continue;
            try {
                // The catalogue's key is the English text, so the map runs backwards, from
                // translation to key. emplace keeps an entry already there: when two keys share
                // one translation, the first one read stays.
                for (const auto& [key, text] : CatalogFile::Read(entry.path().string()).texts)
                    if (text != key && key.find(".Caption") == std::string::npos)
                        map.emplace(text, key);
            } catch (const RuntimeError&) {
                // A damaged catalogue is the screen's problem; the labels stay as written.
            }
        }
        return map;
    }();
    return english;
}

std::string EnglishLabel(const std::string& label) {
    const auto& english = EnglishOfTranslations();
    const auto found = english.find(label);
    return found == english.end() ? label : found->second;
}

// Copies the version text and the parameters, in the method's order, into the run. The three
// settings the evaluations need are picked out on the way.
void ReadMethod(const HostMethodImpl& method, RunData& run) {
    run.versionText = method.VersionText();
    for (int32_t k = 1; k <= method.ParamCount(); ++k) {
        FieldDescPtr desc = method.ParamDesc(k);
        const Variant value = method.ParamValue(k);
        // The translation is looked up before the unit is appended, because the catalogue is
        // matched on the whole text. A parameter "Wavelength" with unit "nm" ends as "Wavelength
        // [nm]"; one without a name shows its ID.
        std::string name = desc ? EnglishLabel(desc->Name()) : "";
        if (name.empty() && desc) name = desc->ID();
        if (desc && !desc->Unit().empty()) name += " [" + desc->Unit() + "]";
        run.parameters.emplace_back(name, value.AsText());
        // Settings are recognised by ID, since the names change with the user's language.
        const std::string id = desc ? desc->ID() : "";
        if (id == "Ordinate") run.transmission = value.AsText() == "T";
        // A value that is not a number leaves the run's default in place; the scan speed below is
        // handled the same way.
        if (id == "Wl" && value.Type() == ValueType::Number) run.wavelength = value.AsDouble();
        if (id == "WLSpeed" && value.Type() == ValueType::Number) run.scanSpeed = value.AsDouble();
    }
}

// The module's name from a version text "ZUNOScan3D:1.00.00"; empty when it names none.
std::string ModuleOfVersion(const std::string& versionText) {
    // In "ZUNOScan3D:1.00.00" the colon is at index 10, so the first ten characters are the name.
    // A colon at index 0 has no name before it and gives an empty text.
    const size_t colon = versionText.find(':');
    return colon != std::string::npos && colon > 0 ? versionText.substr(0, colon) : std::string();
}

}  // namespace

RunData ReadRunFile(const std::string& dataPath) {
    auto data = DataStore::Open(dataPath);
    const DataFileFormat::Description about = DataStore::DescriptionOf(dataPath);
    RunData run;
    run.dataPath = dataPath;
    run.folder = fs::path(dataPath).parent_path().string();
    // A bare file name has no parent path; "." keeps the folder usable as a path.
    if (run.folder.empty()) run.folder = ".";
    run.moduleID = about.moduleID;
    run.dataName = data->DataName();
    const std::string file = fs::path(dataPath).filename().string();
    const auto fileName = RunFiles::Parse(file);
    const bool runFolderName = fileName && fileName->kind == RunFiles::Kind::Data;

    // The data file's own description comes first: a file copied under another name is still
    // the module's data, measured with the method it keeps.
    bool ordinateKnown = false;
    if (auto stored = DataStore::StoredMethod(dataPath)) {
        ReadMethod(*stored, run);
        // Once a method has been read, neither the description's ordinate nor the size of the
        // values is consulted.
        ordinateKnown = true;
    } else if (const std::string methodPath = RunFiles::MethodBeside(dataPath);
               !methodPath.empty()) {
        auto method = MethodFile::Load(methodPath);
        // The check needs a module ID in the data file; without one, the method lying beside it is
        // accepted as it is.
        if (!run.moduleID.empty() && method->ModuleID() != run.moduleID) {
            // Named as users know them; the IDs the modules write follow in brackets.
            const auto named = [](const std::string& module, const std::string& id) {
                return module.empty() ? "\"" + id + "\"" : module + " (\"" + id + "\")";
            };
            Raise(ErrorNumbers::kBadFileFormat,
                  methodPath + ": a method of module " +
                      named(ModuleOfVersion(method->VersionText()), method->ModuleID()) + ", but " +
                      file + " holds data of module " +
                      named(ModuleOfVersion(about.versionText), run.moduleID) +
                      "; the data is not evaluated with it");
        }
        ReadMethod(*method, run);
        ordinateKnown = true;
    }
    // The description only fills a gap here: a version text taken from the method is kept.
    if (!about.versionText.empty() && run.versionText.empty()) run.versionText = about.versionText;
    if (!about.ordinate.empty() && !ordinateKnown) {
        // The description writes percent transmission as "%T", while the method's parameter writes
        // "T".
        run.transmission = about.ordinate == "%T";
        ordinateKnown = true;
    }
    run.module = ModuleOfVersion(run.versionText);
    // Fallbacks in order: the module in a run folder's file name, then the module ID, then the
    // file name without its extension.
    if (run.module.empty())
        run.module = runFolderName ? fileName->module
                                   : (run.moduleID.empty() ? fs::path(dataPath).stem().string()
                                                           : run.moduleID);

    for (int32_t i = 1; i <= data->InstrumentInfoCount(); ++i) {
        PropertyListPtr info = data->InstrumentInfo(i);
        for (int32_t k = 1; info && k <= info->Count(); ++k) {
            FieldDescPtr desc = info->Desc(k);
            run.instrument.emplace_back(desc ? desc->ID() : "", info->ItemValue(k).AsText());
        }
    }
    // Infinity marks that no dated correction was found, which sends the next step to the file's
    // time.
    double first = std::numeric_limits<double>::infinity();
    for (const auto& c : data->Corrections())
        if (c.time.serial != kMissingDate && c.time.serial < first) first = c.time.serial;
    run.started = std::isfinite(first) ? DateTime::ToIsoText(Date{first}) : FileTime(dataPath);

    run.points = ReadAxis(*data, 1);
    if (data->DimCount() >= 2) run.scans = ReadAxis(*data, 2);
    // Used only when neither method nor description gives the ordinate: a largest reading of 1.8
    // means absorbance, 97.5 percent transmission, and exactly 5.0 still absorbance.
    double largest = 0;
    for (const auto& r : data->Results()) {
        SampleCurves curves{r.type, r.sampleNo, r.name, r.name, {}, {}};
        for (int32_t s = 1; s <= r.scans; ++s) {
            std::vector<double> scan(static_cast<size_t>(r.points));
            std::vector<double> times(static_cast<size_t>(r.points));
            for (int32_t p = 1; p <= r.points; ++p) {
                // Points and scans count from 1 in the stored result, from 0 in the vectors.
                const size_t i = static_cast<size_t>(p - 1);
                scan[i] = Measured(r.At(p, s));
                // A missing reading loses its time too, so value and time drop out together.
                times[i] = std::isfinite(scan[i]) ? r.TimeAt(p, s)
                                                  : std::numeric_limits<double>::quiet_NaN();
                if (std::isfinite(scan[i])) largest = std::max(largest, scan[i]);
            }
            curves.values.push_back(std::move(scan));
            curves.times.push_back(std::move(times));
        }
        run.results.push_back(std::move(curves));
    }
    // Must follow the loop above, since a label depends on the names of all results.
    LabelSamples(run);
    // Without its method the ordinate is told by the values: absorbance stays within the
    // photometric range of 5 A, percent transmission does not.
    if (!ordinateKnown) run.transmission = largest > 5.0;
    return run;
}

// Names are compared, never labels, so relabelling one entry does not disturb the count for the
// next.
void LabelSamples(RunData& run) {
    for (SampleCurves& curves : run.results) {
        const auto same =
            std::count_if(run.results.begin(), run.results.end(),
                          [&](const SampleCurves& c) { return c.name == curves.name; });
        // The count includes the entry itself, so 1 means unique. Two results named "DNA", samples
        // 1 and 2, the second of type 1, become "DNA (sample 1)" and "DNA (sample 2, standard)".
        curves.label = same > 1 ? curves.name + " (sample " + std::to_string(curves.sample) +
                                      (curves.type == 1 ? ", standard" : "") + ")"
                                : curves.name;
    }
}

std::vector<RunData> ReadRuns(const std::string& path) {
    // A path that is not a folder, even one that does not exist, goes to ReadRunFile, which gives
    // the single result.
    if (!fs::is_directory(path)) return {ReadRunFile(path)};
    const std::vector<std::string> files = RunFiles::DataFilesIn(path);
    if (files.empty())
        Raise(ErrorNumbers::kFileNotFound, path + ": no data file (" +
                                               RunFiles::Pattern(RunFiles::Kind::Data) +
                                               ") in the folder");
    std::vector<RunData> runs;
    // Nothing is caught here, so one file that raises an error ends the reading of the whole
    // folder.
    for (const std::string& f : files) runs.push_back(ReadRunFile(f));
    return runs;
}

}  // namespace zuno::workbench::analysis
