/*
 * Forwards a call by name to the object's Dispatch interface after two checks, whose order keeps
 * an empty object (91) apart from one without late binding (438, with the name appended).
 */
#include "platform/Dispatch.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno {

Dispatch::~Dispatch() = default;

Variant CallByName(const UnknownPtr& obj, const std::string& name, CallKind kind,
                   const std::vector<Variant>& args) {
    if (!obj) Raise(ErrorNumbers::kObjectNotSet);
    auto dispatch = Query<Dispatch>(obj);
    if (!dispatch)
        Raise(ErrorNumbers::kNoSuchMember,
              ErrorText(ErrorNumbers::kNoSuchMember) + ": '" + name + "'");
    return dispatch->InvokeByName(name, kind, args);
}

}  // namespace zuno
