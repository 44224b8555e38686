#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zuno::workbench {

// The acquisition modules the workbench knows by name: the library that serves each, the
// ProgID of its user control and the names of its events by dispatch identifier.
struct KnownModule {
    std::string name;            // "ZUNOScan3D"
    std::string libraryFile;     // "libZUNOScan3D.so"
    std::string progId;          // "ZUNOScan3D.UCScan3D"
    std::string methodModuleId;  // what the module writes into its methods: "Tavorex3D"
    std::map<int32_t, std::string> eventNames;
};

const std::vector<KnownModule>& KnownModules();
// The module whose name, library file, ProgID or method module ID matches (case-insensitive);
// nullptr otherwise.
const KnownModule* FindKnownModule(const std::string& nameOrFile);
// The module FindKnownModule finds; raises 5 naming the known ones when there is none.
const KnownModule& KnownModuleNamed(const std::string& name);
// The module's library in the folder of module libraries.
std::string LibraryPathIn(const std::string& moduleDir, const KnownModule& module);
// The modules' names in the table's order, and as one text for messages: "ZUNOScan3D,
// ZUNOTempScan".
std::vector<std::string> KnownModuleNames();
std::string KnownModuleNameList();

}  // namespace zuno::workbench
