#include "workbench/server/MonitorWire.h"

#include <type_traits>

#include "workbench/simulator/SimulatorSettingList.h"

namespace zuno::workbench {
namespace {

// Every setting as its member, or its members for booleans set together.
template <class Settings, class Field>
void SettingFields(Settings& s, Field& field) {
    SimulatorSettingList::Visit(
        s, [&](const SimulatorSettingList::Name&, auto& member, const auto& rule) {
            using Member = std::remove_cvref_t<decltype(member)>;
            using Rule = std::remove_cvref_t<decltype(rule)>;
            if constexpr (std::is_enum_v<Member>)
                field(member, rule.last, rule.what);
            else if constexpr (std::is_same_v<Member, Rule>)  // Flags
                for (auto& [word, flag] : member.flags) field(*flag);
            else
                field(member);
        });
}

}  // namespace

void WireFields(const SimulatorSettings& s, WireCodec::FieldWriter&& field) {
    SettingFields(s, field);
}

void WireFields(SimulatorSettings& s, WireCodec::FieldReader&& field) { SettingFields(s, field); }

}  // namespace zuno::workbench
