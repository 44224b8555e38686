#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/wire/WireProtocol.h"

namespace zuno {

// How one value of a remote method's arguments or results travels: its C++ type (Value), the
// words the protocol's description uses for it (kKind), and its encoding (Put, Get). Get raises
// bad file format (321) for a malformed value, as WireReader does.
namespace WireCodec {

// A kind's words as a template argument.
template <size_t N>
struct Kind {
    constexpr Kind(const char (&words)[N]) { std::copy_n(words, N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
    char text[N];
};

// A value that WireWriter and WireReader carry themselves.
template <class T, Kind kind, auto put, auto get>
struct Scalar {
    using Value = T;
    static constexpr std::string_view kKind = kind.View();
    static void Put(WireWriter& out, const T& v) { (out.*put)(v); }
    static T Get(WireReader& in) { return (in.*get)(); }
};

using Bool = Scalar<bool, "Boolean", &WireWriter::PutBool, &WireReader::GetBool>;
using I32 = Scalar<int32_t, "i32", &WireWriter::PutI32, &WireReader::GetI32>;
using I64 = Scalar<int64_t, "i64", &WireWriter::PutI64, &WireReader::GetI64>;
using Double = Scalar<double, "double", &WireWriter::PutDouble, &WireReader::GetDouble>;
using Text = Scalar<std::string, "text", &WireWriter::PutText, &WireReader::GetText>;

// A value's words in the description: its kind, then what it is ("text command"), unless the
// codec words it itself.
template <class Codec>
std::string Describe(std::string_view what) {
    if constexpr (requires { Codec::Describe(what); }) {
        return Codec::Describe(what);
    } else {
        std::string words(Codec::kKind);
        if (!what.empty()) words.append(" ").append(what);
        return words;
    }
}

// The members of a struct, one after the other. The struct's namespace declares
// `WireFields(Self& value, Field&& field)`, calling field(member) for every member in its order on
// the wire, and field(member, last, "what") for an enumeration, whose values run from 0 to last;
// the same function writes (Self const) and reads. Numbers go as their own width (uint64_t as an
// i64), enumerations as a u8, texts as texts.
class FieldWriter {
  public:
    explicit FieldWriter(WireWriter& out) : out_(out) {}
    void operator()(bool v) { out_.PutBool(v); }
    void operator()(uint16_t v) { out_.PutU16(v); }
    void operator()(uint32_t v) { out_.PutU32(v); }
    void operator()(int32_t v) { out_.PutI32(v); }
    void operator()(int64_t v) { out_.PutI64(v); }
    void operator()(uint64_t v) { out_.PutI64(static_cast<int64_t>(v)); }
    void operator()(double v) { out_.PutDouble(v); }
    void operator()(const std::string& v) { out_.PutText(v); }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E v, E /*last*/, const char* /*what*/) { out_.PutU8(static_cast<uint8_t>(v)); }

  protected:
    WireWriter& out_;
};

class FieldReader {
  public:
    explicit FieldReader(WireReader& in) : in_(in) {}
    void operator()(bool& v) { v = in_.GetBool(); }
    void operator()(uint16_t& v) { v = in_.GetU16(); }
    void operator()(uint32_t& v) { v = in_.GetU32(); }
    void operator()(int32_t& v) { v = in_.GetI32(); }
    void operator()(int64_t& v) { v = in_.GetI64(); }
    void operator()(uint64_t& v) { v = static_cast<uint64_t>(in_.GetI64()); }
    void operator()(double& v) { v = in_.GetDouble(); }
    void operator()(std::string& v) { v = in_.GetText(); }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E& v, E last, const char* what) {
        const uint8_t code = in_.GetU8();
        if (code > static_cast<uint8_t>(last))
            Raise(ErrorNumbers::kBadFileFormat,
                  std::string("unknown ") + what + " " + std::to_string(code));
        v = static_cast<E>(code);
    }

  protected:
    WireReader& in_;
};

// The kinds of a struct's members in their order, for its description: "double", "u8", ...;
// in the words of the values' codecs.
class FieldKinds {
  public:
    void operator()(bool) { kinds_.emplace_back(Bool::kKind); }
    void operator()(uint16_t) { kinds_.push_back("u16"); }
    void operator()(uint32_t) { kinds_.push_back("u32"); }
    void operator()(int32_t) { kinds_.emplace_back(I32::kKind); }
    void operator()(int64_t) { kinds_.emplace_back(I64::kKind); }
    void operator()(uint64_t) { kinds_.emplace_back(I64::kKind); }
    void operator()(double) { kinds_.emplace_back(Double::kKind); }
    void operator()(const std::string&) { kinds_.emplace_back(Text::kKind); }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E, E last, const char* /*what*/) {
        kinds_.push_back("u8 (0 to " + std::to_string(static_cast<int>(last)) + ")");
    }
    const std::vector<std::string>& Kinds() const { return kinds_; }

  private:
    std::vector<std::string> kinds_;
};

// field(member) for each member in turn.
template <class Field, class... Members>
void Each(Field& field, Members&... members) {
    (field(members), ...);
}

// A struct as its members (see FieldWriter); a codec names its kind: struct FaultValue :
// Fields<Fault> { static constexpr std::string_view kKind = "fault"; }.
template <class T>
struct Fields {
    using Value = T;
    static void Put(WireWriter& out, const T& value) { WireFields(value, FieldWriter(out)); }
    static T Get(WireReader& in) {
        T value{};
        WireFields(value, FieldReader(in));
        return value;
    }
};

// A u32 count, then that many items.
template <class Item>
struct List {
    using Value = std::vector<typename Item::Value>;
    static std::string Describe(std::string_view what) {
        return "u32 count, " + WireCodec::Describe<Item>(what);
    }
    static void Put(WireWriter& out, const Value& items) {
        out.PutU32(static_cast<uint32_t>(items.size()));
        for (const auto& item : items) Item::Put(out, item);
    }
    // The count is not trusted for room: every item read must be in the message.
    static Value Get(WireReader& in) {
        Value items;
        for (uint32_t n = in.GetU32(); n > 0; --n) items.push_back(Item::Get(in));
        return items;
    }
};

}  // namespace WireCodec
}  // namespace zuno
