#pragma once

#include <cstdint>
#include <optional>

#include "platform/Error.h"

namespace zuno::testing {

// The error a call raised, or nullopt when it returned normally.
template <class F>
std::optional<RuntimeError> RaisedBy(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    return std::nullopt;
}

template <class F>
std::optional<int32_t> ErrorOf(F&& f) {
    auto e = RaisedBy(std::forward<F>(f));
    return e ? std::optional<int32_t>(e->Number()) : std::nullopt;
}

}  // namespace zuno::testing
