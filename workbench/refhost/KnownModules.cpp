/*
 * Holds the fixed table of modules and looks them up by the several names a user or a method may
 * give. FindKnownModule does the matching, KnownModuleNamed turns a miss into an error, and the
 * name lists are built from the same table, so a new row shows up in the error text as well.
 */
#include "workbench/refhost/KnownModules.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno::workbench {
namespace {

// Only "/" separates folders; a text without one comes back whole.
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::vector<KnownModule>& KnownModules() {
    // The table is built on first use and lives until the program ends, so pointers and references
    // to its rows stay valid. Event numbers belong to their row: GraphSelected is 1 for the first
    // module and 2 for the second.
    static const std::vector<KnownModule> modules = {
        {"ZUNOScan3D",
         "libZUNOScan3D.so",
         "ZUNOScan3D.UCScan3D",
         "Tavorex3D",
         {{1, "GraphSelected"}, {2, "SpreadSelected"}, {3, "NewDataAvail"}}},
        {"ZUNOTempScan",
         "libZUNOTempScan.so",
         "ZUNOTempScan.UCTempScan",
         "VAVoruVura",
         {{1, "SpreadSelected"}, {2, "GraphSelected"}, {3, "NewDataAvail"}}},
    };
    return modules;
}

const KnownModule* FindKnownModule(const std::string& nameOrFile) {
    // Dropping the folder lets a full path to a library match its bare file name.
    const std::string key = BaseName(nameOrFile);
    for (const KnownModule& m : KnownModules()) {
        if (EqualsNoCase(key, m.name) || EqualsNoCase(key, m.libraryFile) ||
            EqualsNoCase(key, m.progId) || EqualsNoCase(key, m.methodModuleId))
            return &m;
    }
    return nullptr;
}

const KnownModule& KnownModuleNamed(const std::string& name) {
    const KnownModule* m = FindKnownModule(name);
    if (!m)
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "Unknown module '" + name + "' (known: " + KnownModuleNameList() + ")");
    return *m;
}

std::string LibraryPathIn(const std::string& moduleDir, const KnownModule& module) {
    return moduleDir + "/" + module.libraryFile;
}

std::vector<std::string> KnownModuleNames() {
    std::vector<std::string> names;
    for (const KnownModule& m : KnownModules()) names.push_back(m.name);
    return names;
}

std::string KnownModuleNameList() {
    std::string list;
    for (const KnownModule& m : KnownModules()) list += (list.empty() ? "" : ", ") + m.name;
    return list;
}

}  // namespace zuno::workbench
