#pragma once
// Reading a record given as a JSON object (keys by name, unknown keys skipped) or as a JSON
// array (values by position), with the reader's texts: "missing field `to`",
// "invalid length 4, expected struct OutgoingMessage with 9 elements".

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/json_read.hpp"

namespace ostrel::jsonr {

template <class Fn>
using ReadValue = std::decay_t<decltype(std::declval<Fn>()(std::declval<const json&>()).value())>;

struct FieldSpec {
  std::string_view key;
  // Whether the record fails without the key (object form) or without the element (array form).
  bool required;
  bool required_in_array;
  std::function<Read<Unit>(const json&)> read;
};

Read<Unit> read_record(const json& v, std::string_view name, const std::vector<FieldSpec>& fields);

// Stores a reader's value into `out`: the usual body of a FieldSpec::read.
template <class T, class Fn>
std::function<Read<Unit>(const json&)> into(T& out, Fn reader) {
  return [&out, reader](const json& v) -> Read<Unit> {
    auto r = reader(v);
    if (!r) return fail(std::move(r).error());
    out = std::move(r).value();
    return Unit{};
  };
}

// The same for a field where null means absent.
template <class T, class Fn>
std::function<Read<Unit>(const json&)> into_optional(std::optional<T>& out, Fn reader) {
  return [&out, reader](const json& v) -> Read<Unit> {
    if (v.is_null()) {
      out.reset();
      return Unit{};
    }
    auto r = reader(v);
    if (!r) return fail(std::move(r).error());
    out = std::move(r).value();
    return Unit{};
  };
}

// A JSON array read element by element ("a sequence"); the first bad element fails the list.
template <class Fn>
auto list_of(Fn reader) {
  return [reader](const json& v) -> Read<std::vector<ReadValue<Fn>>> {
    if (!v.is_array()) return fail(invalid_type(v, "a sequence"));
    std::vector<ReadValue<Fn>> out;
    out.reserve(v.size());
    for (const auto& item : v) {
      auto r = reader(item);
      if (!r) return fail(std::move(r).error());
      out.push_back(std::move(r).value());
    }
    return out;
  };
}

}  // namespace ostrel::jsonr
