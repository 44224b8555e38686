// A buffer handed to a server in another process ends as it would in process: the server's
// copy starts where the client's buffer stood, and its journal replayed on the client's buffer
// gives the same entries, count and read position.

#include <gtest/gtest.h>

#include <functional>

#include "host/wire/DataBufferWire.h"
#include "platform/Error.h"
#include "workbench/objects/DataBufferImpl.h"

namespace zuno::testing {
namespace {

using workbench::DataBufferImpl;

// The client's buffer after `serverSide` ran on a server's copy of it.
void OverTheWire(DataBufferImpl& client, const std::function<void(DataBuffer&)>& serverSide) {
    WireWriter state;
    DataBufferWire::PutState(state, client);
    WireReader in(state.Bytes());
    JournalBuffer copy(in, std::make_shared<DataBufferImpl>());
    serverSide(copy);
    WireWriter journal;
    copy.PutJournal(journal);
    WireReader replay(journal.Bytes());
    DataBufferWire::ApplyJournal(replay, client);
    EXPECT_TRUE(replay.AtEnd());
}

TEST(DataBufferWire, TheServerReadsOnFromTheClientsPositionAndItsWritesAndReadsCountHere) {
    DataBufferImpl client;
    client.WriteCount(1);
    client.WriteText("section");
    client.WriteLong(3);
    client.WriteValue(Variant(2.5));
    client.WriteValue(Variant());
    client.Rewind();
    (void)client.ReadText();  // the client stands at entry 2

    std::vector<Variant> seen;
    OverTheWire(client, [&](DataBuffer& b) {
        EXPECT_EQ(b.Count(), 1);
        seen.push_back(Variant(b.ReadLong()));
        seen.push_back(b.ReadValue(ValueType::Number));
        b.WriteText("answer");
        b.WriteValue(Variant(Date{45000.25}));
    });
    EXPECT_EQ(seen, (std::vector<Variant>{Variant(int32_t{3}), Variant(2.5)}));
    EXPECT_EQ(client.Position(), 3u) << "the server's two reads moved the client's buffer";
    EXPECT_EQ(client.Count(), 1);
    EXPECT_EQ(client.Entries(),
              (std::vector<Variant>{Variant("section"), Variant(int32_t{3}), Variant(2.5),
                                    Variant(), Variant("answer"), Variant(Date{45000.25})}));
}

TEST(DataBufferWire, ClearRewindAndAFailedReadReplayAsTheyHappened) {
    DataBufferImpl client;
    client.WriteText("old");
    OverTheWire(client, [](DataBuffer& b) {
        b.Clear();
        b.WriteLong(1);
        b.WriteLong(2);
        b.Rewind();
        (void)b.ReadLong();
        EXPECT_THROW(b.ReadText(), RuntimeError);  // a failed read moves nothing
    });
    EXPECT_EQ(client.Entries(), (std::vector<Variant>{Variant(int32_t{1}), Variant(int32_t{2})}));
    EXPECT_EQ(client.Position(), 1u);
    EXPECT_EQ(client.Count(), 2);
}

}  // namespace
}  // namespace zuno::testing
