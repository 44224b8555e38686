// The remote interfaces' tables against what the protocol's description says of them, and the
// rule that a payload does not change under the same protocol version.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/wire/ServerStub.h"
#include "platform/wire/WireProtocol.h"
#include "workbench/server/MonitorStub.h"
#include "workbench/server/MonitorWire.h"
#include "workbench/simulator/SimulatorSettingList.h"
#include "workbench/simulator/SimulatorSettingText.h"

namespace zuno::testing {
namespace {

using Table = std::vector<std::string>;  // its rows, "| 1 | Name | arguments | results |"

// Builds each row exactly as the description writes it, blanks and bars included, since the two
// are later compared as text.
template <class Object>
Table Rows(const std::vector<ServedMethod<Object>>& methods) {
    Table rows;
    for (const auto& m : methods)
        rows.push_back("| " + std::to_string(m.number) + " | " + std::string(m.name) + " | " +
                       m.arguments + " | " + m.results + " |");
    return rows;
}

Table SettingRows() {
    Table rows;
    for (const auto& [kind, setting] : workbench::MonitorWire::SettingsLayout())
        rows.push_back("| " + kind + " | " + setting + " |");
    return rows;
}

// The tables of the description by their header row, each with its rows below the rule line.
std::multimap<std::string, Table> DocumentedTables() {
    std::ifstream in(std::string(ZUNO_DOCS_DIR) + "/wire-protocol.md");
    EXPECT_TRUE(in) << "docs/wire-protocol.md";
    // The two method tables share one header, so the map has to allow equal keys. It keeps them in
    // the order of insertion, which is their order in the description.
    std::multimap<std::string, Table> tables;
    std::string line, header;
    Table rows;
    // Closes the table being read, if there is one. With an empty header there is none, so it may
    // be called at every line of ordinary text.
    auto end = [&] {
        if (!header.empty()) tables.emplace(header, rows);
        header.clear();
        rows.clear();
    };
    while (std::getline(in, line)) {
        // The first line with a bar after other text is a header, the "|---" line below it is
        // dropped, and further ones are rows. A header, a rule line and "| 1 | ..." thus give a
        // table with one row.
        if (line.rfind("|", 0) != 0) {
            end();
        } else if (header.empty()) {
            header = line;
        } else if (line.rfind("|---", 0) != 0) {
            rows.push_back(line);
        }
    }
    // The file may end inside a table, which no later line would close.
    end();
    return tables;
}

// As one text with a line for each row, a mismatch is reported line by line.
std::string Joined(const Table& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

TEST(WireTables, TheDescriptionListsEveryInterfacesMethodsAndTheSettingsAsTheTablesHaveThem) {
    const auto tables = DocumentedTables();
    std::vector<Table> methods;
    for (auto [it, last] = tables.equal_range("| # | Method | Arguments | Results |"); it != last;
         ++it)
        methods.push_back(it->second);
    // Has to stop the test when it fails, because both tables are used by index below.
    ASSERT_EQ(methods.size(), 2u) << "the Server class's table, then the monitor's";
    EXPECT_EQ(Joined(methods[0]), Joined(Rows(ServerStub::Methods())));
    EXPECT_EQ(Joined(methods[1]), Joined(Rows(workbench::MonitorStub::Methods())));
    ASSERT_EQ(tables.count("| Value | Setting |"), 1u);
    EXPECT_EQ(Joined(tables.find("| Value | Setting |")->second), Joined(SettingRows()));
}

// A value other than the default that the setting's rule allows, as text.
namespace List = workbench::SimulatorSettingList;
// The overloads are chosen by the type of the setting's rule, so a new kind of rule does not
// compile here until it has one.
std::string Other(double, List::Within rule) { return std::to_string(rule.high); }
std::string Other(double, List::Positive rule) { return std::to_string(rule.high); }
// Fixed values are enough: should a default ever be the same, the comparison with the unchanged
// bytes below would fail and show it.
std::string Other(int32_t, List::Count) { return "3"; }
std::string Other(uint64_t, List::Whole) { return "7"; }
std::string Other(bool current, List::Switch rule) { return current ? rule.off : rule.on; }
template <class E>
std::string Other(E, const List::Choice<E>& rule) {
    return rule.word(rule.last);
}
std::string Other(const List::Flags<const bool>& flags, const List::Flags<const bool>&) {
    return flags.flags.front().first;  // that kind alone
}

// The encoded bytes also serve to compare two sets of settings.
std::string OnTheWire(const workbench::SimulatorSettings& s) {
    WireWriter out;
    workbench::MonitorWire::Settings::Put(out, s);
    return out.Take();
}

TEST(SimulatorSettingList, EverySettingIsReachedByItsTextCarriedByTheWireAndDocumented) {
    std::ifstream file(std::string(ZUNO_DOCS_DIR) + "/scenario-scripts.md");
    std::stringstream docs;
    docs << file.rdbuf();
    const workbench::SimulatorSettings defaults;
    const std::string plain = OnTheWire(defaults);
    const std::string help = workbench::SimulatorSettingText::Help();
    // Visit hands over every setting with its rule, so one added to the list is tested without a
    // change here.
    List::Visit(defaults, [&](const List::Name& n, const auto& member, const auto& rule) {
        SCOPED_TRACE(n.name);
        // Begins from the defaults each time, so that a difference in the bytes can come only from
        // the setting at hand.
        workbench::SimulatorSettings changed;
        workbench::SimulatorSettingText::Apply(changed, n.name, Other(member, rule));
        const std::string bytes = OnTheWire(changed);
        EXPECT_NE(bytes, plain) << "the text reaches nothing the wire carries";
        WireReader in(bytes);
        // Decoding and encoding again must give the same bytes, so a value that Get loses or puts
        // into another member shows up.
        EXPECT_EQ(OnTheWire(workbench::MonitorWire::Settings::Get(in)), bytes);
        EXPECT_TRUE(in.AtEnd());
        // The blanks before the name and the "=" after it keep a name from being found inside a
        // longer one: "  rate=" does not match "  temp-rate=". The backquotes do the same in the
        // next check.
        EXPECT_NE(help.find(std::string("  ") + n.name + "="), std::string::npos);
        EXPECT_NE(docs.str().find(std::string("`") + n.name + "`"), std::string::npos)
            << "not in docs/scenario-scripts.md";
    });
}

// Everything the interfaces carry, in words: each method's values, the members of the monitor's
// structs and the settings.
std::string Shape() {
    std::string shape = Joined(Rows(ServerStub::Methods())) +
                        Joined(Rows(workbench::MonitorStub::Methods())) + Joined(SettingRows());
    WireCodec::FieldKinds fault, command;
    const workbench::Fault aFault;
    const workbench::CommandRecord aCommand;
    // Records the kinds of the members and not their values, so default objects will do.
    WireFields(aFault, fault);
    WireFields(aCommand, command);
    for (const auto* kinds : {&fault, &command}) {
        for (const std::string& kind : kinds->Kinds()) shape += kind + " ";
        // The line break separates the two structs, so a member that moves from the end of one to
        // the start of the other changes the text.
        shape += "\n";
    }
    return shape;
}

uint64_t Fingerprint(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // The bytes are taken as unsigned because a plain char may be negative on some platforms and
    // would then give another hash. The order of the bytes counts, so swapped rows change the
    // result too.
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

TEST(WireTables, APayloadThatChangesRaisesTheProtocolVersion) {
    // The shape of every version since the tables were kept; a new version adds its own.
    const std::map<uint16_t, uint64_t> shapes = {
        {2, 0xa736948872a354a9},
    };
    const std::string shape = Shape();
    const auto known = shapes.find(WireProtocol::kVersion);
    // Stops the test for a version without an entry, since known is used below, and prints the
    // fingerprint that the new entry needs.
    ASSERT_NE(known, shapes.end())
        << "version " << WireProtocol::kVersion << " has no shape here; its fingerprint is 0x"
        << std::hex << Fingerprint(shape);
    EXPECT_EQ(known->second, Fingerprint(shape))
        << "a payload changed under wire protocol version " << WireProtocol::kVersion
        << ": raise WireProtocol::kVersion and add the new fingerprint 0x" << std::hex
        << Fingerprint(shape) << " of\n"
        << shape;
}

}  // namespace
}  // namespace zuno::testing
