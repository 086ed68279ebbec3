#pragma once
// Typed reading of JSON values with the reader's own messages ("invalid type: null, expected a
// string", "missing field `host`"), shared by the dispatcher and every record reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"

namespace ostrel::jsonr {

using json = nlohmann::json;
template <class T>
using Read = Result<T, std::string>;

// How the reader names a value it did not expect: "null", "boolean `true`", "integer `-1`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const json& v);
std::string invalid_type(const json& v, std::string_view expected);
std::string invalid_value(const json& v, std::string_view expected);
std::string missing_field(std::string_view field);
std::string unknown_variant(std::string_view got, std::initializer_list<std::string_view> allowed);

Read<std::string> text(const json& v);
Read<bool> boolean(const json& v);
Read<std::uint16_t> u16(const json& v);
Read<std::uint32_t> u32(const json& v);
Read<std::int64_t> i64(const json& v);
Read<std::vector<std::uint32_t>> u32_list(const json& v);
Read<std::vector<std::string>> text_list(const json& v);

// Field access inside a record: a missing required field is "missing field `name`"; an absent
// or null optional field is none.
class Fields {
 public:
  Fields(const json& object) : obj_(object) {}
  const json* find(std::string_view key) const;

  template <class T, class Fn>
  Read<T> required(std::string_view key, Fn reader) const {
    const json* v = find(key);
    if (!v) return fail(missing_field(key));
    return reader(*v);
  }
  template <class T, class Fn>
  Read<std::optional<T>> optional(std::string_view key, Fn reader) const {
    const json* v = find(key);
    if (!v || v->is_null()) return std::optional<T>{};
    auto r = reader(*v);
    if (!r) return fail(std::move(r).error());
    return std::optional<T>{std::move(r).value()};
  }

 private:
  const json& obj_;
};

// The map check every record reader starts with: "invalid type: …, expected struct Name".
Read<Unit> expect_struct(const json& v, std::string_view name);

}  // namespace ostrel::jsonr
