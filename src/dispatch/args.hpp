#pragma once
// Reading one command's arguments. A failure ends the call with
// "invalid args `{key}` for command `{name}`: {reason}" before the command runs; readers throw
// ArgumentError, which the dispatcher turns into that answer.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/json_read.hpp"

namespace ostrel {

struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class Fn>
using ReadValue =
    std::decay_t<decltype(std::declval<Fn>()(std::declval<const nlohmann::json&>()).value())>;

class Args {
 public:
  Args(std::string_view command, const nlohmann::json& args) : cmd_(command), args_(args) {}

  std::string text(std::string_view key) const { return get(key, jsonr::text); }
  std::uint32_t u32(std::string_view key) const { return get(key, jsonr::u32); }
  std::int64_t i64(std::string_view key) const { return get(key, jsonr::i64); }
  std::vector<std::uint32_t> u32_list(std::string_view key) const {
    return get(key, jsonr::u32_list);
  }
  std::vector<std::string> text_list(std::string_view key) const {
    return get(key, jsonr::text_list);
  }
  std::optional<std::uint32_t> optional_u32(std::string_view key) const {
    return optional(key, jsonr::u32);
  }
  // Any JSON value, passed on unchanged; the key must be present.
  nlohmann::json any(std::string_view key) const;

  // A record read by its own reader: Fn(const json&) -> Result<T, std::string>.
  template <class Fn>
  ReadValue<Fn> get(std::string_view key, Fn reader) const {
    const nlohmann::json& v = require(key);
    auto r = reader(v);
    if (!r) throw ArgumentError(frame(key, r.error()));
    return std::move(r).value();
  }
  template <class Fn>
  std::optional<ReadValue<Fn>> optional(std::string_view key, Fn reader) const {
    const nlohmann::json* v = lookup(key);
    if (!v || v->is_null()) return std::nullopt;
    auto r = reader(*v);
    if (!r) throw ArgumentError(frame(key, r.error()));
    return std::move(r).value();
  }

  std::string frame(std::string_view key, std::string_view reason) const;

 private:
  const nlohmann::json* lookup(std::string_view key) const;
  const nlohmann::json& require(std::string_view key) const;

  std::string_view cmd_;
  const nlohmann::json& args_;
};

}  // namespace ostrel
