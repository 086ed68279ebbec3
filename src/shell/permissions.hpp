#pragma once
// What the main window may call of the shell's operations, and the scopes the opener, file-system
// and HTTP operations apply to their arguments. The program's own commands need no grant.

#include <span>
#include <string>
#include <string_view>

namespace ostrel::shell {

// Where a call comes from: the calling window's label and whether the page is one the
// application serves itself.
struct Caller {
  std::string_view window_label;
  bool local_page = true;
};

// Every granted "plugin:<namespace>|<operation>" key.
std::span<const std::string_view> allowed_operations();

// The key is granted and the caller matches the grant (window "main", a local page).
bool is_admitted(std::string_view key, const Caller& caller);
// The shell's refusal of a key that is not admitted.
std::string refusal_text(std::string_view key);
// A granted operation this shell does not offer (the page never calls it).
std::string not_supported_text(std::string_view key);

// The opener's URL scope: "mailto:*", "tel:*", "http://*", "https://*".
bool opener_url_allowed(std::string_view url);
// The file-system scope allows no path; the HTTP plugin has no scope, so it allows no URL.
std::string fs_refusal_text(std::string_view path);
std::string http_refusal_text(std::string_view url);

}  // namespace ostrel::shell
