#include "platform/linux/secret_service_store.hpp"

#include <libsecret/secret.h>

namespace ostrel::platform {

namespace {

using credentials::CredentialEntry;
using credentials::StoreFailure;
using credentials::StoreResult;

// Items are matched by the two attributes alone, whatever schema name the writing client
// stored with them.
const SecretSchema* entry_schema() {
  static const SecretSchema schema = {"com.brindlecot.app.Credential",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Takes ownership of the error. A service that cannot be reached (no session bus, no Secret
// Service, a locked collection) is an access failure; anything else a storage failure.
StoreFailure take_failure(GError* error) {
  std::string message = error->message ? error->message : "unknown error";
  bool unreachable = error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR ||
                     g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
  g_error_free(error);
  return unreachable ? credentials::no_storage_access(message)
                     : credentials::storage_failure(message);
}

struct Attributes {
  GHashTable* table;
  explicit Attributes(const CredentialEntry& e)
      : table(secret_attributes_build(entry_schema(), "service", e.service.c_str(), "username",
                                      e.user.c_str(), nullptr)) {}
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  ~Attributes() { g_hash_table_unref(table); }
};

// The items that hold one entry, newest first. Another client may have written the same
// entry under its own schema; the newest write is the one that counts.
struct Items {
  GList* list = nullptr;
  Items() = default;
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;
  ~Items() { g_list_free_full(list, g_object_unref); }
  SecretItem* newest() const { return list ? SECRET_ITEM(list->data) : nullptr; }
};

gint newer_first(gconstpointer a, gconstpointer b) {
  guint64 ma = secret_item_get_modified(SECRET_ITEM(const_cast<gpointer>(a)));
  guint64 mb = secret_item_get_modified(SECRET_ITEM(const_cast<gpointer>(b)));
  return ma == mb ? 0 : (ma > mb ? -1 : 1);
}

// The session's default service, opened on first use and kept by libsecret for the process.
StoreResult<SecretService*> default_service() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) return fail(take_failure(error));
  return service;
}

StoreResult<Unit> find_items(SecretService* service, const CredentialEntry& e, bool with_secrets,
                             Items& out) {
  Attributes attrs(e);
  int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK;
  if (with_secrets) flags |= SECRET_SEARCH_LOAD_SECRETS;
  GError* error = nullptr;
  out.list = secret_service_search_sync(service, entry_schema(), attrs.table,
                                        static_cast<SecretSearchFlags>(flags), nullptr, &error);
  if (error) return fail(take_failure(error));
  out.list = g_list_sort(out.list, newer_first);
  return Unit{};
}

class SecretServiceStore final : public credentials::SecretStore {
 public:
  StoreResult<std::string> read(const CredentialEntry& e) override {
    auto service = default_service();
    if (!service) return fail(service.error());
    Items items;
    auto found = find_items(*service, e, true, items);
    g_object_unref(*service);
    if (!found) return fail(found.error());
    if (!items.newest()) return fail(credentials::no_entry());
    SecretValue* value = secret_item_get_secret(items.newest());
    if (!value) return fail(credentials::storage_failure("the secret could not be loaded"));
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    return secret;
  }

  // Replaces the secret of an existing item in place (and drops any older duplicates), so
  // every client reading the entry sees the new secret; creates an item when there is none.
  StoreResult<Unit> write(const CredentialEntry& e, std::string_view secret) override {
    auto service = default_service();
    if (!service) return fail(service.error());
    Items items;
    auto found = find_items(*service, e, false, items);
    StoreResult<Unit> result = found;
    if (found) result = items.newest() ? update(items, secret) : create(*service, e, secret);
    g_object_unref(*service);
    return result;
  }

  StoreResult<Unit> remove(const CredentialEntry& e) override {
    GError* error = nullptr;
    gboolean removed =
        secret_password_clear_sync(entry_schema(), nullptr, &error, "service", e.service.c_str(),
                                   "username", e.user.c_str(), nullptr);
    if (error) return fail(take_failure(error));
    if (!removed) return fail(credentials::no_entry());
    return Unit{};
  }

 private:
  static SecretValue* text_value(std::string_view secret) {
    return secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  }

  static StoreResult<Unit> update(const Items& items, std::string_view secret) {
    SecretValue* value = text_value(secret);
    GError* error = nullptr;
    secret_item_set_secret_sync(items.newest(), value, nullptr, &error);
    secret_value_unref(value);
    if (error) return fail(take_failure(error));
    for (GList* l = items.list->next; l; l = l->next) {
      // A duplicate that stays is older than the item just written; reads prefer the newest.
      secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, nullptr);
    }
    return Unit{};
  }

  static StoreResult<Unit> create(SecretService* service, const CredentialEntry& e,
                                  std::string_view secret) {
    std::string label = "Password for '" + e.user + "' on '" + e.service + "'";
    Attributes attrs(e);
    SecretValue* value = text_value(secret);
    GError* error = nullptr;
    secret_service_store_sync(service, entry_schema(), attrs.table, SECRET_COLLECTION_DEFAULT,
                              label.c_str(), value, nullptr, &error);
    secret_value_unref(value);
    if (error) return fail(take_failure(error));
    return Unit{};
  }
};

}  // namespace

std::shared_ptr<credentials::SecretStore> make_secret_service_store() {
  return std::make_shared<SecretServiceStore>();
}

}  // namespace ostrel::platform
