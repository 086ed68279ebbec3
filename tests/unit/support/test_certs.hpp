#pragma once
// A throw-away certificate authority and server certificates for TLS tests, made in memory.
// trust_test_ca() writes the CA to a temporary file and points SSL_CERT_FILE at it, so the
// client's "system roots" are the test CA for this process.

#include <string>

namespace ostrel::test {

struct KeyPair {
  std::string cert_pem;
  std::string key_pem;
};

// The process's test CA (made once).
const KeyPair& test_ca();
// A server certificate signed by the test CA, valid for the given DNS name and IP address.
KeyPair server_cert(const std::string& dns_name, const std::string& ip);
// A self-signed certificate for localhost/127.0.0.1, trusted by nobody.
KeyPair self_signed_cert();

void trust_test_ca();

}  // namespace ostrel::test
