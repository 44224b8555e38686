/*
 * Turns the four handshake and call messages into bytes and back, and cuts a byte stream into
 * frames. One generic function per message names its members in order. Run with a MessageWriter it
 * encodes and with a MessageReader it decodes, so both directions share one layout. The bytes
 * themselves go through WireWriter and WireReader, whose Put and Get methods must stay mirror
 * images. Frame adds the length prefix that FrameAssembler later strips before a body is decoded.
 */
#include "platform/wire/WireProtocol.h"

#include <bit>
#include <cstring>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/wire/WireCodec.h"

namespace zuno {
namespace {

// Being noreturn lets GetVariant end in this call without a return value after it.
[[noreturn]] void Malformed(const std::string& what) {
    Raise(ErrorNumbers::kBadFileFormat, "Malformed wire message: " + what);
}

// A message's members in order, one function for both ways (WireCodec::FieldWriter), with the
// parts of a message that are not a member: the magic it begins with, and the bytes that end a
// request or a reply (a method's arguments or results, read by the method's codecs).
class MessageWriter : public WireCodec::FieldWriter {
  public:
    using FieldWriter::FieldWriter;
    using FieldWriter::operator();
    // The magic goes out as bare bytes without a length, unlike a text.
    void Magic(const char* /*message*/) {
        for (char c : WireProtocol::kMagic) out_.PutU8(static_cast<uint8_t>(c));
    }
    void Rest(const std::string& bytes) { out_.PutRaw(bytes); }
    // Nothing to write; it exists so that one member function serves both writer and reader.
    void End() {}
};

class MessageReader : public WireCodec::FieldReader {
  public:
    using FieldReader::FieldReader;
    using FieldReader::operator();
    void Magic(const char* message) {
        for (char expected : WireProtocol::kMagic)
            if (in_.GetU8() != static_cast<uint8_t>(expected))
                Malformed(std::string(message) + " without the protocol's magic");
    }
    // The reader's view points into the caller's body, so the bytes are copied for the message to
    // outlive it.
    void Rest(std::string& bytes) { bytes = std::string(in_.Rest()); }
    void End() { in_.ExpectEnd(); }
};

// A greeting of another version carries its magic and version only, so that it is always
// understood well enough to be refused.
constexpr auto kHello = [](auto& hello, auto& field) {
    field.Magic("a greeting");
    field(hello.version);
    // When reading, the version has just been filled in from the wire, so it must come before this
    // test. Returning ahead of End leaves whatever another version put after it unread instead of
    // raising on it.
    if (hello.version != WireProtocol::kVersion) return;
    field(hello.className);
    field.End();
};

constexpr auto kWelcome = [](auto& welcome, auto& field) {
    field.Magic("a welcome");
    field(welcome.version);
    if (welcome.version != WireProtocol::kVersion) return;
    WireCodec::Each(field, welcome.accepted, welcome.pid, welcome.interfaceId, welcome.text);
    field.End();
};

constexpr auto kRequest = [](auto& request, auto& field) {
    WireCodec::Each(field, request.call, request.method, request.tick);
    // Takes everything that is left, so it must stay last, and no End check is needed.
    field.Rest(request.args);
};

constexpr auto kReply = [](auto& reply, auto& field) {
    WireCodec::Each(field, reply.call, reply.raised);
    // The reader sets `raised` in the line above, so the flag has to precede this test. A
    // successful reply spends 5 bytes (call and flag) before its results.
    if (reply.raised) WireCodec::Each(field, reply.number, reply.text);
    field.Rest(reply.results);
};

template <class Message, class Fields>
std::string Written(const Message& message, Fields fields) {
    WireWriter out;
    MessageWriter writer(out);
    fields(message, writer);
    return out.Take();
}

template <class Message, class Fields>
Message Read(std::string_view body, Fields fields) {
    WireReader in(body);
    MessageReader reader(in);
    // Members the layout skips keep their defaults, such as an empty class name in a greeting of
    // another version.
    Message message;
    fields(message, reader);
    return message;
}

}  // namespace

void WireWriter::PutU16(uint16_t v) {
    PutU8(static_cast<uint8_t>(v));
    PutU8(static_cast<uint8_t>(v >> 8));
}

void WireWriter::PutU32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) PutU8(static_cast<uint8_t>(v >> shift));
}

// Shifts the unsigned form, which keeps the bit pattern: -1 becomes eight bytes of 0xFF.
void WireWriter::PutI64(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8) PutU8(static_cast<uint8_t>(u >> shift));
}

void WireWriter::PutDouble(double v) { PutI64(static_cast<int64_t>(std::bit_cast<uint64_t>(v))); }

void WireWriter::PutText(std::string_view text) {
    // Tested before the size is narrowed to 32 bits. A text of exactly kMaxFrame passes here, but
    // its 4-byte length then makes the body too long for Frame.
    if (text.size() > WireProtocol::kMaxFrame)
        Raise(ErrorNumbers::kInvalidProcedureCall, "A text too long for one wire message");
    PutU32(static_cast<uint32_t>(text.size()));
    bytes_.append(text);
}

