#pragma once

#include <string>
#include <vector>

#include "host/HostMethod.h"
#include "host/TextCatalog.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/objects/AcqDataImpl.h"

namespace zuno::workbench {

struct ResultGraphs {
    std::string graph;                 // <base>-graph.svg: the page's result graph
    std::vector<std::string> samples;  // one per sample, for spectra of several samples
};

// Writes the result graph as the page shows it, its y axis named after the method's ordinate
// ("Absorbance [A]") when a method is given, in the user's language and decimal separator.
// Spectra (data of two dimensions) of several samples, of which the page shows only the last,
// also get a graph per sample, and the page's graph says that it shows the last one. The files
// are the module's graphs in `folder` (RunFiles). Raises 75 naming a file that cannot be written.
ResultGraphs WriteResultGraphs(const QVGraphControl& graph, const AcqDataImpl& data,
                               const HostMethod* method, const TextCatalog& catalog,
                               char decimalSeparator, const std::string& folder,
                               const std::string& module, const std::string& title);

}  // namespace zuno::workbench
