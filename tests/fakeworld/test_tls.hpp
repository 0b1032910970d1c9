// A throw-away certificate authority and a leaf certificate for the fake
// services, made fresh for each test run.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace nolt::fakeworld {

struct TestTls {
    std::shared_ptr<X509> ca;
    std::shared_ptr<EVP_PKEY> ca_key;
    std::shared_ptr<X509> leaf;
    std::shared_ptr<EVP_PKEY> leaf_key;
    std::filesystem::path ca_file;  // PEM of the CA, for clients to trust
};

// Makes the pair and writes the CA to `folder/ca.pem`. `dns_names` go into the
// leaf's subject alternative names (wildcards allowed).
TestTls make_test_tls(const std::vector<std::string>& dns_names, const std::filesystem::path& folder);

// A leaf for one more host name, signed by the same CA.
std::pair<std::shared_ptr<X509>, std::shared_ptr<EVP_PKEY>> make_leaf(const TestTls& tls, const std::vector<std::string>& dns_names);

// PEM text of a certificate or of a private key.
std::string pem_of(X509* cert);
std::string pem_of(EVP_PKEY* key);

}  // namespace nolt::fakeworld
