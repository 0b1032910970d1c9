// The signature self-test: the verifier run against a manifest signed here
// with a one-time key, counting the cases that behave as they must.
#pragma once
#include "core/result.hpp"

#include <nlohmann/json.hpp>

namespace nolt::release_update {

struct SelfTestResult {
    int passed = 0;
    int total = 0;
};

// Uses no network, no files and no shared state.
Result<SelfTestResult> signature_self_test();
nlohmann::ordered_json self_test_json(const SelfTestResult& result);

}  // namespace nolt::release_update
