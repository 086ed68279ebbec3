#pragma once
// The fixed client TLS settings: system roots, TLS >= 1.2, name check, SNI.

#include <boost/system/error_code.hpp>
#include <string>

#include <boost/asio/ssl/context.hpp>

#include "dispatch/result.hpp"

typedef struct ssl_st SSL;

namespace ostrel::net {

// A fresh context for one connection; nothing is shared between connections.
Result<boost::asio::ssl::context, std::string> make_client_context();

// Name check and SNI for `host` (a DNS name or an IP address literal).
Result<Unit, std::string> bind_host(SSL* ssl, const std::string& host);

// The handshake's failure as the TLS layer describes it, with the certificate check's reason
// when that was the cause.
std::string handshake_error_text(const boost::system::error_code& ec, SSL* ssl);

}  // namespace ostrel::net
