// What a function that gives a value, or nothing with an error beside it, gave: both held in one
// record, so that a test can call it inline and assert on either.
#pragma once

#include <optional>
#include <string>
#include <utility>

template <typename Value> struct ValueOrError {
    Value value{};     // default when there was an error
    std::string error; // empty when the value came
};

// Calls `give(error)`, which returns std::optional<Value> and sets `error` when it has none.
template <typename Value, typename Give> ValueOrError<Value> Take(Give&& give)
{
    ValueOrError<Value> result;
    std::optional<Value> value = std::forward<Give>(give)(result.error);
    if (value)
        result.value = std::move(*value);
    return result;
}
