#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/wire/RemoteMethod.h"

namespace zuno {

// One method as its interface's table holds it on the serving side: number, name, the words for
// its arguments and results (the protocol's description is checked against them), and how a
// call of it is served on an `Object`. `serve` reads the arguments whole and writes the results;
// a method that raises answers with no results, unless `resultsWhenRaised` (a buffer's changes
// reach the client also when the method failed).
template <class Object>
struct ServedMethod {
    uint16_t number = 0;
    std::string_view name;
    std::string arguments;
    std::string results;
    std::function<void(Object&, WireReader& args, WireWriter& results)> serve;
    bool resultsWhenRaised = false;
};

// The row of `method` as far as its declaration tells it: all but how it is served.
template <class Object, class Args, class Results>
ServedMethod<Object> RowOf(const RemoteMethod<Args, Results>& method) {
    ServedMethod<Object> row;
    row.number = method.number;
    row.name = method.name;
    row.arguments = method.arguments.Describe();
    row.results = method.results.Describe();
    return row;
}

// Serves `method` by handler(object, arguments...), which returns its one result, a tuple of its
// results, or nothing when it has none. Arguments malformed or left over raise 321 before the
// handler is called.
template <class Object, class... A, class... R, class Handler>
ServedMethod<Object> Serve(const RemoteMethod<WireValues<A...>, WireValues<R...>>& method,
                           Handler handler) {
    ServedMethod<Object> row = RowOf<Object>(method);
    row.serve = [handler](Object& object, WireReader& in, WireWriter& out) {
        auto args = WireValues<A...>::Get(in);
        in.ExpectEnd();
        auto call = [&](auto&... values) { return handler(object, values...); };
        if constexpr (sizeof...(R) == 0) {
            std::apply(call, args);
        } else if constexpr (sizeof...(R) == 1) {
            WireValues<R...>::Put(out, std::apply(call, args));
        } else {
            const auto results = std::apply(call, args);
            std::apply([&](const auto&... r) { WireValues<R...>::Put(out, r...); }, results);
        }
    };
    return row;
}

// The serving side of one interface: its table of methods, numbered 1, 2, ... in order, from
// which a request's dispatch and the methods' names come.
template <class Object>
class StubTable {
  public:
    // How a number the table does not know is answered: this error, its text followed by
    // "method N".
    struct Unknown {
        int32_t number;
        std::string text;
    };

    StubTable(std::vector<ServedMethod<Object>> methods, Unknown unknown)
        : methods_(std::move(methods)), unknown_(std::move(unknown)) {
        for (size_t i = 0; i < methods_.size(); ++i)
            if (methods_[i].number != i + 1)
                Raise(ErrorNumbers::kInvalidProcedureCall,
                      "The method " + std::string(methods_[i].name) + " is not numbered " +
                          std::to_string(i + 1) + " in its table");
    }

    const std::vector<ServedMethod<Object>>& Methods() const { return methods_; }

    const ServedMethod<Object>* Find(uint16_t number) const {
        return number >= 1 && number <= methods_.size() ? &methods_[number - 1] : nullptr;
    }

    // The method's name ("PollCommand"), or "method N" for a number the table does not know.
    std::string MethodName(uint16_t number) const {
        const ServedMethod<Object>* row = Find(number);
        return row ? std::string(row->name) : "method " + std::to_string(number);
    }

    // The reply to `request`: its call number, and the method's results or the error it raised
    // (a run-time error with its number, anything else as invalid procedure call, 5).
    WireReply Dispatch(Object& object, const WireRequest& request) const {
        WireReply reply;
        reply.call = request.call;
        WireReader args(request.args);
        WireWriter results;
        const ServedMethod<Object>* row = Find(request.method);
        auto fail = [&](int32_t number, const std::string& text) {
            reply.raised = true;
            reply.number = number;
            reply.text = text;
            reply.results = row && row->resultsWhenRaised ? results.Take() : std::string();
        };
        try {
            if (!row) Raise(unknown_.number, unknown_.text + MethodName(request.method));
            row->serve(object, args, results);
            reply.results = results.Take();
        } catch (const RuntimeError& e) {
            fail(e.Number(), e.Text());
        } catch (const std::exception& e) {
            fail(ErrorNumbers::kInvalidProcedureCall, e.what());
        }
        return reply;
    }

  private:
    std::vector<ServedMethod<Object>> methods_;
    Unknown unknown_;
};

}  // namespace zuno
