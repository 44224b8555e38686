/*
 * Walks the simulator's settings in the order of SimulatorSettingList to write, read or describe
 * them on the wire. One template does the walk for the writer, the reader and the recorder of
 * kinds, so the three agree on the values and their order. The layout then takes the names from a
 * walk of its own and pairs them with the recorded kinds.
 */
#include "workbench/server/MonitorWire.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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
            // A rule of the member's own type marks a group of flags, which has no value of its
            // own: it goes out as one boolean per flag.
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

std::vector<std::pair<std::string, std::string>> MonitorWire::SettingsLayout() {
    const SimulatorSettings s;
    WireCodec::FieldKinds kinds;
    SettingFields(s, kinds);
    std::vector<std::string> names;
    SimulatorSettingList::Visit(
        s, [&](const SimulatorSettingList::Name& n, const auto& member, const auto& rule) {
            using Member = std::remove_cvref_t<decltype(member)>;
            if constexpr (std::is_same_v<Member, std::remove_cvref_t<decltype(rule)>>)  // Flags
                for (const auto& [word, flag] : member.flags)
                    names.push_back(std::string(n.name) + " " + word);
            else
                names.push_back(n.name);
        });
    std::vector<std::pair<std::string, std::string>> rows;
    // Rows are paired by position alone, so a flag group must add as many names above as
    // SettingFields passed fields, or every later row would name the wrong setting.
    for (size_t i = 0; i < names.size() && i < kinds.Kinds().size(); ++i)
        rows.emplace_back(kinds.Kinds()[i], names[i]);
    return rows;
}

}  // namespace zuno::workbench
