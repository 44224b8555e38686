#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Export.h"
#include "platform/Variant.h"

namespace zuno {

// The messages between a client and a class served by an executable, over a local stream
// socket. Every message is a frame: a 4-byte little-endian body length, then the body. Numbers
// are little-endian, doubles their IEEE bits, texts a 4-byte length and the bytes. The first
// exchange is the handshake (Hello, then Welcome); after it every frame is a request or a reply.
namespace WireProtocol {
inline constexpr std::string_view kMagic = "ZUNOWIRE";
// The version of everything on the wire: the frames and messages here and every interface's
// payloads (its methods' arguments and results, RemoteMethod; the values they carry, WireCodec).
// Any change to a payload raises it, so that a peer from before (a server left running) is
// refused in words at the handshake instead of failing on a message it cannot read; the wire
// tables' test keeps the shape of every version. 1: the first; 2: the simulator settings carry
// the sample truth.
inline constexpr uint16_t kVersion = 2;
inline constexpr uint32_t kMaxFrame = 16u << 20;  // a longer frame is refused as malformed
inline constexpr int64_t kNoTick = -1;            // a request from a client in real time
}  // namespace WireProtocol

// Appends values to a message body.
class ZUNO_API WireWriter {
  public:
    void PutU8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void PutU16(uint16_t v);
    void PutU32(uint32_t v);
    void PutI32(int32_t v) { PutU32(static_cast<uint32_t>(v)); }
    void PutI64(int64_t v);
    void PutBool(bool v) { PutU8(v ? 1 : 0); }
    void PutDouble(double v);
    void PutText(std::string_view text);
    void PutVariant(const Variant& v);  // a type byte (the host value-type code), then the value
    void PutRaw(std::string_view bytes) { bytes_.append(bytes); }

    const std::string& Bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// Reads values from a message body in the order they were written. Anything short, too long or
// of an unknown kind raises bad file format (321) with a text saying what was malformed; the
// reader never reads outside the body.
class ZUNO_API WireReader {
  public:
    explicit WireReader(std::string_view body) : body_(body) {}

    uint8_t GetU8();
    uint16_t GetU16();
    uint32_t GetU32();
    int32_t GetI32() { return static_cast<int32_t>(GetU32()); }
    int64_t GetI64();
    bool GetBool();
    double GetDouble();
    std::string GetText();
    Variant GetVariant();
    std::string_view Rest();  // the unread bytes, which are then read

    bool AtEnd() const { return pos_ == body_.size(); }
    void ExpectEnd() const;  // raises when bytes are left over

  private:
    std::string_view Take(size_t n, const char* what);
    std::string_view body_;
    size_t pos_ = 0;
};

// The client's opening message: who it is talking to and in which protocol version.
struct ZUNO_API WireHello {
    uint16_t version = WireProtocol::kVersion;
    std::string className;  // the ProgID or CLSID the client asked for
};

// The server's answer to Hello. A server refuses a client of another version (and the client a
// server of another version); `text` then says why, and the connection ends.
struct ZUNO_API WireWelcome {
    uint16_t version = WireProtocol::kVersion;
    bool accepted = false;
    int32_t pid = 0;          // the serving process
    std::string interfaceId;  // the interface its objects implement ("ZUNO.Server.1")
    std::string text;
};

// One call: its number on the connection (from 1), the method, the client's tick and the
// method's arguments.
struct ZUNO_API WireRequest {
    uint32_t call = 0;
    uint16_t method = 0;
    int64_t tick = WireProtocol::kNoTick;
    std::string args;
};

// The answer to one call: the method's results, or the run-time error it raised (number and
// text) with whatever results the method leaves even when it fails (a buffer's changes).
struct ZUNO_API WireReply {
    uint32_t call = 0;
    bool raised = false;
    int32_t number = 0;
    std::string text;
    std::string results;
};

namespace WireProtocol {
// Encoding and decoding of the four messages; decoding raises 321 for a malformed body. A Hello
// or Welcome of another version decodes its version only, so that it can be refused clearly.
ZUNO_API std::string Encode(const WireHello& hello);
ZUNO_API std::string Encode(const WireWelcome& welcome);
ZUNO_API std::string Encode(const WireRequest& request);
ZUNO_API std::string Encode(const WireReply& reply);
ZUNO_API WireHello DecodeHello(std::string_view body);
ZUNO_API WireWelcome DecodeWelcome(std::string_view body);
ZUNO_API WireRequest DecodeRequest(std::string_view body);
ZUNO_API WireReply DecodeReply(std::string_view body);
}  // namespace WireProtocol

// Splits a byte stream into frame bodies, for a reader that takes whatever bytes arrived.
class ZUNO_API FrameAssembler {
  public:
    void Feed(std::string_view bytes) { pending_.append(bytes); }
    // The next complete body, if one is there; raises 321 for a frame longer than kMaxFrame.
    bool Next(std::string& body);
    bool Empty() const { return pending_.empty(); }
    size_t Pending() const { return pending_.size(); }  // bytes fed and not yet taken

  private:
    std::string pending_;
};

// A frame ready to send: the length prefix and the body.
ZUNO_API std::string Frame(std::string_view body);

}  // namespace zuno
