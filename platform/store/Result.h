#pragma once

#include "platform/foundation/Error.h"

#include <optional>
#include <utility>

namespace store {

// A value or the error that kept it from being made.
template <class T>
struct Result {
    T value{};
    std::optional<fnd::Error> error;

    Result() = default;
    Result(T v) : value(std::move(v)) {} // NOLINT: implicit on purpose
    Result(fnd::Error e) : error(std::move(e)) {} // NOLINT

    bool ok() const { return !error.has_value(); }
    explicit operator bool() const { return ok(); }
};

} // namespace store
