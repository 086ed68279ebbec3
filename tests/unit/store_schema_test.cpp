// The store's schema as the eight migrations build it, on real SQLite files.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "store/migrate.hpp"
#include "store_test_support.hpp"

namespace ostrel::store {
namespace {

using json = nlohmann::json;
using testing::rows;
using testing::run;
using testing::TempDir;

// EXPECT is used instead of ASSERT because gtest's fatal assertions only work in functions that
// return void, and this one returns a Db. The store file is always ostrel.db in dir, and by
// default every embedded migration is applied.
Db fresh_store(const TempDir& dir, const std::vector<Migration>& list = embedded_migrations()) {
  auto db = open_store((dir.path / "ostrel.db").string());
  EXPECT_TRUE(db);
  auto applied = apply_migrations(db->get(), list);
  EXPECT_TRUE(applied) << (applied ? "" : applied.error());
  return std::move(*db);
}

// The filter drops SQLite's internal objects, the FTS shadow tables and the migration bookkeeping
// table. 'messages_fts' itself survives, because '*_fts_*' needs an underscore after fts, while a
// shadow name such as messages_fts_data does not.
std::set<std::string> names(sqlite3* db, const std::string& type) {
  std::set<std::string> out;
  for (auto& r : rows(db,
                      "SELECT name FROM sqlite_schema WHERE type = $1 AND name NOT GLOB "
                      "'sqlite_*' AND name NOT GLOB '*_fts_*' AND name <> '_ostrel_migrations'",
                      json::array({type}))) {
    out.insert(r["name"].get<std::string>());
  }
  return out;
}

// The names come back in declaration order and are kept in a vector, so comparisons are sensitive
// to column order.
std::vector<std::string> columns(sqlite3* db, const std::string& table) {
  std::vector<std::string> out;
  for (auto& r : rows(db, "SELECT name FROM pragma_table_info($1)", json::array({table}))) {
    out.push_back(r["name"].get<std::string>());
  }
  return out;
}

// The whole schema is rendered as JSON text sorted by name, so a before/after comparison catches
// any added, dropped or altered object.
std::string schema_dump(sqlite3* db) {
  return rows(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name").dump();
}

// Exact comparison means that any table, column, index, trigger or foreign key added by a
// migration must also be listed here.
TEST(StoreSchema, FreshStoreHasExactlyTheTablesColumnsIndexesAndTriggers) {
  TempDir dir;
  Db db = fresh_store(dir);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"accounts",
       {"id",
        "workspace_id",
        "email",
        "display_name",
        "color",
        "imap_host",
        "imap_port",
        "imap_security",
        "imap_username",
        "imap_password_enc",
        "smtp_mode",
        "smtp_host",
        "smtp_port",
        "smtp_security",
        "smtp_username",
        "smtp_password_enc",
        "resend_api_key_enc",
        "resend_from_address",
        "signature_html",
        "created_at",
        "updated_at",
        "sort_order"}},
      {"workspaces", {"id", "name", "color", "sort_order", "created_at"}},
      {"folders",
       {"id", "account_id", "path", "name", "delimiter", "special_use", "uid_validity", "last_uid",
        "unread_count", "total_count"}},
      {"threads",
       {"id", "account_id", "folder_id", "subject", "snippet", "participants", "message_count",
        "has_unread", "is_pinned", "last_message_at", "category"}},
      {"messages",
       {"id",
        "thread_id",
        "account_id",
        "folder_id",
        "imap_uid",
        "message_id_header",
        "in_reply_to",
        "references_header",
        "from_address",
        "to_addresses",
        "cc_addresses",
        "bcc_addresses",
        "subject",
        "snippet",
        "html_body",
        "text_body",
        "received_at",
        "flags",
        "is_unread",
        "is_starred",
        "is_important",
        "has_attachments",
        "is_bulk",
        "is_auto",
        "attachments_json",
        "body_fetched_at"}},
      {"messages_fts", {"subject", "from_address", "to_addresses", "snippet", "text_body"}},
      {"attachments",
       {"id", "message_id", "filename", "content_type", "size_bytes", "imap_part_id",
        "cached_path"}},
      {"contacts", {"id", "email", "display_name", "interaction_count", "last_interaction_at"}},
      {"settings", {"key", "value", "updated_at"}},
      {"resend_templates",
       {"id", "account_id", "resend_template_id", "name", "subject", "cached_html", "cached_at"}},
      {"drafts",
       {"id", "account_id", "reply_to_message_id", "to_addresses", "cc_addresses", "bcc_addresses",
        "subject", "html_body", "text_body", "updated_at", "mode", "reply_uid"}},
      {"search_index",
       {"id", "account_id", "folder_path", "imap_uid", "subject", "from_address", "to_addresses",
        "snippet", "text_body", "received_at", "indexed_at"}},
      {"search_fts", {"subject", "from_address", "to_addresses", "snippet", "text_body"}},
      {"sent_log",
       {"id", "account_id", "provider_message_id", "mode", "reply_uid", "from_address",
        "to_addresses", "cc_addresses", "bcc_addresses", "subject", "html_body", "text_body",
        "attachments_json", "imap_appended", "sent_at"}},
      {"scheduled_sends",
       {"id", "account_id", "payload_json", "mode", "reply_uid", "draft_id", "scheduled_at",
        "created_at"}},
      {"rules",
       {"id", "account_id", "name", "enabled", "sort_order", "conditions_json", "actions_json",
        "created_at", "updated_at"}},
  };
  // The expected table set comes from the keys of expected, and names() must equal it exactly.
  // Each table's columns are compared in declaration order.
  std::set<std::string> tables;
  for (auto& [t, cols] : expected) {
    tables.insert(t);
    EXPECT_EQ(columns(db.get(), t), cols) << t;
  }
  EXPECT_EQ(names(db.get(), "table"), tables);
  EXPECT_EQ(names(db.get(), "index"),
            (std::set<std::string>{
                "idx_folders_account", "idx_threads_folder_date", "idx_messages_folder_date",
                "idx_messages_account", "idx_messages_message_id", "idx_messages_in_reply_to",
                "idx_messages_thread", "idx_attachments_message", "idx_drafts_lookup",
                "idx_search_account_folder", "idx_search_received", "idx_sent_log_account_date",
                "idx_scheduled_sends_due", "idx_rules_account"}));
  EXPECT_EQ(names(db.get(), "trigger"),
            (std::set<std::string>{"messages_ai", "messages_ad", "messages_au", "search_index_ai",
                                   "search_index_ad", "search_index_au"}));

