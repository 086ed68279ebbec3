/*
 * Builds an OpenSSL client context that requires TLS 1.2 or newer, loads the default trusted roots
 * and turns on peer verification. For each connection it binds the expected host for the
 * certificate check and SNI. handshake_error_text adds the certificate check's reason to the error
 * message.
 */
#include "net/tls_client.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/address.hpp>

namespace ostrel::net {

namespace ssl = boost::asio::ssl;

Result<ssl::context, std::string> make_client_context() {
  ssl::context ctx(ssl::context::tls_client);
  SSL_CTX* native = ctx.native_handle();
  if (SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1) {
    return fail(std::string("cannot require TLS 1.2"));
  }
  if (SSL_CTX_set_default_verify_paths(native) != 1) {
    return fail(std::string("cannot load the system's trusted certificates"));
  }
  // SSL_VERIFY_PEER with no callback makes a chain that fails verification abort the handshake.
  SSL_CTX_set_verify(native, SSL_VERIFY_PEER, nullptr);
  return ctx;
}

Result<Unit, std::string> bind_host(SSL* ssl, const std::string& host) {
  boost::system::error_code ec;
  auto addr = boost::asio::ip::make_address(host, ec);
  if (!ec) {
    // An address is checked against the certificate's IP entries; SNI carries names only.
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), addr.to_string().c_str()) != 1) {
      return fail("cannot check the certificate against " + host);
    }
    return Unit{};
  }
  // Rejects partial wildcards such as "f*.example.com", while "*.example.com" can still match a
  // single leftmost label.
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (SSL_set1_host(ssl, host.c_str()) != 1) {
    return fail("cannot check the certificate against " + host);
  }
  if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1) {
    return fail("cannot send the server name " + host);
  }
  return Unit{};
}

std::string handshake_error_text(const boost::system::error_code& ec, SSL* ssl) {
  std::string text = ec.message();
  // Any verify result other than X509_V_OK means the certificate check caused the failure; with no
  // SSL handle, none is looked up.
  long verify = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
  if (verify != X509_V_OK) {
    text += ": ";
    text += X509_verify_cert_error_string(verify);
  }
  return text;
}

}  // namespace ostrel::net
