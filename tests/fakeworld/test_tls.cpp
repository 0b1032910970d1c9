/*
 * Builds a self-signed authority and server certificates signed by it, using OpenSSL.
 * make_test_tls finishes the authority first, because make_leaf takes its name, key identifier and
 * private key from it. Shared pointers with OpenSSL's free functions own the keys and
 * certificates.
 */
#include "fakeworld/test_tls.hpp"

#include <atomic>
#include <fstream>
#include <tuple>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace nolt::fakeworld {
namespace {

std::shared_ptr<EVP_PKEY> new_key() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("test TLS: key generation failed");
    return {key, EVP_PKEY_free};
}

// The "hash" value is computed from the certificate's public key, and "keyid" is read from the
// issuer, so both must be set up beforehand. X509_add_ext stores a copy, which is why the
// extension is freed here.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error(std::string("test TLS: bad extension ") + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

std::shared_ptr<X509> new_cert(const char* common_name, EVP_PKEY* key, long serial) {
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago, to allow for clock differences, until seven days from now. The
    // issuer name is left for the caller to set.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    return {cert, X509_free};
}

}  // namespace

TestTls make_test_tls(const std::vector<std::string>& dns_names, const std::filesystem::path& folder) {
    TestTls tls;
    tls.ca_key = new_key();
    tls.ca = new_cert("NOLT test CA", tls.ca_key.get(), 1);
    // Issuer and subject are the same name, as a self-signed root needs.
    X509_set_issuer_name(tls.ca.get(), X509_get_subject_name(tls.ca.get()));
    add_ext(tls.ca.get(), tls.ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_ext(tls.ca.get(), tls.ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(tls.ca.get(), tls.ca.get(), NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers the names and extensions.
    if (!X509_sign(tls.ca.get(), tls.ca_key.get(), EVP_sha256())) throw std::runtime_error("test TLS: CA signing failed");

    std::tie(tls.leaf, tls.leaf_key) = make_leaf(tls, dns_names);
    std::filesystem::create_directories(folder);
    tls.ca_file = folder / "ca.pem";
    // The temporary stream closes at the end of this statement, so the file can be read on return.
    std::ofstream(tls.ca_file, std::ios::binary) << pem_of(tls.ca.get());
    return tls;
}

std::pair<std::shared_ptr<X509>, std::shared_ptr<EVP_PKEY>> make_leaf(const TestTls& tls, const std::vector<std::string>& dns_names) {
    // Starts at 2 because the authority has serial 1. The atomic counter gives concurrent calls
    // different serials, which must be unique per issuer.
    static std::atomic<long> serial{2};
    auto key = new_key();
    auto leaf = new_cert("NOLT fake services", key.get(), serial++);
    X509_set_issuer_name(leaf.get(), X509_get_subject_name(tls.ca.get()));
    std::string san;
    for (const auto& n : dns_names) san += (san.empty() ? "DNS:" : ",DNS:") + n;
    san += san.empty() ? "IP:127.0.0.1" : ",IP:127.0.0.1";
    add_ext(leaf.get(), tls.ca.get(), NID_subject_alt_name, san.c_str());
    add_ext(leaf.get(), tls.ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_ext(leaf.get(), tls.ca.get(), NID_ext_key_usage, "serverAuth");
    add_ext(leaf.get(), tls.ca.get(), NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(leaf.get(), tls.ca_key.get(), EVP_sha256())) throw std::runtime_error("test TLS: leaf signing failed");
    return {leaf, key};
}

std::string pem_of(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // `data` points into the BIO's own memory and has no terminating NUL, so the text is copied by
    // length before the BIO is freed.
    long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
}

std::string pem_of(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // With no cipher and no password, the key is written unencrypted.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
}

}  // namespace nolt::fakeworld
