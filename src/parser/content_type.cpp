/*
 * Parses a Content-Type-style header value. The value is unfolded, the type/subtype is taken from
 * before the first ';', and the rest goes to GMime's parameter parser. Names are lower-cased and
 * values pass through sanitize_utf8. param() searches linearly, so a repeated name yields its
 * first value.
 */
#include "parser/content_type.hpp"

#include "json/utf8.hpp"
#include "parser/gmime_support.hpp"
#include "parser/header_block.hpp"

namespace ostrel::parser {

const std::string* ContentType::param(std::string_view name) const {
  for (const auto& [k, v] : params) {
    if (k == name) return &v;
  }
  return nullptr;
}

namespace {

void read_params(std::string_view text, ContentType& ct) {
  std::string s(text);
  GMimeParamList* list = g_mime_param_list_parse(gmime_options(), s.c_str());
  if (!list) return;
  int n = g_mime_param_list_length(list);
  for (int i = 0; i < n; ++i) {
    GMimeParam* p = g_mime_param_list_get_parameter_at(list, i);
    const char* name = g_mime_param_get_name(p);
    const char* value = g_mime_param_get_value(p);
    // Parameters without a name are skipped; a missing value becomes an empty string.
    if (!name) continue;
    ct.params.emplace_back(to_lower(name), sanitize_utf8(value ? value : ""));
  }
  // The list is released here, after its strings have been copied into ct.
  g_object_unref(list);
}

}  // namespace

std::optional<ContentType> parse_content_type(std::string_view raw_value) {
  std::string value = unfold(raw_value);
  std::string_view v = value;
  std::size_t semi = v.find(';');
  std::string_view mime = trim(v.substr(0, semi));
  std::size_t slash = mime.find('/');
  ContentType ct;
  ct.type = to_lower(trim(mime.substr(0, slash)));
  // Values such as "; charset=x" or "/html" have an empty type and give no result.
  if (ct.type.empty()) return std::nullopt;
  if (slash != std::string_view::npos) {
    std::string sub = to_lower(trim(mime.substr(slash + 1)));
    // "text/" leaves subtype as none, the same as plain "text".
    if (!sub.empty()) ct.subtype = std::move(sub);
  }
  if (semi != std::string_view::npos) read_params(v.substr(semi + 1), ct);
  return ct;
}

}  // namespace ostrel::parser
