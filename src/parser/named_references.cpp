/*
 * Finds an HTML named reference by binary search in a table included at compile time; lower_bound
 * needs kReferences sorted by name in string_view order, and only an exact match counts.
 */
#include "parser/named_references.hpp"

#include <algorithm>
#include <iterator>

namespace ostrel::parser {

namespace {

struct NamedReference {
  std::string_view name;
  std::string_view text;
};

constexpr NamedReference kReferences[] = {
#include "parser/named_references.inc"
};

}  // namespace

std::optional<std::string_view> lookup_named_reference(std::string_view name) {
  auto it =
      std::lower_bound(std::begin(kReferences), std::end(kReferences), name,
                       [](const NamedReference& r, std::string_view n) { return r.name < n; });
  if (it == std::end(kReferences) || it->name != name) return std::nullopt;
  return it->text;
}

}  // namespace ostrel::parser
