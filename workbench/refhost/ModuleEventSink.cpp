/*
 * Passes a module's event on in a fixed order: the before handler, the trace line, then the after
 * handler; an identifier without a name goes by its number, such as "#7".
 */
#include "workbench/refhost/ModuleEventSink.h"

namespace zuno::workbench {

void ModuleEventSink::Invoke(int32_t dispatchId, const std::vector<Variant>& args) {
    auto named = names_.find(dispatchId);
    const std::string name =
        named != names_.end() ? named->second : "#" + std::to_string(dispatchId);
    if (beforeEvent_) beforeEvent_(name);
    std::string line = "event " + name;
    line += "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i].AsText();
    line += ")";
    report_(line);
    if (onEvent_) onEvent_(name);
}

}  // namespace zuno::workbench
