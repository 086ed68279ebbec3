/*
 * Creates P-256 certificates in memory with OpenSSL: make builds and signs one certificate, either
 * self-signed or signed by a given issuer, and the pem_of overloads turn the key and the
 * certificate into PEM text. The CA is made once per process and kept as OpenSSL objects so that
 * server certificates can be signed with its key, while other certificates are converted to PEM
 * and freed at once. trust_test_ca writes the CA's PEM to a file named after the process id and
 * points SSL_CERT_FILE at it.
 */
#include "support/test_certs.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace ostrel::test {

namespace {

struct Made {
  EVP_PKEY* key;
  X509* cert;
};

std::string pem_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

std::string pem_of(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("bad extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

Made make(const char* cn, const Made* issuer, const std::string& san, bool ca) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The version field counts from zero, so 2 makes an X.509 v3 certificate, which the extensions
  // added below require.
  X509_set_version(cert, 2);
  // The static counter gives each certificate made in the process its own serial number: 1, 2, 3
  // and so on.
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  // Validity runs from one hour before now to 30 days (86400 × 30 seconds) after.
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * 30);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  // With no issuer, the certificate names itself as issuer and is signed with its own key below.
  X509* issuer_cert = issuer ? issuer->cert : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuer_cert));
  add_ext(cert, issuer_cert, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (ca) add_ext(cert, issuer_cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_ext(cert, issuer_cert, NID_subject_key_identifier, "hash");
  if (!san.empty()) add_ext(cert, issuer_cert, NID_subject_alt_name, san.c_str());
  X509_sign(cert, issuer ? issuer->key : key, EVP_sha256());
  return {key, cert};
}

KeyPair to_pair(Made m) {
  KeyPair p{pem_of(m.cert), pem_of(m.key)};
  // to_pair frees the objects after converting them; the CA never goes through it, so its key
  // stays usable for signing.
  X509_free(m.cert);
  EVP_PKEY_free(m.key);
  return p;
}

const Made& ca_made() {
  static const Made ca = make("Ostrel Test CA", nullptr, "", true);
  return ca;
}

}  // namespace

const KeyPair& test_ca() {
  static const KeyPair pair{pem_of(ca_made().cert), pem_of(ca_made().key)};
  return pair;
}

KeyPair server_cert(const std::string& dns_name, const std::string& ip) {
  std::string san = "DNS:" + dns_name + ",IP:" + ip;
  return to_pair(make(dns_name.c_str(), &ca_made(), san, false));
}

KeyPair self_signed_cert() {
  return to_pair(make("localhost", nullptr, "DNS:localhost,IP:127.0.0.1", false));
}

void trust_test_ca() {
  // The static initializer writes the file only once per process, while setenv runs on every call.
  static const std::string path = [] {
    auto p = std::filesystem::temp_directory_path() /
             ("ostrel-test-ca-" + std::to_string(::getpid()) + ".pem");
    std::ofstream(p) << test_ca().cert_pem;
    return p.string();
  }();
  ::setenv("SSL_CERT_FILE", path.c_str(), 1);
}

}  // namespace ostrel::test
