// The secret service (libsecret over D-Bus). An entry is the item of the
// default collection whose attributes name the service and the user; its
// secret holds the bytes exactly as given. A store that is absent or locked
// counts as unusable: nothing ever falls back to a plain file, and a locked
// store is never asked to prompt.
#include "platform/credential_store.hpp"

#include <atomic>
#include <libsecret/secret.h>

namespace nolt::platform {
namespace {

const SecretSchema* entry_schema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "dev.nolt.client.Credential";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

struct ErrorSlot {
    GError* error = nullptr;
    ~ErrorSlot() {
        if (error) g_error_free(error);
    }
};

template <class T>
struct GObjectRef {
    T* object = nullptr;
    ~GObjectRef() {
        if (object) g_object_unref(object);
    }
};

// True when the default collection exists and is unlocked.
bool default_collection_usable() {
    ErrorSlot error;
    GObjectRef<SecretService> service{secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error.error)};
    if (!service.object) return false;
    ErrorSlot alias_error;
    GObjectRef<SecretCollection> collection{
        secret_collection_for_alias_sync(service.object, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &alias_error.error)};
    return collection.object && !secret_collection_get_locked(collection.object);
}

class SecretEntry final : public CredentialEntry {
public:
    SecretEntry(std::string service, std::string user) : service_(std::move(service)), user_(std::move(user)) {}

    bool write(std::string_view secret) override {
        SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream");
        ErrorSlot error;
        const std::string label = user_ + "." + service_;
        const gboolean stored = secret_password_store_binary_sync(entry_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                                  nullptr, &error.error, "service", service_.c_str(), "user",
                                                                  user_.c_str(), nullptr);
        secret_value_unref(value);
        return stored && !error.error;
    }

    CredentialRead read() override {
        ErrorSlot error;
        SecretValue* value = secret_password_lookup_binary_sync(entry_schema(), nullptr, &error.error, "service", service_.c_str(),
                                                                "user", user_.c_str(), nullptr);
        if (error.error) {
            if (value) secret_value_unref(value);
            return {CredentialOutcome::failed, {}};
        }
        if (!value) return {CredentialOutcome::no_entry, {}};
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        CredentialRead read{CredentialOutcome::ok, std::string(bytes ? bytes : "", bytes ? length : 0)};
        secret_value_unref(value);
        return read;
    }

    CredentialOutcome remove() override {
        ErrorSlot error;
        const gboolean removed = secret_password_clear_sync(entry_schema(), nullptr, &error.error, "service", service_.c_str(), "user",
                                                            user_.c_str(), nullptr);
        if (error.error) return CredentialOutcome::failed;
        return removed ? CredentialOutcome::ok : CredentialOutcome::no_entry;
    }

private:
    std::string service_;
    std::string user_;
};

class SecretServiceStore final : public CredentialStore {
public:
    std::unique_ptr<CredentialEntry> open(std::string_view service, std::string_view user) override {
        if (!default_collection_usable()) return nullptr;
        return std::make_unique<SecretEntry>(std::string(service), std::string(user));
    }
};

std::atomic<CredentialStore*> g_store_in_use{nullptr};

}  // namespace

CredentialStore& system_credential_store() {
    static auto* store = new SecretServiceStore();
    return *store;
}

CredentialStore& credential_store() {
    CredentialStore* replaced = g_store_in_use.load();
    return replaced ? *replaced : system_credential_store();
}

#ifdef NOLT_TEST_HOOKS
void use_credential_store_for_tests(CredentialStore* store) { g_store_in_use.store(store); }
#endif

}  // namespace nolt::platform