  // Each foreign key is recorded as "table.column>parent ON_DELETE", for example
  // "messages.thread_id>threads SET NULL". Tables without foreign keys add nothing.
  std::set<std::string> fks;
  for (auto& [t, cols] : expected) {
    for (auto& r : rows(db.get(), "SELECT * FROM pragma_foreign_key_list($1)", json::array({t}))) {
      fks.insert(t + "." + r["from"].get<std::string>() + ">" + r["table"].get<std::string>() +
                 " " + r["on_delete"].get<std::string>());
    }
  }
  EXPECT_EQ(
      fks,
      (std::set<std::string>{
          "folders.account_id>accounts CASCADE", "threads.account_id>accounts CASCADE",
          "threads.folder_id>folders CASCADE", "messages.thread_id>threads SET NULL",
          "messages.account_id>accounts CASCADE", "messages.folder_id>folders CASCADE",
          "attachments.message_id>messages CASCADE", "resend_templates.account_id>accounts CASCADE",
          "drafts.account_id>accounts CASCADE", "drafts.reply_to_message_id>messages SET NULL",
          "scheduled_sends.account_id>accounts CASCADE", "rules.account_id>accounts CASCADE"}));

  // These are the rows seeded by the migrations: one default workspace and four settings.
  EXPECT_EQ(rows(db.get(), "SELECT id, name, color, sort_order FROM workspaces"),
            json::parse(R"([{"id":1,"name":"Default","color":"#5B8DEF","sort_order":0}])"));
  EXPECT_EQ(rows(db.get(), "SELECT key, value FROM settings ORDER BY key"), json::parse(R"([
    {"key":"density","value":"comfortable"}, {"key":"reading_pane","value":"right"},
    {"key":"smart_inbox_enabled","value":"true"}, {"key":"theme","value":"system"}])"));
  EXPECT_EQ(rows(db.get(), "PRAGMA journal_mode")[0]["journal_mode"], "wal");
  EXPECT_EQ(rows(db.get(), "PRAGMA foreign_keys")[0]["foreign_keys"], 1);
}

// A second apply on an up-to-date store must run nothing, leave the schema identical and not
// reinsert the seeded settings.
TEST(StoreSchema, ReopeningAStoreAtVersionEightChangesNothing) {
  TempDir dir;
  std::string before;
  {
    Db db = fresh_store(dir);
    before = schema_dump(db.get());
  }
  auto db = open_store((dir.path / "ostrel.db").string());
  ASSERT_TRUE(db);
  auto applied = apply_migrations(db->get(), embedded_migrations());
  ASSERT_TRUE(applied);
  EXPECT_EQ(*applied, 0);
  EXPECT_EQ(schema_dump(db->get()), before);
  EXPECT_EQ(rows(db->get(), "SELECT count(*) AS n FROM settings")[0]["n"], 4);
}

// The store is built at version 4 with data, then upgraded, so 4 migrations run. Accounts 1, 2 and
// 3 are inserted and 2 is deleted, so 1 and 3 remain.
TEST(StoreSchema, UpgradeFromVersionFourRecreatesMessagesAndOrdersAccounts) {
  TempDir dir;
  const auto& all = embedded_migrations();
  Db db = fresh_store(dir, {all.begin(), all.begin() + 4});
  sqlite3* d = db.get();
  for (int i = 0; i < 3; ++i) {
    run(d,
        "INSERT INTO accounts (email, imap_host, imap_port, imap_security, imap_password_enc) "
        "VALUES ($1, 'h', 993, 'ssl', 'x')",
        json::array({"a" + std::to_string(i) + "@x.test"}));
  }
  run(d, "DELETE FROM accounts WHERE id = 2");
  run(d, "INSERT INTO folders (account_id, path, name) VALUES (1, 'INBOX', 'Inbox')");
  run(d, "INSERT INTO threads (account_id, folder_id) VALUES (1, 1)");
  run(d,
      "INSERT INTO messages (thread_id, account_id, folder_id, imap_uid, subject) "
      "VALUES (1, 1, 1, 7, 'old')");
  run(d, "INSERT INTO attachments (message_id, filename) VALUES (1, 'a.pdf')");
  run(d, "INSERT INTO drafts (account_id, reply_to_message_id, subject) VALUES (1, 1, 'keep')");

  auto applied = apply_migrations(d, all);
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(*applied, 4);
  // The upgrade leaves messages and attachments empty. The draft survives, but its
  // reply_to_message_id becomes NULL and mode gets 'new'.
  EXPECT_EQ(rows(d, "SELECT count(*) AS n FROM messages")[0]["n"], 0);
  EXPECT_EQ(rows(d, "SELECT count(*) AS n FROM attachments")[0]["n"], 0);
  EXPECT_EQ(rows(d, "SELECT subject, reply_to_message_id, mode FROM drafts"),
            json::parse(R"([{"subject":"keep","reply_to_message_id":null,"mode":"new"}])"));
  // 26 matches the full messages column list in the fresh-store test.
  EXPECT_EQ(columns(d, "messages").size(), 26u);
  // Existing accounts get sort_order equal to their id, here 1 and 3.
  EXPECT_EQ(rows(d, "SELECT id, sort_order FROM accounts ORDER BY id"),
            json::parse(R"([{"id":1,"sort_order":1},{"id":3,"sort_order":3}])"));

  run(d,
      "INSERT INTO accounts (email, imap_host, imap_port, imap_security, imap_password_enc) "
      "VALUES ('new@x.test', 'h', 993, 'ssl', 'x')");
  // The new account 4 sorts ahead of 1 and 3, so its sort_order must be strictly below 1. With a
  // value of 1, the id tiebreak would put account 1 first.
  EXPECT_EQ(rows(d, "SELECT id FROM accounts ORDER BY sort_order, id"),
            json::parse(R"([{"id":4},{"id":1},{"id":3}])"));
}

// Migration 2 fails on its second statement. Its CREATE TABLE b is rolled back, the version table
// holds only 1, and migration 3 is never tried.
TEST(StoreSchema, FailingMigrationRollsBackAndKeepsTheVersion) {
  TempDir dir;
  auto db = open_store((dir.path / "t.db").string());
  ASSERT_TRUE(db);
  std::vector<Migration> list = {
      {1, "one", "CREATE TABLE a (x);"},
      {2, "two", "CREATE TABLE b (x); INSERT INTO nope VALUES (1);"},
      {3, "three", "CREATE TABLE c (x);"},
  };
  auto r = apply_migrations(db->get(), list);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "migration 2 (two) failed: no such table: nope");
  EXPECT_EQ(rows(db->get(), "SELECT version FROM _ostrel_migrations"),
            json::parse(R"([{"version":1}])"));
  EXPECT_EQ(names(db->get(), "table"), (std::set<std::string>{"a"}));

  // Only the SQL text changes. The rerun applies 2 migrations, 2 and 3, and skips 1.
  list[1].sql = "CREATE TABLE b (x);";
  auto again = apply_migrations(db->get(), list);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, 2);
  EXPECT_EQ(names(db->get(), "table"), (std::set<std::string>{"a", "b", "c"}));
}

// The trigram index matches substrings without regard to case, so "ARTERLY" finds "Quarterly" and
// "get rev" finds "Budget review" across the word break.
TEST(StoreSchema, TrigramMirrorsFollowInsertUpdateAndDelete) {
  TempDir dir;
  Db db = fresh_store(dir);
  sqlite3* d = db.get();
  run(d,
      "INSERT INTO accounts (email, imap_host, imap_port, imap_security, imap_password_enc) "
      "VALUES ('a@x.test', 'h', 993, 'ssl', 'x')");
  run(d, "INSERT INTO folders (account_id, path, name) VALUES (1, 'INBOX', 'Inbox')");
  struct Mirror {
    std::string fts, insert, update, remove;
  };
  const std::vector<Mirror> mirrors = {
      {"messages_fts",
       "INSERT INTO messages (account_id, folder_id, imap_uid, subject, snippet) "
       "VALUES (1, 1, 1, 'Quarterly planning', 'see attached')",
       "UPDATE messages SET subject = 'Budget review'", "DELETE FROM messages"},
      {"search_fts",
       "INSERT INTO search_index (account_id, folder_path, imap_uid, subject, snippet) "
       "VALUES (1, 'INBOX', 1, 'Quarterly planning', 'see attached')",
       "UPDATE search_index SET subject = 'Budget review'", "DELETE FROM search_index"},
  };
  for (const auto& m : mirrors) {
    // q is wrapped in double quotes so FTS treats it as a single phrase, not as query syntax.
    auto hits = [&](const std::string& q) {
      return rows(d, "SELECT rowid FROM " + m.fts + " WHERE " + m.fts + " MATCH $1",
                  json::array({"\"" + q + "\""}))
          .size();
    };
    run(d, m.insert);
    EXPECT_EQ(hits("ARTERLY"), 1u) << m.fts;
    EXPECT_EQ(hits("attach"), 1u) << m.fts;
    run(d, m.update);
    // After the update the old subject is gone, while the unchanged snippet must still match.
    EXPECT_EQ(hits("arterly"), 0u) << m.fts;
    EXPECT_EQ(hits("get rev"), 1u) << m.fts;
    EXPECT_EQ(hits("attach"), 1u) << m.fts;
    run(d, m.remove);
    EXPECT_EQ(hits("get rev"), 0u) << m.fts;
    EXPECT_EQ(hits("attach"), 0u) << m.fts;
  }
}

// imap_security must pass its CHECK, while a NULL smtp_security is accepted. Foreign keys are
// enforced on insert.
TEST(StoreSchema, ConstraintsAndAccountCascades) {
  TempDir dir;
  Db db = fresh_store(dir);
  sqlite3* d = db.get();
  const char* insert =
      "INSERT INTO accounts (email, imap_host, imap_port, imap_security, imap_password_enc, "
      "smtp_security) VALUES ($1, 'h', 993, $2, 'x', $3)";
  // execute returns the failure as a value, whereas run is used where success is expected.
  auto bad = execute(d, insert, json::array({"a@x.test", "tls", nullptr}));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "CHECK constraint failed: imap_security IN ('ssl', 'starttls', 'none')");
  run(d, insert, json::array({"a@x.test", "ssl", nullptr}));

