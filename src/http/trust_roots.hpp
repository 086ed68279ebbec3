#pragma once
// The trusted roots of every libcurl transfer: the same as OpenSSL's defaults, which honour
// SSL_CERT_FILE and SSL_CERT_DIR; libcurl would otherwise use only its compiled-in bundle.

#include <curl/curl.h>

#include <cstdlib>

namespace ostrel::http {

inline void use_default_trust_roots(CURL* h) {
  if (const char* file = std::getenv("SSL_CERT_FILE")) curl_easy_setopt(h, CURLOPT_CAINFO, file);
  if (const char* dir = std::getenv("SSL_CERT_DIR")) curl_easy_setopt(h, CURLOPT_CAPATH, dir);
}

}  // namespace ostrel::http
