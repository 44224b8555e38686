#include "workbench/refhost/KnownModules.h"

#include <algorithm>
#include <cctype>

namespace zuno::workbench {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::vector<KnownModule>& KnownModules() {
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
    const std::string key = Lower(BaseName(nameOrFile));
    for (const KnownModule& m : KnownModules()) {
        if (key == Lower(m.name) || key == Lower(m.libraryFile) || key == Lower(m.progId) ||
            key == Lower(m.methodModuleId))
            return &m;
    }
    return nullptr;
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
