#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Unknown.h"

namespace zuno {

// The 4-byte handle of a registered message; the code is taken from it when needed.
using MessageRef = int32_t;

// The host's message registry: every failure is reported as a message code with a text.
// Registering the same section and ID again gives the same reference and code.
class ZUNO_API MessageRegistry : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"MessageRegistry.1"};
    ~MessageRegistry() override;

    virtual MessageRef RegisterMessage(const std::string& section, const std::string& id,
                                       const std::string& defaultText, int32_t flag) = 0;
    virtual int32_t MessageCode(MessageRef ref) const = 0;  // 0 for the reference 0
    // 0 passes; any other code is raised as a RuntimeError carrying that number.
    virtual void CheckResult(int32_t code, const std::string& context) = 0;
    // The reference of an instrument server's error answer "ID:text".
    virtual MessageRef AnswerMessage(const std::string& id, const std::string& text) = 0;
    virtual void NoteCommand(const std::string& command) = 0;  // told before each command is sent
    virtual std::string MessageText(int32_t number) const = 0;  // also run-time error numbers
};

using MessageRegistryPtr = std::shared_ptr<MessageRegistry>;

}  // namespace zuno
