// The skins of the fake game services: the texture host serving skin PNGs
// under /texture/<hash>, and the upload endpoint, which checks the bearer
// token, the multipart boundary, the order and headers of its two parts and
// the PNG bytes, then makes the upload the profile's active skin.
#pragma once
#include "fakeworld/account_world.hpp"
#include "fakeworld/fake_world.hpp"

#include <memory>
#include <string>
#include <vector>

namespace nolt::fakeworld {

class SkinWorld {
public:
    SkinWorld(FakeWorld& world, AccountWorld& accounts);
    ~SkinWorld();

    // Serves `png` on the texture host and makes it the profile's active skin
    // (after an inactive one), its address in `scheme`; returns its hash.
    std::string show_skin(const std::string& png, bool slim, const std::string& scheme = "http");
    // Serves `body` under /texture/`hash` (the profile is left alone).
    void serve_texture(const std::string& hash, std::string body);

    struct Upload {
        std::string boundary;
        std::string variant;  // "slim" or "classic"
        std::string png;
    };
    // Accepted uploads, in order.
    std::vector<Upload> uploads() const;
    // Uploads refused, with the reason.
    std::vector<std::string> refusals() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace nolt::fakeworld
