/*
 * Checks the server operations other than plain commands: lists and descriptions written to a
 * buffer, configuration and calibration read from one, status, reset, locking and class
 * registration. Buffers are sequential, so a reader has to take values in the order and with the
 * types in which they were written. Several tests therefore load a buffer into the host's own list
 * objects, which shows that both sides agree on the layout. Other tests compare what the client is
 * told with the state kept in the instrument.
 */
#include <algorithm>

#include "host/CorrectionData.h"
#include "host/DataBuffer.h"
#include "host/FieldList.h"
#include "host/ProgIds.h"
#include "host/PropertyList.h"
#include "tests/workbench/simulator/SimulatorFixture.h"
#include "workbench/simulator/SimulatorMessages.h"

namespace zuno::workbench::testing {
namespace {

class Operations : public SimulatorFixture {
  protected:
    DataBufferPtr NewBuffer() { return New<DataBuffer>(ProgIds::kDataBuffer); }
};

TEST_F(Operations, MessageListHoldsEveryAnswerId) {
    auto buffer = NewBuffer();
    server->ReadMessageList(*buffer);
    buffer->Rewind();
    int32_t n = buffer->Count();
    std::vector<std::string> ids;
    // Each entry is four values in a row: the text "Instrument", the ID, a message text and a
    // number. Skipping one would shift the reads that follow.
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(buffer->ReadText(), "Instrument");
        ids.push_back(buffer->ReadText());
        EXPECT_FALSE(buffer->ReadText().empty());
        EXPECT_EQ(buffer->ReadLong(), 0);
    }
    // Statuses carry the ID before the colon, so only that part is looked up: "E102:Unknown
    // property Foo" is searched for as "E102".
    auto has = [&](const std::string& status) {
        return std::find(ids.begin(), ids.end(), IdOf(status)) != ids.end();
    };
    // Each command is refused for its own reason: an unknown verb, an unknown property, a
    // wavelength below 190, a run with nothing enabled and a value that is no number.
    for (const char* command : {"Fly", "Get Foo", "Set Wl =1", "Run Scan", "Set Wl =x"}) {
        EXPECT_TRUE(has(Run(command).status)) << command;
    }
    EXPECT_TRUE(has(server->EndOfDataText()));
    auto other = NewClient();
    // The other client now holds the lock, so the first one's command is refused and that status
    // must be listed as well.
    other->LockInstrument(true);
    EXPECT_TRUE(has(Run("Get Wl").status));
}

TEST_F(Operations, SetupDescriptionLoadsIntoAFieldList) {
    auto buffer = NewBuffer();
    server->ReadSetupDesc(*buffer);
    auto list = New<FieldList>(ProgIds::kFieldList);
    list->LoadFrom(*buffer, 0);
    ASSERT_EQ(list->Count(), 4);
    struct Item {
        const char* id;
        const char* range;
        ValueType type;
    };
    const Item expected[] = {{"Slit", "{0.5;1;2;4}", ValueType::Number},
                             {"Wl", "[190;1100]", ValueType::Number},
                             {"IntTime", "[0.1;10]", ValueType::Number},
                             {"Ordinate", "{T;A}", ValueType::Text}};
    // Item counts from 1 and the array from 0, hence i - 1. Braces in a range list the allowed
    // values and brackets give the limits.
    for (int32_t i = 1; i <= 4; ++i) {
        auto desc = list->Item(i);
        const Item& e = expected[i - 1];
        EXPECT_EQ(desc->ID(), e.id);
        EXPECT_EQ(desc->RangeText(), e.range) << e.id;
        EXPECT_EQ(desc->Type(), e.type) << e.id;
        EXPECT_FALSE(desc->Name().empty()) << e.id;
    }
}

TEST_F(Operations, CurrentSetupFollowsTheDescriptionsOrder) {
    // Four different values, so a swap would show. The buffer carries no names, and a reader
    // relies on the order Slit, Wl, IntTime, Ordinate from the description.
    Setup({"Set Slit =1", "Set Wl =260", "Set IntTime =2.5", "Set Ordinate =T"});
    auto buffer = NewBuffer();
    server->ReadCurrSetup(*buffer);
    buffer->Rewind();
    EXPECT_EQ(buffer->ReadValue(ValueType::Number).AsDouble(), 1.0);
    EXPECT_EQ(buffer->ReadValue(ValueType::Number).AsDouble(), 260.0);
    EXPECT_EQ(buffer->ReadValue(ValueType::Number).AsDouble(), 2.5);
    EXPECT_EQ(buffer->ReadValue(ValueType::Text).AsText(), "T");
}

TEST_F(Operations, InstrumentInformationLoadsIntoAPropertyList) {
    auto buffer = NewBuffer();
    server->ReadInstInfo(*buffer);
    auto list = New<PropertyList>(ProgIds::kPropertyList);
    list->LoadFrom(*buffer, 0);
    for (const char* key : {"InstType", "InstID", "InstSerial", "InstFirmRev", "InstName"}) {
        EXPECT_FALSE(list->Value(key).AsText().empty()) << key;
    }
}

TEST_F(Operations, ConfigurationIsTakenFromWhereTheBufferIsRead) {
    // As the host does it: read the message list, then append the configuration to the same
    // buffer.
    auto buffer = NewBuffer();
    server->ReadMessageList(*buffer);
    buffer->Rewind();
    // Reading the four values of each message entry moves the position to the end of the list,
    // where the configuration saved next begins.
    for (int32_t i = 0; i < buffer->Count(); ++i) {
        buffer->ReadText(), buffer->ReadText(), buffer->ReadText(), buffer->ReadLong();
    }
    auto config = New<PropertyList>(ProgIds::kPropertyList);
    auto desc = New<FieldDesc>(ProgIds::kFieldDesc);
    desc->SetID("TempAcc");
    desc->SetType(ValueType::Number);
    config->AddField(desc, Variant(0.2));
    config->SaveTo(*buffer, 0);
    server->ApplyInstConfig(*buffer);
    ASSERT_TRUE(instrument.InstConfig());
    EXPECT_EQ(instrument.InstConfig()->Value("TempAcc").AsDouble(), 0.2);

    auto garbage = NewBuffer();
    garbage->WriteText("%%garbage");
    // An unreadable buffer is refused by an exception, and the configuration applied earlier stays
    // in force.
    EXPECT_THROW(server->ApplyInstConfig(*garbage), RuntimeError);
    EXPECT_THROW(server->ApplyCalibration(*garbage), RuntimeError);
    EXPECT_EQ(instrument.InstConfig()->Value("TempAcc").AsDouble(), 0.2);  // kept
}

TEST_F(Operations, CalibrationRecordsAreKept) {
    auto record = New<CorrectionData>(ProgIds::kCorrectionData);
    record->SetID("Baseline");
    record->SetLength(2);
    auto buffer = NewBuffer();
    // The host's own record class writes the buffer, and the instrument must rebuild the record
    // from it with its ID.
    record->SaveTo(*buffer, 0);
    server->ApplyCalibration(*buffer);
    ASSERT_EQ(instrument.Calibrations().size(), 1u);
    EXPECT_EQ(instrument.Calibrations()[0]->ID(), "Baseline");
}

TEST_F(Operations, StatusIsReadyOfflineOrInitialising) {
    // Starts at -1, which is no valid status, so a call that left it unwritten would be noticed.
    int32_t status = -1;
    double intensity = 0, temperature = 0;
    server->ReadStatus(status, intensity, temperature);
    EXPECT_EQ(status, 2);
    EXPECT_NEAR(temperature, 22.0, 0.05);
    EXPECT_GT(intensity, 0.0);

    // Initialising lasts 3 s, which is 300 ticks. Until then the status is 1 and commands are
    // refused with E114; advancing by 300 is just enough to be ready again.
    instrument.StartInitialising(3);
    server->ReadStatus(status, intensity, temperature);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(IdOf(Run("Get Wl").status), "E114");
    clock.Advance(300);
    server->ReadStatus(status, intensity, temperature);
    EXPECT_EQ(status, 2);

    instrument.SetOffline(true);
    server->ReadStatus(status, intensity, temperature);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(IdOf(Run("Get Wl").status), "E113");
    // Offline refuses the lock as well as commands.
    EXPECT_EQ(IdOf(server->LockInstrument(true)), "E113");
}

TEST_F(Operations, ResetRestoresThePowerOnSettings) {
    Setup({"Set Wl =300", "Set Ordinate =T", "Enable Scan"});
    server->ResetInstrument();
    EXPECT_EQ(Run("Get Wl").answer, "500");
    EXPECT_EQ(Run("Get Ordinate").answer, "A");
    // The reset also drops the enabled scan, so a run is refused until one is enabled again.
    EXPECT_EQ(IdOf(Run("Run Scan").status), "E105");

    auto other = NewClient();
    ASSERT_EQ(other->LockInstrument(true), "");
    // A reset returns no status, so the refusal because of the other client's lock comes as an
    // exception.
    EXPECT_THROW(server->ResetInstrument(), RuntimeError);
}

TEST_F(Operations, SimulationIsASetting) {
    EXPECT_TRUE(server->SimulationActive());
    // The settings are changed in a local copy and take effect only when handed back.
    SimulatorSettings s = instrument.Settings();
    s.simulation = false;
    instrument.SetSettings(s);
    EXPECT_FALSE(server->SimulationActive());
}

TEST_F(Operations, RegisteredClassGivesANewClientEachTime) {
    // After registration, objects are created by class ID. Both clients work on the fixture's
    // instrument, so the lock of one is seen by the other.
    RegisterSimulatedServer(instrument);
    auto first = New<Server>(ProgIds::kServer);
    auto second = New<Server>(ProgIds::kServer);
    ASSERT_EQ(first->LockInstrument(true), "");
    EXPECT_EQ(IdOf(second->LockInstrument(true)), "E104");
    std::string answer;
    EXPECT_EQ(first->RunCommand("Get Wl", answer), "");
    EXPECT_EQ(answer, "500");
    // Destroying the client that holds the lock releases it, so the second can take it without an
    // explicit unlock.
    first.reset();
    EXPECT_EQ(second->LockInstrument(true), "");
    // The registered class is tied to this test's instrument, which is destroyed with the fixture,
    // so the registration must not stay behind.
    ComponentRuntime::UnregisterClass(ProgIds::kServer);
}

}  // namespace
}  // namespace zuno::workbench::testing
