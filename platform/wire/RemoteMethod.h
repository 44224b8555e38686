#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/Error.h"
#include "platform/wire/RemoteChannel.h"
#include "platform/wire/WireCodec.h"

namespace zuno {

// One side of a remote method, its arguments or its results: the codecs of its values in their
// order on the wire, and what each value is, for the description ("command").
template <class... Codecs>
struct WireValues {
    static constexpr size_t kCount = sizeof...(Codecs);
    using Tuple = std::tuple<typename Codecs::Value...>;

    std::array<std::string_view, kCount> what{};

    static void Put(WireWriter& out, const typename Codecs::Value&... values) {
        (Codecs::Put(out, values), ...);
    }
    // A braced list is evaluated in order, so the values are read as they were written.
    static Tuple Get(WireReader& in) { return Tuple{Codecs::Get(in)...}; }

    // "text command, text answer"; "—" for none.
    std::string Describe() const {
        if constexpr (kCount == 0) {
            return "—";
        } else {
            std::string words;
            size_t i = 0;
            ((words += (i > 0 ? ", " : "") + WireCodec::Describe<Codecs>(what[i]), ++i), ...);
            return words;
        }
    }
};

// How an interface's table writes a method's values: None, Of<Text, Text>.
namespace WireCodec {
using None = WireValues<>;
template <class... Codecs>
using Of = WireValues<Codecs...>;
}  // namespace WireCodec

// One method of a remote interface, the one statement of its form: its number (the protocol's:
// a method keeps its number, new ones are added at the end), its name, and the values it takes
// and gives. Changing any of them changes the payload, which raises WireProtocol::kVersion.
template <class Args, class Results>
struct RemoteMethod {
    uint16_t number;
    std::string_view name;
    Args arguments;
    Results results;

    constexpr operator uint16_t() const { return number; }  // the method of a request
};

// Calls `method` over the channel and returns its results: nothing, the one value, or a tuple of
// them. The server's raised error is raised here with its number and text; results that are
// short, of an unknown kind or followed by more bytes raise bad file format (321).
template <class... A, class... R>
auto Invoke(RemoteChannel& channel, const RemoteMethod<WireValues<A...>, WireValues<R...>>& method,
            const typename A::Value&... arguments) {
    WireWriter out;
    WireValues<A...>::Put(out, arguments...);
    const WireReply reply = channel.Call(method.number, out.Take());
    if (reply.raised) Raise(reply.number, reply.text);
    WireReader in(reply.results);
    if constexpr (sizeof...(R) == 0) {
        in.ExpectEnd();
    } else {
        auto results = WireValues<R...>::Get(in);
        in.ExpectEnd();
        if constexpr (sizeof...(R) == 1)
            return std::get<0>(std::move(results));
        else
            return results;
    }
}

}  // namespace zuno
