#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/MessageRegistry.h"
#include "host/TextCatalog.h"

namespace zuno::workbench {

// The workbench's message registry. References count from 1 in registration order; codes are
// derived from section and ID alone, so a message keeps its code across runs whatever else was
// registered, and codes stay clear of the classic run-time error numbers.
class MessageRegistryImpl : public Implements<MessageRegistry> {
  public:
    struct Message {
        MessageRef ref = 0;
        int32_t code = 0;
        std::string section;
        std::string id;
        std::string text;        // the text given when first registered
        std::string latestText;  // an instrument answer's most recent text
        int32_t flag = 0;
    };

    // Codes lie in [kFirstCode, kLastCode].
    static constexpr int32_t kFirstCode = 0x10000;
    static constexpr int32_t kLastCode = 0x7FFFFFFE;
    static constexpr const char* kInstrumentSection = "Instrument";

    MessageRef RegisterMessage(const std::string& section, const std::string& id,
                               const std::string& defaultText, int32_t flag) override;
    int32_t MessageCode(MessageRef ref) const override;  // raises 5 for an unknown reference
    void CheckResult(int32_t code, const std::string& context) override;
    MessageRef AnswerMessage(const std::string& id, const std::string& text) override;
    void NoteCommand(const std::string& command) override;
    std::string MessageText(int32_t number) const override;

    // Texts are translated through the catalogue (English text as key) when one is attached.
    void SetCatalog(std::shared_ptr<const TextCatalog> catalog) { catalog_ = std::move(catalog); }
    void SetCommandObserver(std::function<void(const std::string&)> observer) {
        commandObserver_ = std::move(observer);
    }

    // Every message in registration order (element ref-1), for traces.
    const std::vector<Message>& Messages() const { return messages_; }
    const Message* FindByCode(int32_t code) const;
    const Message* Find(const std::string& section, const std::string& id) const;

    // The code a section and ID get in an empty registry.
    static int32_t BaseCode(const std::string& section, const std::string& id);

  private:
    static std::string Key(const std::string& section, const std::string& id);
    std::string Translate(const std::string& text) const;

    std::vector<Message> messages_;
    std::unordered_map<std::string, MessageRef> byKey_;
    std::unordered_map<int32_t, MessageRef> byCode_;
    std::shared_ptr<const TextCatalog> catalog_;
    std::function<void(const std::string&)> commandObserver_;
};

}  // namespace zuno::workbench