void WireWriter::PutVariant(const Variant& v) {
    const ValueType type = v.Type();
    // The type byte goes first because GetVariant picks the value's form by it. A new type needs a
    // case in both switches.
    PutU8(static_cast<uint8_t>(type));
    switch (type) {
        case ValueType::Empty:
            break;
        case ValueType::Boolean:
            PutBool(v.AsBool());
            break;
        case ValueType::Number:
            PutDouble(v.AsDouble());
            break;
        case ValueType::Long:
            PutI32(v.AsLong());
            break;
        case ValueType::Text:
            PutText(v.AsText());
            break;
        case ValueType::Date:
            PutDouble(v.AsDate().serial);
            break;
    }
}

std::string_view WireReader::Take(size_t n, const char* what) {
    // Since pos_ never passes the end, the subtraction cannot wrap, whereas pos_ + n might. With
    // 10 bytes, position 8 and n = 4, 2 < 4 raises and the position stays put.
    if (body_.size() - pos_ < n) Malformed(std::string("the message ends inside ") + what);
    std::string_view bytes = body_.substr(pos_, n);
    pos_ += n;
    return bytes;
}

uint8_t WireReader::GetU8() { return static_cast<uint8_t>(Take(1, "a byte")[0]); }

uint16_t WireReader::GetU16() {
    std::string_view b = Take(2, "a number");
    // Each char goes through uint8_t first; where char is signed, 0x80 would otherwise extend its
    // sign over the other byte.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8));
}

uint32_t WireReader::GetU32() {
    std::string_view b = Take(4, "a number");
    uint32_t v = 0;
    // Starts at the last, most significant byte: 34 12 00 00 gives 0x1234.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return v;
}

int64_t WireReader::GetI64() {
    std::string_view b = Take(8, "a number");
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return static_cast<int64_t>(v);
}

bool WireReader::GetBool() {
    const uint8_t b = GetU8();
    if (b > 1) Malformed("a Boolean of value " + std::to_string(b));
    return b == 1;
}

double WireReader::GetDouble() { return std::bit_cast<double>(static_cast<uint64_t>(GetI64())); }

std::string WireReader::GetText() {
    const uint32_t n = GetU32();
    // Take checks the length against the bytes present before the string is built, so a huge false
    // length raises without allocating.
    return std::string(Take(n, "a text"));
}

Variant WireReader::GetVariant() {
    const uint8_t type = GetU8();
    switch (static_cast<ValueType>(type)) {
        case ValueType::Empty:
            return Variant();
        case ValueType::Boolean:
            return Variant(GetBool());
        case ValueType::Number:
            return Variant(GetDouble());
        case ValueType::Long:
            return Variant(GetI32());
        case ValueType::Text:
            return Variant(GetText());
        case ValueType::Date:
            return Variant(Date{GetDouble()});
    }
    // Reached only by a type byte that matches no case.
    Malformed("a value of unknown type " + std::to_string(type));
}

std::string_view WireReader::Rest() {
    std::string_view rest = body_.substr(pos_);
    pos_ = body_.size();
    return rest;
}

void WireReader::ExpectEnd() const {
    if (!AtEnd()) Malformed(std::to_string(body_.size() - pos_) + " byte(s) left over");
}

namespace WireProtocol {

std::string Encode(const WireHello& hello) { return Written(hello, kHello); }
std::string Encode(const WireWelcome& welcome) { return Written(welcome, kWelcome); }
std::string Encode(const WireRequest& request) { return Written(request, kRequest); }
std::string Encode(const WireReply& reply) { return Written(reply, kReply); }
WireHello DecodeHello(std::string_view body) { return Read<WireHello>(body, kHello); }
WireWelcome DecodeWelcome(std::string_view body) { return Read<WireWelcome>(body, kWelcome); }
WireRequest DecodeRequest(std::string_view body) { return Read<WireRequest>(body, kRequest); }
WireReply DecodeReply(std::string_view body) {
    WireReply reply = Read<WireReply>(body, kReply);
    // Error number 0 means success to every caller that traps errors: a raised reply without a
    // number would report a failed call as done.
    if (reply.raised && reply.number == 0) Malformed("a raised reply without an error number");
    return reply;
}

}  // namespace WireProtocol

// Returns false, with the pending bytes untouched, until a whole frame is there. One Feed may
// complete several frames, so call it until it returns false.
bool FrameAssembler::Next(std::string& body) {
    if (pending_.size() < 4) return false;
    WireReader header(std::string_view(pending_).substr(0, 4));
    const uint32_t length = header.GetU32();
    // Checked as soon as the header is in, before waiting for a body that long. The bytes stay
    // pending, so calling again raises again.
    if (length > WireProtocol::kMaxFrame)
        Malformed("a frame of " + std::to_string(length) + " bytes");
    // With 6 bytes pending and a length of 5, only 2 body bytes are there, so it waits. A length
    // of 0 passes at once and yields an empty body.
    if (pending_.size() - 4 < length) return false;
    body.assign(pending_, 4, length);
    // Drops the header and body just copied; the start of a following frame moves to the front.
    pending_.erase(0, 4 + static_cast<size_t>(length));
    return true;
}

std::string Frame(std::string_view body) {
    // The same limit as in FrameAssembler::Next, so a frame built here is never refused there for
    // its length.
    if (body.size() > WireProtocol::kMaxFrame)
        Raise(ErrorNumbers::kInvalidProcedureCall, "A message too long for one wire frame");
    WireWriter out;
    out.PutU32(static_cast<uint32_t>(body.size()));
    out.PutRaw(body);
    return out.Take();
}

}  // namespace zuno
