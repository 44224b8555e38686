/*
 * Gives a section and ID pair one message with a reference and a numeric code, and turns codes
 * back into text. Registration appends to messages_ and enters the new reference, index plus one,
 * in byKey_ and byCode_, so the three grow together and removing or reordering messages would
 * break the lookups. Raising a result code and showing a number both go through MessageText, which
 * translates last.
 */
#include "workbench/services/MessageRegistryImpl.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno::workbench {

std::string MessageRegistryImpl::Key(const std::string& section, const std::string& id) {
    // Section and ID are names, compared without regard to case; NUL cannot occur in either.
    return ToLowerAscii(section) + '\0' + ToLowerAscii(id);
}

int32_t MessageRegistryImpl::BaseCode(const std::string& section, const std::string& id) {
    // 32-bit FNV-1a: stable across runs and platforms, unlike std::hash.
    uint32_t hash = 2166136261u;
    for (char c : Key(section, id)) {
        // Where char is signed, a byte above 127 would sign-extend and give another hash, hence
        // the cast.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // The remainder is at most span - 1 = 0x7FFEFFFE, so adding kFirstCode (0x10000) ends exactly
    // at kLastCode and cannot overflow.
    constexpr uint32_t span = static_cast<uint32_t>(kLastCode - kFirstCode) + 1;
    return kFirstCode + static_cast<int32_t>(hash % span);
}

MessageRef MessageRegistryImpl::RegisterMessage(const std::string& section, const std::string& id,
                                                const std::string& defaultText, int32_t flag) {
    std::string key = Key(section, id);
    // The first registration wins: a repeat returns the old reference and ignores the new default
    // text and flag.
    if (auto found = byKey_.find(key); found != byKey_.end()) return found->second;

    // Registration order matters only on a collision: the later message takes the next free code,
    // wrapping from kLastCode to kFirstCode.
    int32_t code = BaseCode(section, id);
    // A collision is very unlikely; probing keeps both messages distinct.
    while (byCode_.count(code)) code = code == kLastCode ? kFirstCode : code + 1;

    Message message;
    message.ref = static_cast<MessageRef>(messages_.size() + 1);
    message.code = code;
    message.section = section;
    message.id = id;
    message.text = defaultText;
    message.latestText = defaultText;
    message.flag = flag;
    messages_.push_back(std::move(message));
    byKey_.emplace(std::move(key), messages_.back().ref);
    byCode_.emplace(code, messages_.back().ref);
    return messages_.back().ref;
}

int32_t MessageRegistryImpl::MessageCode(MessageRef ref) const {
    // Reference 0 means no message; its code 0 is what CheckResult takes as success.
    if (ref == 0) return 0;
    if (ref < 0 || static_cast<size_t>(ref) > messages_.size())
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "Unknown message reference " + std::to_string(ref));
    return messages_[ref - 1].code;
}

void MessageRegistryImpl::CheckResult(int32_t code, const std::string& /*context*/) {
    if (code == 0) return;
    Raise(code, MessageText(code));
}

MessageRef MessageRegistryImpl::AnswerMessage(const std::string& id, const std::string& text) {
    MessageRef ref = RegisterMessage(kInstrumentSection, id, text, 0);
    // A repeated answer gets its existing message back unchanged, so the newest text is stored
    // here; reference, code and first text stay.
    messages_[ref - 1].latestText = text;
    return ref;
}

void MessageRegistryImpl::NoteCommand(const std::string& command) {
    if (commandObserver_) commandObserver_(command);
}

const MessageRegistryImpl::Message* MessageRegistryImpl::FindByCode(int32_t code) const {
    auto found = byCode_.find(code);
    // Points into messages_, so a later registration may move the vector's storage and invalidate
    // it.
    return found == byCode_.end() ? nullptr : &messages_[found->second - 1];
}

const MessageRegistryImpl::Message* MessageRegistryImpl::Find(const std::string& section,
                                                              const std::string& id) const {
    auto found = byKey_.find(Key(section, id));
    return found == byKey_.end() ? nullptr : &messages_[found->second - 1];
}

std::string MessageRegistryImpl::Translate(const std::string& text) const {
    if (!catalog_ || text.empty()) return text;
    return catalog_->Lookup(text, text);
}

std::string MessageRegistryImpl::MessageText(int32_t number) const {
    if (const Message* message = FindByCode(number)) {
        // An instrument answer shows what the instrument said last.
        return Translate(message->latestText);
    }
    // ErrorText gives "Error <n>" for numbers it does not know.
    return Translate(ErrorText(number));
}

}  // namespace zuno::workbench
