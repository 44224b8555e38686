/*
 * Follows a proxy from creation to destruction: taking hold of the server, initialising the
 * instrument, reading its description and information, sending calibration and unlocking at the
 * end. Data travels in buffers, so records that were sent are compared by the entries they save.
 * Creation and WaitInitialized report failure, the first by an exception and the second by its
 * return code. Initialize, the two reads and UpdateCalibration swallow it, so the tests check what
 * they leave behind instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/instrument/ProxyFixture.h"
#include "workbench/objects/InstInfoImpl.h"

namespace zuno {
namespace {

using ::testing::ElementsAre;
using Proxy = scan3d::CZUNOProxy;

class ProxyLifecycle : public ProxyFixture {
  protected:
    // Builds a record of one point at x = 500; items count from 1. The y value differs between the
    // records of a test, so that a swap or a repeat shows in the comparison.
    static CorrectionDataPtr Calibration(const std::string& id, double y) {
        auto record = New<CorrectionData>(ProgIds::kCorrectionData);
        record->SetID(id);
        record->SetLength(1);
        record->XValues()->SetItem(1, 500.0);
        record->YValues()->SetItem(1, y);
        return record;
    }
    // Saves the record into a buffer and returns the buffer's entries, the form in which Received
    // reports what a server call was given.
    static std::vector<Variant> Saved(const CorrectionData& record) {
        auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
        record.SaveTo(*buffer, 0);
        return fakes::RecordingServer::Entries(*buffer);
    }
    static std::vector<Variant> Saved(const PropertyList& list) {
        auto buffer = New<DataBuffer>(ProgIds::kDataBuffer);
        list.SaveTo(*buffer, 0);
        return fakes::RecordingServer::Entries(*buffer);
    }
};

TEST_F(ProxyLifecycle, UnregisteredServerFailsTheCreation) {
    // The constructor fetches the server, so without a registered class it throws, and no proxy
    // exists whose destructor could run.
    ComponentRuntime::UnregisterClass(ProgIds::kServer);
    try {
        Proxy proxy;
        ADD_FAILURE() << "created without a server";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 429);
    }
}

TEST_F(ProxyLifecycle, DestructionUnlocksTheInstrument) {
    {
        Proxy proxy;
        EXPECT_EQ(proxy.Server().get(), static_cast<Server*>(server_.get()));
        EXPECT_EQ(proxy.SetLock(true), 0);
    }
    EXPECT_THAT(server_->Log(), ElementsAre("LockInstrument 1", "LockInstrument 0"));
    EXPECT_EQ(server_.use_count(), 2) << "the proxy released its server";  // ours and the class's

    server_->RaiseOn("LockInstrument", 440);
    // An exception that leaves a destructor ends the program, so a failed unlock has to be caught
    // inside it.
    EXPECT_NO_THROW({ Proxy proxy; });
}

// Initialize reads the message list first, then sends the configuration and after it one
// calibration record per call, in the order they were added.
TEST_F(ProxyLifecycle, InitializeRegistersTheServersMessagesAndHandsOverEachRecordAlone) {
    server_->SetMessages(
        {{"Instrument", "E100", "Lamp failure", 0}, {"Instrument", "E101", "Shutter jammed", -1}});
    auto info = std::make_shared<workbench::InstInfoImpl>();
    info->SetConfigValue("TempAcc", "0.5");
    auto cal1 = Calibration("Wl", 1.0);
    auto cal2 = Calibration("Abs", 2.0);
    info->AddCalibration(cal1);
    info->AddCalibration(cal2);
    Proxy proxy;
    proxy.Initialize(*info);

    const auto* lamp = services_.messages->Find("Instrument", "E100");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->text, "Lamp failure");
    const auto* shutter = services_.messages->Find("Instrument", "E101");
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(shutter->flag, -1);
    // An error answer with a registered ID gets the registered message's code.
    std::string answer;
    server_->Script("Enable Scan", {.status = "E100:Lamp failure"});
    // E100 is registered by now, so the answer maps to the existing code instead of getting a new
    // one.
    EXPECT_EQ(proxy.ExecCommandSynch("Enable Scan", answer), lamp->code);

    EXPECT_THAT(LogFrom("ReadMessageList"),
                ElementsAre("ReadMessageList", "ApplyInstConfig", "ApplyCalibration",
                            "ApplyCalibration", "RunCommand Enable Scan"));
    EXPECT_EQ(server_->Received("ApplyInstConfig"),
              (std::vector<std::vector<Variant>>{Saved(*info->ConfigValues())}));
    EXPECT_EQ(server_->Received("ApplyCalibration"),
              (std::vector<std::vector<Variant>>{Saved(*cal1), Saved(*cal2)}));
}

TEST_F(ProxyLifecycle, InitializeSwallowsABrokenMessageList) {
    auto info = std::make_shared<workbench::InstInfoImpl>();
    Proxy proxy;
    // Empty list: nothing registered, the configuration still goes out.
    EXPECT_NO_THROW(proxy.Initialize(*info));
    EXPECT_EQ(server_->CountOf("ApplyInstConfig"), 1);

    server_->ClearLog();
    // The count promises two messages, but the buffer ends inside the first. The read fails, and
    // Initialize gives up before it sends the configuration.
    server_->SetWriter("ReadMessageList", [](DataBuffer& buffer) {
        buffer.WriteCount(2);
        buffer.WriteText("Instrument");
        buffer.WriteText("E200");
    });
    EXPECT_NO_THROW(proxy.Initialize(*info));
    EXPECT_EQ(server_->CountOf("ApplyInstConfig"), 0);

    server_->RaiseOn("ReadMessageList", 440);
    EXPECT_NO_THROW(proxy.Initialize(*info));
}

TEST_F(ProxyLifecycle, WaitInitializedPausesASecondWhileInitialising) {
    // Status 1 keeps the wait going: three reads of 1 with a pause of 1 s after each, then the 2
    // ends it with code 0.
    server_->SetStatuses({1, 1, 1, 2});
    Proxy proxy;
    EXPECT_EQ(proxy.WaitInitialized(), 0);
    EXPECT_EQ(env_->Pauses(), (std::vector<double>{1.0, 1.0, 1.0}));
    EXPECT_EQ(server_->CountOf("ReadStatus"), 4);
}

TEST_F(ProxyLifecycle, WaitInitializedReportsAnOfflineInstrumentAtOnce) {
    // Status 0 is not waited out: the first read ends the wait with the code of the offline
    // message, before any pause.
    server_->SetStatuses({0});
    Proxy proxy;
    int32_t code = proxy.WaitInitialized();
    EXPECT_EQ(code, services_.messages->MessageCode(ModMain::InstOffline()));
    EXPECT_EQ(services_.messages->FindByCode(code)->id, "InstOffline");
    EXPECT_TRUE(env_->Pauses().empty());
}

TEST_F(ProxyLifecycle, StopRequestEndsWaitInitialized) {
    // The instrument stays at status 1, so the stop after two pauses is what ends the wait, and
    // the environment's stop reason supplies the code.
    server_->SetStatuses({1});
    env_->StopAfterPauses(2);
    Proxy proxy;
    EXPECT_EQ(proxy.WaitInitialized(), services_.messages->MessageCode(env_->StopReasonRef()));
    EXPECT_EQ(env_->Pauses().size(), 2u);
    server_->RaiseOn("ReadStatus", 440);
    EXPECT_EQ(proxy.WaitInitialized(), 440);
}

TEST_F(ProxyLifecycle, SetupDescriptionNamesAreLocalised) {
    auto desc = New<FieldList>(ProgIds::kFieldList);
    desc->Add(Field("TD.Interval", ValueType::Number, "0.00", "Time"));
    desc->Add(Field("Slit", ValueType::Number, "0.0", "Slit"));
    server_->SetSetupDesc(desc);
    services_.catalog->LoadLanguage("de");
    auto setup = New<FieldList>(ProgIds::kFieldList);
    Proxy proxy;
    // Names in the server's description serve as catalogue keys and are translated on the way into
    // the list, while IDs stay as sent.
    proxy.GetInstSetupDesc(*setup);
    ASSERT_EQ(setup->Count(), 2);
    EXPECT_EQ(setup->Item(1)->ID(), "TD.Interval");
    EXPECT_EQ(setup->Item(1)->Name(), "Zeit");
    EXPECT_EQ(setup->Item(2)->Name(), "Slit");  // not in the catalogue: the key itself
}

TEST_F(ProxyLifecycle, FailedSetupDescriptionLeavesTheListAsItWas) {
    struct Row {
        const char* what;
        std::function<void()> fault;
    };
    const Row rows[] = {
        {"server fails", [&] { server_->RaiseOn("ReadSetupDesc", 440); }},
        {"garbage buffer",
         [&] { server_->SetWriter("ReadSetupDesc", [](DataBuffer& b) { b.WriteText("junk"); }); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.fault();
        auto setup = New<FieldList>(ProgIds::kFieldList);
        // This entry must survive: the list may be changed only once the description has been read
        // successfully.
        setup->Add(Field("Old"));
        Proxy proxy;
        EXPECT_NO_THROW(proxy.GetInstSetupDesc(*setup));
        ASSERT_EQ(setup->Count(), 1);
        EXPECT_EQ(setup->Item(1)->ID(), "Old");
    }
}

TEST_F(ProxyLifecycle, InstrumentInformationIsCopiedIntoInstInfo) {
    server_->SetInstInfo(List({{"InstType", Variant("UV-2")},
                               {"InstID", Variant("A123")},
                               {"InstSerial", Variant("S999")},
                               {"FirmRev", Variant("1.07")}}));
    workbench::InstInfoImpl info;
    // A leftover entry that the read has to clear; if it stayed, the count below would be 5.
    info.AddInfo(Field("Stale"), 1.0);
    Proxy proxy;
    proxy.GetInstInfo(info);
    EXPECT_EQ(info.InstType(), "UV-2");
    EXPECT_EQ(info.InstID(), "A123");
    ASSERT_EQ(info.Info()->Count(), 4);
    EXPECT_EQ(info.Info()->Desc(4)->ID(), "FirmRev");
    EXPECT_EQ(info.Info()->ItemValue(4), Variant("1.07"));

    // A failed read keeps the earlier information rather than clearing it.
    server_->RaiseOn("ReadInstInfo", 440);
    EXPECT_NO_THROW(proxy.GetInstInfo(info));
    EXPECT_EQ(info.InstID(), "A123");
}

TEST_F(ProxyLifecycle, CalibrationRecordGoesToTheServer) {
    auto record = Calibration("Wl", 3.0);
    Proxy proxy;
    proxy.UpdateCalibration(*record);
    EXPECT_EQ(server_->Received("ApplyCalibration"),
              (std::vector<std::vector<Variant>>{Saved(*record)}));
    // The failure stays inside UpdateCalibration; no exception tells the caller that the record
    // did not arrive.
    server_->RaiseOn("ApplyCalibration", 440);
    EXPECT_NO_THROW(proxy.UpdateCalibration(*record));
}

}  // namespace
}  // namespace zuno
