// Runs one scenario script and prints its trace: for writing and reviewing expected traces.
//   zuno_scenario_tool SCRIPT [MODULE_DIR] [WORK_DIR]

#include <iostream>

#include "workbench/script/RunScenario.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: zuno_scenario_tool SCRIPT [MODULE_DIR] [WORK_DIR]\n";
        return 2;
    }
    zuno::workbench::ScenarioOptions options;
    options.moduleDir = argc > 2 ? argv[2] : ZUNO_MODULE_DIR;
    options.workDir = argc > 3 ? argv[3] : ".";
    return zuno::workbench::RunScenario(argv[1], std::cout, options);
}
