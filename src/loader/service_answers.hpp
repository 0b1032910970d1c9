// What the loader services answer, read: the version list and the digest
// file a Maven repository publishes beside each jar.
#pragma once
#include "core/result.hpp"
#include "loader/loader_spec.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nolt::loader {

// The first entry of the loader list that the service marks stable and whose
// version passes the version rule.
Result<std::string> stable_loader_version(const LoaderSpec& spec, const nlohmann::json& list);

// The SHA-256 of a ".sha256" file: its UTF-8 text without white space at
// either end, 64 hex digits, returned in lower case.
Result<std::string> read_published_sha256(const LoaderSpec& spec, std::string_view body);

}  // namespace nolt::loader
