#include "workbench/pictures/ResultGraphs.h"

#include <algorithm>
#include <fstream>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "workbench/objects/CurveSetImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/pictures/SpectraMap.h"
#include "workbench/pictures/SvgPlot.h"
#include "workbench/storage/RunFiles.h"

namespace zuno::workbench {
namespace {

std::string Word(const TextCatalog& catalog, const char* english) {
    return catalog.Lookup(english, english);
}

std::string Fill(std::string text, int n) {
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

// The quantity the method measures, with its unit: the graph's own y caption is generic.
std::string OrdinateTitle(const TextCatalog& catalog, const HostMethod* method) {
    if (!method) return {};
    Variant ordinate;
    if (TrapErrors([&] { ordinate = method->GetParam("Ordinate", Variant()); }) != 0) return {};
    const std::string text = ordinate.Type() == ValueType::Text ? ordinate.AsText() : "";
    if (text == "A") return catalog.Lookup("Absorbance", "Absorbance") + " [A]";
    if (text == "T" || text == "%T")
        return catalog.Lookup("Transmittance", "Transmittance") + " [%T]";
    return {};
}

// One measured sample of spectra data: where its result is and what it is called.
struct SampleSpectra {
    ResType type;
    int32_t index;
    std::string name;
};

// The samples of data of two dimensions (spectra over time or temperature); none otherwise.
std::vector<SampleSpectra> SpectraOf(const AcqDataImpl& data) {
    std::vector<SampleSpectra> spectra;
    if (data.Grid().DimCount() < 2) return spectra;
    for (ResType type = 1; type <= 3; ++type)
        for (int32_t i = 1; i <= data.ResultCount(type); ++i)
            spectra.push_back({type, i, data.ResultName(type, i)});
    return spectra;
}

void CopyAxes(const QVGraphControl& from, QVGraphControl& to) {
    for (int32_t axis = 1; axis <= 2; ++axis) {
        to.SetAxisMin(axis, from.AxisMin(axis));
        to.SetAxisMax(axis, from.AxisMax(axis));
        to.SetAxisCaption(axis, from.AxisCaption(axis));
        to.SetAxisUnit(axis, from.AxisUnit(axis));
        to.SetAxisFormat(axis, from.AxisFormat(axis));
        to.SetShowGrid(axis, from.ShowGrid(axis));
    }
}

// The sample's spectra as the page shows the last one: a curve per scan, named by the sample
// and the scan's time or temperature.
void AddSpectra(const AcqDataImpl& data, const SampleSpectra& sample, QVGraphControl& graph) {
    DataVectorImpl x;
    CurveSetImpl curves;
    data.ResultData(sample.type, sample.index, 1, x, curves);
    for (int32_t k = 1; k <= curves.Count(); ++k) {
        const int32_t c =
            graph.AddCurve(sample.name + "(" + Variant(data.DimValue(2, 1, k)).AsText() + ")");
        graph.SetCurveData(c, x, *curves.Vector(k));
    }
}

// The spectra of a graph that shows one sample's scans, a curve a scan, as a map over the
// scans' time or temperature; false when the graph is not such a graph. The map reads the
// graph's curves, so the graph must outlive it.
bool MapOfGraph(const QVGraphControl& graph, const AcqDataImpl& data, SpectraMap& map) {
    if (data.Grid().DimCount() < 2 || graph.CurveCount() != data.DimLength(2) ||
        graph.CurveCount() == 0)
        return false;
    map.x = graph.CurveAt(1).XValues();
    const size_t n = map.x.size();
    for (int32_t k = 1; k <= graph.CurveCount(); ++k) {
        const auto& curve = graph.CurveAt(k);
        if (curve.size() > n) return false;
        for (size_t i = 0; i < curve.size(); ++i)
            if (curve.X(i) != map.x[i]) return false;
        map.y.push_back(data.DimValue(2, 1, k));
    }
    map.z = [&graph](size_t k, size_t i) {
        const auto& curve = graph.CurveAt(static_cast<int32_t>(k + 1));
        return i < curve.size() ? curve.Y(i) : Missing::kNumber;
    };
    return true;
}

std::string ScanAxisTitle(const AcqDataImpl& data) {
    const FieldDescPtr desc =
        data.Grid().DimDescCount(2) >= 1 ? data.Grid().DimDesc(2, 1) : FieldDescPtr();
    return desc ? AxisTitle(desc->Name(), desc->Unit()) : std::string();
}

// A long series: the map above, a choice of its spectra below, in one picture.
void WriteMapAndSpectra(SpectraMap map, const QVGraphControl& spectra, const AcqDataImpl& data,
                        const PlotLabels& labels, const std::string& path) {
    map.xTitle = AxisTitle(spectra.AxisCaption(1), spectra.AxisUnit(1));
    map.yTitle = ScanAxisTitle(data);
    map.zTitle = labels.yTitle.empty() ? AxisTitle(spectra.AxisCaption(2), spectra.AxisUnit(2))
                                       : labels.yTitle;
    PlotLabels below = labels;
    below.title.clear();
    std::ofstream out(path, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"1120\">\n"
        << SpectraMapSvg(map, labels) << "<g transform=\"translate(0,560)\">\n"
        << GraphToSvg(spectra, below) << "</g>\n</svg>\n";
    out.close();
    if (!out) Raise(ErrorNumbers::kPathFileAccessError, "Cannot write the picture " + path);
}

}  // namespace

ResultGraphs WriteResultGraphs(const QVGraphControl& graph, const AcqDataImpl& data,
                               const HostMethod* method, const TextCatalog& catalog,
                               char decimalSeparator, const std::string& folder,
                               const std::string& module, const std::string& title) {
    ResultGraphs written;
    PlotLabels labels;
    labels.title = title;
    labels.decimalSeparator = decimalSeparator;
    labels.yTitle = OrdinateTitle(catalog, method);
    labels.moreCurves = Word(catalog, "+ %d more curves");
    const std::vector<SampleSpectra> spectra = SpectraOf(data);
    if (spectra.size() > 1)
        labels.note = Fill(Word(catalog, "last of %d samples"), static_cast<int>(spectra.size()));
    labels.chosenCurves = Word(catalog, "%d of %d curves shown");
    const bool longSeries = !spectra.empty() && data.DimLength(2) > kMostCurves;
    written.graph = RunFiles::PathIn(folder, module, RunFiles::Kind::Graph);
    SpectraMap shown;
    if (longSeries && MapOfGraph(graph, data, shown))
        WriteMapAndSpectra(std::move(shown), graph, data, labels, written.graph);
    else
        WriteGraphSvg(graph, labels, written.graph);
    for (size_t n = 0; spectra.size() > 1 && n < spectra.size(); ++n) {
        QVGraphControl sample;
        CopyAxes(graph, sample);
        AddSpectra(data, spectra[n], sample);
        PlotLabels own = labels;
        own.title = title + ": " + spectra[n].name;
        own.note.clear();
        const std::string path = RunFiles::SampleGraphPathIn(folder, module, n + 1);
        SpectraMap map;
        if (longSeries && MapOfGraph(sample, data, map))
            WriteMapAndSpectra(std::move(map), sample, data, own, path);
        else
            WriteGraphSvg(sample, own, path);
        written.samples.push_back(path);
    }
    return written;
}

}  // namespace zuno::workbench