  run(d, "INSERT INTO folders (account_id, path, name) VALUES (1, 'INBOX', 'Inbox')");
  run(d, "INSERT INTO messages (account_id, folder_id, imap_uid) VALUES (1, 1, 5)");
  run(d, "INSERT INTO drafts (account_id) VALUES (1)");
  run(d,
      "INSERT INTO scheduled_sends (account_id, payload_json, scheduled_at) VALUES (1, '{}', 0)");
  run(d,
      "INSERT INTO rules (account_id, name, conditions_json, actions_json) "
      "VALUES (1, 'r', '[]', '[]')");
  run(d, "INSERT INTO search_index (account_id, folder_path, imap_uid) VALUES (1, 'INBOX', 5)");
  run(d,
      "INSERT INTO sent_log (account_id, mode, from_address, to_addresses, sent_at) "
      "VALUES (1, 'new', 'a@x.test', 'b@x.test', 0)");
  auto missing_parent = execute(
      d, "INSERT INTO folders (account_id, path, name) VALUES (9, 'X', 'X')", json::array());
  ASSERT_FALSE(missing_parent);
  EXPECT_EQ(missing_parent.error(), "FOREIGN KEY constraint failed");

  run(d, "DELETE FROM accounts WHERE id = 1");
  // Deleting the account cascades to these five tables.
  for (const char* t : {"folders", "messages", "drafts", "scheduled_sends", "rules"}) {
    EXPECT_EQ(rows(d, std::string("SELECT count(*) AS n FROM ") + t)[0]["n"], 0) << t;
  }
  // search_index and sent_log have no foreign key to accounts, so their rows outlive the account.
  for (const char* t : {"search_index", "sent_log"}) {
    EXPECT_EQ(rows(d, std::string("SELECT count(*) AS n FROM ") + t)[0]["n"], 1) << t;
  }
}

}  // namespace
}  // namespace ostrel::store
