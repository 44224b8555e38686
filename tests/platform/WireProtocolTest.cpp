// The wire protocol's messages: what one side writes the other reads back unchanged, and
// anything short, long or unknown is refused as malformed (321) without reading past the body.

#include <gtest/gtest.h>

#include <string>

#include "platform/wire/WireProtocol.h"
#include "tests/platform/Raised.h"

namespace zuno {
namespace {

using testing::ErrorOf;

// Encoding and decoding happen in one expression, so a field written and read in a different order
// or width shows up as a wrong value or as an error from the decoder.
TEST(WireProtocol, MessagesComeBackAsTheyWereWritten) {
    const WireHello hello = WireProtocol::DecodeHello(
        WireProtocol::Encode(WireHello{WireProtocol::kVersion, "ZUNO.Server"}));
    EXPECT_EQ(hello.className, "ZUNO.Server");

    const WireWelcome welcome = WireProtocol::DecodeWelcome(
        WireProtocol::Encode(WireWelcome{WireProtocol::kVersion, true, 4242, "ZUNO.Server.1", ""}));
    EXPECT_TRUE(welcome.accepted);
    EXPECT_EQ(welcome.pid, 4242);
    EXPECT_EQ(welcome.interfaceId, "ZUNO.Server.1");

    const WireRequest request =
        WireProtocol::DecodeRequest(WireProtocol::Encode(WireRequest{7, 17, -1, "args"}));
    EXPECT_EQ(request.call, 7u);
    EXPECT_EQ(request.method, 17);
    EXPECT_EQ(request.tick, -1);
    EXPECT_EQ(request.args, "args");

    const WireReply reply =
        WireProtocol::DecodeReply(WireProtocol::Encode(WireReply{7, true, 462, "gone", "r"}));
    EXPECT_TRUE(reply.raised);
    EXPECT_EQ(reply.number, 462);
    EXPECT_EQ(reply.text, "gone");
    EXPECT_EQ(reply.results, "r");

    // The values share one buffer and are read back in the order written, so one that takes too
    // few or too many bytes spoils those after it. The text is built with its length, 5, because
    // the zero byte inside would otherwise end it at "te".
    WireWriter out;
    for (const Variant& v : {Variant(), Variant(true), Variant(-0.125), Variant(int32_t{-7}),
                             Variant(std::string("te\0xt", 5)), Variant(Date{45000.5})})
        out.PutVariant(v);
    WireReader in(out.Bytes());
    EXPECT_TRUE(in.GetVariant().IsEmpty());
    EXPECT_EQ(in.GetVariant(), Variant(true));
    EXPECT_EQ(in.GetVariant(), Variant(-0.125));
    EXPECT_EQ(in.GetVariant(), Variant(int32_t{-7}));
    EXPECT_EQ(in.GetVariant(), Variant(std::string("te\0xt", 5)));
    EXPECT_EQ(in.GetVariant(), Variant(Date{45000.5}));
    in.ExpectEnd();
}

TEST(WireProtocol, AnOtherVersionDecodesItsVersionOnly) {
    WireWriter out;
    out.PutRaw(WireProtocol::kMagic);
    const uint16_t later = WireProtocol::kVersion + 1;
    out.PutU16(later);
    // This text fits the layout of neither message, so both decoders must stop after the version;
    // reading on would take its letters for a length or a Boolean.
    out.PutRaw("whatever a later version sends");
    EXPECT_EQ(WireProtocol::DecodeHello(out.Bytes()).version, later);
    EXPECT_EQ(WireProtocol::DecodeWelcome(out.Bytes()).version, later);
}

TEST(WireProtocol, MalformedBodiesAreRefused) {
    const std::string hello =
        WireProtocol::Encode(WireHello{WireProtocol::kVersion, "ZUNO.Server"});
    std::string badBool = WireProtocol::Encode(WireReply{1, false, 0, "", ""});
    // The call number fills bytes 0 to 3, so byte 4 is the raised flag, which may only be 0 or 1.
    badBool[4] = 2;
    // The wrong magic is eight characters long too, so the rest of the hello stays in place. The
    // short request holds call 1 in four bytes and method 17 (0x11) in two, then stops.
    struct Case {
        const char* name;
        std::string body;
        bool request;
    } cases[] = {
        {"no magic", "ZUNOWIRX" + hello.substr(8), false},
        {"cut inside the text", hello.substr(0, hello.size() - 2), false},
        {"bytes left over", hello + "x", false},
        {"a Boolean of 2", badBool, false},
        {"a request without its tick", std::string("\1\0\0\0\x11\0", 6), true},
        {"raised without an error number",
         WireProtocol::Encode(WireReply{1, true, 0, "failed", ""}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A request has no magic to know it by and needs the flag. The altered magic is matched as
        // well, or that body would go to DecodeReply and test nothing of the hello.
        if (c.request)
            EXPECT_EQ(ErrorOf([&] { WireProtocol::DecodeRequest(c.body); }), 321);
        else if (c.body.substr(0, 8) == "ZUNOWIRE" || c.body.substr(0, 8) == "ZUNOWIRX")
            EXPECT_EQ(ErrorOf([&] { WireProtocol::DecodeHello(c.body); }), 321);
        else
            EXPECT_EQ(ErrorOf([&] { WireProtocol::DecodeReply(c.body); }), 321);
    }
    WireWriter huge;
    huge.PutU32(0xFFFFFFFFu);  // a text longer than the body
    WireReader in(huge.Bytes());
    EXPECT_EQ(ErrorOf([&] { in.GetText(); }), 321);
    WireWriter unknown;
    unknown.PutU8(9);
    WireReader type(unknown.Bytes());
    EXPECT_EQ(ErrorOf([&] { type.GetVariant(); }), 321);
}

TEST(WireProtocol, FramesAreFoundWhateverPiecesTheBytesArriveIn) {
    const std::string stream = Frame("first") + Frame("") + Frame("third");
    FrameAssembler frames;
    std::vector<std::string> bodies;
    std::string body;
    // Fed byte by byte, even the length prefix arrives in pieces, and Next must return false until
    // a frame is whole. An empty body still counts as a frame.
    for (char c : stream) {
        frames.Feed(std::string(1, c));
        while (frames.Next(body)) bodies.push_back(body);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "", "third"}));
    EXPECT_TRUE(frames.Empty());

    WireWriter tooLong;
    // Only the length is fed, so the refusal has to come from the prefix alone, before any of the
    // body arrives.
    tooLong.PutU32(WireProtocol::kMaxFrame + 1);
    frames.Feed(tooLong.Bytes());
    EXPECT_EQ(ErrorOf([&] { frames.Next(body); }), 321);
}

}  // namespace
}  // namespace zuno
