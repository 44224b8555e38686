#pragma once

#include <string>
#include <vector>

#include "platform/Unknown.h"
#include "platform/Variant.h"

namespace zuno {

enum class CallKind { Method, PropertyGet, PropertyPut };

// Late binding: an operation or property reached by its name at run time. An object that has no
// member of that name raises "Object doesn't support this property or method" (438), which a
// caller may choose to ignore.
class ZUNO_API Dispatch : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"Dispatch.1"};
    ~Dispatch() override;
    virtual Variant InvokeByName(const std::string& name, CallKind kind,
                                 const std::vector<Variant>& args) = 0;
};

// Calls obj's member by name. Raises object not set (91) for an empty object and 438 for an
// object without late binding or without the member.
ZUNO_API Variant CallByName(const UnknownPtr& obj, const std::string& name, CallKind kind,
                            const std::vector<Variant>& args = {});

}  // namespace zuno
