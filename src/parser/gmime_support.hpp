#pragma once
// The one place that initialises GMime and holds the parser options every decoding call uses.

#include <gmime/gmime.h>

namespace ostrel::parser {

// GMime initialised once per process, with loose address and parameter rules and the fallback
// charsets for undeclared 8-bit header bytes (UTF-8, then Windows-1252).
GMimeParserOptions* gmime_options();

// Owns a g_malloc'ed C string.
struct GFreeString {
  char* p;
  explicit GFreeString(char* s) : p(s) {}
  ~GFreeString() { g_free(p); }
  GFreeString(const GFreeString&) = delete;
  GFreeString& operator=(const GFreeString&) = delete;
};

}  // namespace ostrel::parser
