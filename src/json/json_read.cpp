/*
 * Reads typed values out of nlohmann JSON and words failures as fixed message texts. describe
 * names the offending value, and invalid_type, invalid_value, missing_field and unknown_variant
 * wrap it into a message. The scalar readers check the JSON kind first and then the range. The
 * list readers stop at the first bad element and return its message. Fields looks keys up in an
 * object for record readers and yields no field when the value is not an object.
 */
#include "json/json_read.hpp"

#include <cmath>
#include <limits>
#include <sstream>

namespace ostrel::jsonr {

namespace {

std::string float_text(double d) {
  // Whole numbers below 1e16 print with one decimal, so 3.0 reads "3.0" rather than "3".
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e16) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << d;
    return s.str();
  }
  std::ostringstream s;
  s.precision(17);
  s << d;
  std::string out = s.str();
  // shortest form that reads back the same value
  for (int p = 1; p <= 17; ++p) {
    std::ostringstream t;
    t.precision(p);
    t << d;
    // Tries precisions 1 to 17 in turn: 0.1 stops at precision 1, while NaN never compares equal
    // and falls through to the 17-digit text.
    if (std::stod(t.str()) == d) return t.str();
  }
  return out;
}

template <class T>
Read<T> unsigned_in_range(const json& v, std::string_view name) {
  if (!v.is_number_integer()) return fail(invalid_type(v, name));
  // A negative integer is a wrong value, not a wrong type: -1 for u16 gives "invalid value:
  // integer `-1`, expected u16".
  if (!v.is_number_unsigned() && v.get<std::int64_t>() < 0) return fail(invalid_value(v, name));
  auto n = v.get<std::uint64_t>();
  // 70000 for u16 exceeds 65535 and is an invalid value, while a float such as 5.0 already failed
  // above as an invalid type.
  if (n > std::numeric_limits<T>::max()) return fail(invalid_value(v, name));
  return static_cast<T>(n);
}

}  // namespace

std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + float_text(v.get<double>()) + "`";
    case json::value_t::string:
      // Dumping through json adds the quotes and escapes special characters inside the message.
      return "string " + json(v.get<std::string>()).dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const json& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

std::string invalid_value(const json& v, std::string_view expected) {
  return "invalid value: " + describe(v) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}

std::string unknown_variant(std::string_view got, std::initializer_list<std::string_view> allowed) {
  std::string out = "unknown variant `" + std::string(got) + "`, expected ";
  std::vector<std::string_view> names(allowed);
  // One name reads `a`, two read `a` or `b`, and more read one of `a`, `b`, `c`. An empty list
  // takes the last form and ends right after "one of ".
  if (names.size() == 1) return out + "`" + std::string(names[0]) + "`";
  if (names.size() == 2) {
    return out + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  }
  out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += (i ? ", `" : "`") + std::string(names[i]) + "`";
  }
  return out;
}

Read<std::string> text(const json& v) {
  if (!v.is_string()) return fail(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Read<bool> boolean(const json& v) {
  if (!v.is_boolean()) return fail(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

Read<std::uint16_t> u16(const json& v) {
  return unsigned_in_range<std::uint16_t>(v, "u16");
}
Read<std::uint32_t> u32(const json& v) {
  return unsigned_in_range<std::uint32_t>(v, "u32");
}

Read<std::int64_t> i64(const json& v) {
  // nlohmann counts unsigned numbers as integers too, so the signed case has to exclude them
  // first.
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    // Unsigned values above 9223372036854775807 do not fit and are reported as invalid values.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return fail(invalid_value(v, "i64"));
    return static_cast<std::int64_t>(n);
  }
  return fail(invalid_type(v, "i64"));
}

Read<std::vector<std::uint32_t>> u32_list(const json& v) {
  if (!v.is_array()) return fail(invalid_type(v, "a sequence"));
  std::vector<std::uint32_t> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto n = u32(item);
    // The first bad element ends the read with its own message, which carries no index.
    if (!n) return fail(std::move(n).error());
    out.push_back(*n);
  }
  return out;
}

Read<std::vector<std::string>> text_list(const json& v) {
  if (!v.is_array()) return fail(invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    auto s = text(item);
    if (!s) return fail(std::move(s).error());
    out.push_back(std::move(s).value());
  }
  return out;
}

const json* Fields::find(std::string_view key) const {
  // A non-object yields no field, so required reports it missing and optional answers none;
  // expect_struct is what reports the type error.
  if (!obj_.is_object()) return nullptr;
  auto it = obj_.find(key);
  return it == obj_.end() ? nullptr : &*it;
}

Read<Unit> expect_struct(const json& v, std::string_view name) {
  // The expected text names the record, giving for example "invalid type: null, expected struct
  // Name".
  if (!v.is_object()) return fail(invalid_type(v, "struct " + std::string(name)));
  return Unit{};
}

}  // namespace ostrel::jsonr
