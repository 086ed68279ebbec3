#pragma once
// The named character references of the HTML standard (those written with a closing ";").

#include <optional>
#include <string_view>

namespace ostrel::parser {

// The UTF-8 text for a name given without "&" and ";", compared exactly; none when the
// standard does not list it.
std::optional<std::string_view> lookup_named_reference(std::string_view name);

}  // namespace ostrel::parser
