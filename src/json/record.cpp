/*
 * Reads a record from JSON in either of two shapes, chosen by the value's type: an object is
 * matched to the field specs by key, and an array is matched by position. Each FieldSpec's read
 * closure stores the value itself. These functions only decide which JSON value reaches which
 * field, and which shape or length error to report.
 */
#include "json/record.hpp"

#include <string>

namespace ostrel::jsonr {

namespace {

// Each key goes to the first spec with that key, and a key that no spec names is skipped. Required
// fields are checked only after every key has been read, so a bad value fails before a missing
// field is reported.
Read<Unit> read_object(const json& v, const std::vector<FieldSpec>& fields) {
  std::vector<bool> seen(fields.size(), false);
  for (auto it = v.begin(); it != v.end(); ++it) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].key != it.key()) continue;
      auto r = fields[i].read(it.value());
      if (!r) return r;
      seen[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return fail(missing_field(fields[i].key));
  }
  return Unit{};
}

Read<Unit> read_array(const json& v, std::string_view name, const std::vector<FieldSpec>& fields) {
  const std::string expecting =
      "struct " + std::string(name) + " with " + std::to_string(fields.size()) + " elements";
  // Element i feeds field i. A short array fails at the first missing element whose field is
  // required_in_array. With 9 fields and 4 elements, a required field 4 gives "invalid length 4,
  // expected struct … with 9 elements".
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i >= v.size()) {
      if (fields[i].required_in_array) {
        return fail("invalid length " + std::to_string(i) + ", expected " + expecting);
      }
      continue;
    }
    auto r = fields[i].read(v[i]);
    if (!r) return r;
  }
  // Extra elements are reported only after every field has been read successfully.
  if (v.size() > fields.size()) {
    return fail("invalid length " + std::to_string(v.size()) +
                ", expected fewer elements in array");
  }
  return Unit{};
}

}  // namespace

Read<Unit> read_record(const json& v, std::string_view name, const std::vector<FieldSpec>& fields) {
  if (v.is_object()) return read_object(v, fields);
  if (v.is_array()) return read_array(v, name, fields);
  return fail(invalid_type(v, "struct " + std::string(name)));
}

}  // namespace ostrel::jsonr
