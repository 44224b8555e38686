#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbench/objects/HostMethodImpl.h"

// The files of a run folder, named and read back in one place. A run folder is
// "<date>_<time>_<module>" under the parent the user names (with "-2", "-3", ... when that name
// is taken) and holds, per module that measured in it, "<module>-data.sqlite" (the data),
// "<module>-method.json" (the method it was measured with), "<module>-table.txt" (the table as
// the module saved it), "<module>-graph.svg" (its result graph), "<module>-page.svg" (its result
// page) and, for spectra of several samples, "<module>-sample-<n>.svg" (a graph per sample), and
// "run.lock" while the run writes.
namespace zuno::workbench::RunFiles {

enum class Kind { Data, Method, Table, Graph, Page };

// "<module><suffix of kind>"; the module is taken as it is.
std::string FileName(const std::string& module, Kind kind);
// The graph of the n-th sample (from 1) right in `folder`: "<module>-sample-<n>.svg".
std::string SampleGraphPathIn(const std::string& folder, const std::string& module, size_t n);
// The files of `kind` of any module, as the user is told of them: "*-data.sqlite".
std::string Pattern(Kind kind);
// The file of `kind` for `module` right in `folder`.
std::string PathIn(const std::string& folder, const std::string& module, Kind kind);

struct ParsedName {
    std::string module;
    Kind kind;
};
// What a file name right in a run folder tells: the module and the kind. None for any other
// name: one without a module before the suffix, a suffix that does not end the name, a path, or
// a module name that is no plain name (a path separator, a leading dot, a control character).
std::optional<ParsedName> Parse(const std::string& fileName);

// The run folder's name for a run of `module` started at `stamp` ("2026-12-18_193012"), the
// n-th (from 1) with that name: the first has no number.
std::string FolderName(const std::string& stamp, const std::string& module, int n);

// The data files right in `folder` ("<module>-data.sqlite", regular files), sorted by name;
// none for a folder that cannot be read.
std::vector<std::string> DataFilesIn(const std::string& folder);
// The folders right under `parent` that hold a data file: the runs kept there, sorted by name.
std::vector<std::string> RunsIn(const std::string& parent);
// Whether a process holds the lock of the run folder: its run is still writing.
bool StillWriting(const std::string& folder);

// The method file beside a data file: "<module>-method.json" beside "<module>-data.sqlite", when
// it exists; "" for a data file named otherwise (a copy under another name) or with none beside.
std::string MethodBeside(const std::string& dataPath);

// The method that describes a run's data on a page, and where it came from.
struct RunMethod {
    std::shared_ptr<HostMethodImpl> method;  // null: none is known (a file of the first version)
    std::string file;                        // the method file read, "" for the data's own copy
    // Where the method came from, as the user reads it: the method file, or "the method stored
    // in <data>".
    std::string From(const std::string& dataPath) const;
};
// The method file `chosen` when one is named, else the method beside the data, else the copy
// the data file keeps. A method file is read with MethodFile's checks: another module's raises
// 321 naming both module IDs.
RunMethod MethodOf(const std::string& dataPath, const std::string& chosen,
                   const std::string& moduleID);

}  // namespace zuno::workbench::RunFiles
