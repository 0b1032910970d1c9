// An in-memory credential store with the faults the real one can show.
#pragma once
#include "platform/credential_store.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace nolt::account::testing {

class FakeCredentialStore final : public platform::CredentialStore {
public:
    struct Faults {
        bool refuse_open = false;
        bool refuse_write = false;
        std::optional<std::string> read_back_instead;  // bytes a read returns in place of the stored ones
        bool read_fails = false;
        bool reads_find_an_entry = false;  // every read finds one, stored or not
        bool refuse_delete = false;
        bool keep_after_delete = false;
        bool throw_on_write = false;
    };

    Faults faults;
    std::map<std::pair<std::string, std::string>, std::string> entries;
    int writes = 0;

    std::optional<std::string> stored(std::string_view service = "dev.nolt.client.session", std::string_view user = "minecraft") const {
        const auto found = entries.find({std::string(service), std::string(user)});
        return found == entries.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    std::unique_ptr<platform::CredentialEntry> open(std::string_view service, std::string_view user) override {
        if (faults.refuse_open) return nullptr;
        return std::make_unique<Entry>(*this, std::pair{std::string(service), std::string(user)});
    }

private:
    class Entry final : public platform::CredentialEntry {
    public:
        Entry(FakeCredentialStore& store, std::pair<std::string, std::string> key) : store_(store), key_(std::move(key)) {}
        bool write(std::string_view secret) override {
            if (store_.faults.throw_on_write) throw std::runtime_error("store failed midway");
            if (store_.faults.refuse_write) return false;
            ++store_.writes;
            store_.entries[key_] = std::string(secret);
            return true;
        }
        platform::CredentialRead read() override {
            if (store_.faults.read_fails) return {platform::CredentialOutcome::failed, {}};
            const auto found = store_.entries.find(key_);
            if (store_.faults.reads_find_an_entry && found == store_.entries.end()) return {platform::CredentialOutcome::ok, "left over"};
            if (found == store_.entries.end()) return {platform::CredentialOutcome::no_entry, {}};
            return {platform::CredentialOutcome::ok, store_.faults.read_back_instead.value_or(found->second)};
        }
        platform::CredentialOutcome remove() override {
            if (store_.faults.refuse_delete) return platform::CredentialOutcome::failed;
            if (store_.faults.keep_after_delete) return platform::CredentialOutcome::ok;
            return store_.entries.erase(key_) ? platform::CredentialOutcome::ok : platform::CredentialOutcome::no_entry;
        }

    private:
        FakeCredentialStore& store_;
        std::pair<std::string, std::string> key_;
    };
};

}  // namespace nolt::account::testing
