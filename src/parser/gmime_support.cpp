/*
 * Builds GMime's parser options on first use and returns that same pointer to every later caller.
 * The function-local static runs its initialiser once, even across threads, so g_mime_init also
 * runs only once.
 */
#include "parser/gmime_support.hpp"

#include <mutex>

namespace ostrel::parser {

GMimeParserOptions* gmime_options() {
  static GMimeParserOptions* options = [] {
    g_mime_init();
    GMimeParserOptions* o = g_mime_parser_options_new();
    g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(o, fallback);
    return o;
  }();
  return options;
}

}  // namespace ostrel::parser
