/*
 * Checks the credential commands against an in-memory secret store that can be told to refuse
 * reads, writes or removals for chosen service names. Each secret lives under a (service, key)
 * pair. kCur is the service written today, and kOld is a former one whose entries a load moves
 * across and a save or delete clears. The tests call secrets_load, secrets_save and secrets_delete
 * directly, then once through the dispatcher's command table. Each test compares both the answer
 * and the store's full contents afterwards.
 */
#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include "credentials/secrets.hpp"
#include "dispatch/dispatcher.hpp"
#include "lib/app_state.hpp"
#include "support/memory_secret_store.hpp"

namespace ostrel {
namespace {

using credentials::secrets_delete;
using credentials::secrets_load;
using credentials::secrets_save;
using testing::MemorySecretStore;
using Entries = std::map<MemorySecretStore::Name, std::string>;

const std::string kCur = "ostrel";
const std::string kOld = "vusk-mail";

// Lets a test compare an outcome with an expected message in one EXPECT_EQ; a success yields an
// empty string, which none of the expected messages equals.
std::string error_of(const Status& s) {
  return s ? "" : s.error().text();
}

// What each command answers and leaves behind, starting from the given entries.
struct MigrationCase {
  const char* name;
  Entries before;
  // Service names whose writes the store refuses; failing_removals does the same for removals.
  std::set<std::string> failing_writes;
  std::set<std::string> failing_removals;
  // What secrets_load must return, with nullopt meaning no secret under either service; after is
  // the whole store once the load is done.
  std::optional<std::string> loaded;
  Entries after;
};

// A load reads kCur first and falls back to kOld only when kCur has nothing. A kOld hit is written
// under kCur and then removed from kOld. A refused write or removal leaves the kOld entry in
// place, but the load still succeeds with the secret. When both services hold the key, kCur wins
// and kOld is left for a later save.
TEST(SecretsLoad, CarriesFormerEntriesOverOnce) {
  const std::vector<MigrationCase> cases = {
      {"neither service", {}, {}, {}, std::nullopt, {}},
      {"current only", {{{kCur, "imap.1"}, "pw"}}, {}, {}, "pw", {{{kCur, "imap.1"}, "pw"}}},
      {"former only moves",
       {{{kOld, "imap.1"}, "old"}},
       {},
       {},
       "old",
       {{{kCur, "imap.1"}, "old"}}},
      {"current wins, former left to a save",
       {{{kCur, "imap.1"}, "new"}, {{kOld, "imap.1"}, "old"}},
       {},
       {},
       "new",
       {{{kCur, "imap.1"}, "new"}, {{kOld, "imap.1"}, "old"}}},
      {"failed copy keeps the former entry",
       {{{kOld, "imap.1"}, "old"}},
       {kCur},
       {},
       "old",
       {{{kOld, "imap.1"}, "old"}}},
      {"failed removal keeps both",
       {{{kOld, "imap.1"}, "old"}},
       {},
       {kOld},
       "old",
       {{{kCur, "imap.1"}, "old"}, {{kOld, "imap.1"}, "old"}}},
      {"empty secret is a secret", {{{kOld, "imap.1"}, ""}}, {}, {}, "", {{{kCur, "imap.1"}, ""}}},
  };
  // Each case gets a fresh store, so refusals and entries from one case cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySecretStore store;
    store.entries = c.before;
    store.failing_writes = c.failing_writes;
    store.failing_removals = c.failing_removals;
    auto r = secrets_load(store, "imap.1");
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(*r, c.loaded);
    EXPECT_EQ(store.entries, c.after);
  }
}

TEST(SecretsLoad, SecondLoadAfterMoveReadsCurrent) {
  MemorySecretStore store;
  store.entries = {{{kOld, "smtp.3"}, "s3cret"}};
  ASSERT_EQ(*secrets_load(store, "smtp.3"), "s3cret");
  // The first load has moved the secret to kCur, so the second finds it there; a refused kOld read
  // would only surface if the load asked kOld again.
  store.failing_reads = {kOld};  // the former service is no longer asked
  auto again = secrets_load(store, "smtp.3");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "s3cret");
}

TEST(SecretsLoad, ReportsEachFailedStep) {
  MemorySecretStore store;
  // Each refusal names its step. A kCur read fails as 'keyring get', and a kOld read, reached only
  // because kCur is empty, adds '(legacy)'.
  store.failing_reads = {kCur};
  EXPECT_EQ(secrets_load(store, "k").error().text(),
            "config: keyring get: Platform secure storage failure: read refused");
  store.failing_reads = {kOld};
  EXPECT_EQ(secrets_load(store, "k").error().text(),
            "config: keyring get (legacy): Platform secure storage failure: read refused");
  store.failing_reads.clear();
  // Bytes under kCur that are not valid UTF-8 fail the load instead of being returned.
  store.entries = {{{kCur, "k"}, "\xff\xfe"}};
  EXPECT_EQ(secrets_load(store, "k").error().text(),
            "config: keyring get: Data is not UTF-8 encoded");
}

TEST(SecretsSave, ReplacesCurrentAndRemovesFormer) {
  MemorySecretStore store;
  // Saving imap.2 overwrites kCur and drops the kOld entry for that same key only; the kOld entry
  // for imap.9 must survive.
  store.entries = {{{kCur, "imap.2"}, "a"}, {{kOld, "imap.2"}, "b"}, {{kOld, "imap.9"}, "c"}};
  ASSERT_TRUE(secrets_save(store, "imap.2", "new"));
  EXPECT_EQ(store.entries, (Entries{{{kCur, "imap.2"}, "new"}, {{kOld, "imap.9"}, "c"}}));

  // With kOld removals refused, the save still succeeds and the old entry stays, so only the kCur
  // write decides the result.
  store.failing_removals = {kOld};
  EXPECT_TRUE(secrets_save(store, "imap.9", "x")) << "a failed removal of the former is ignored";
  EXPECT_EQ(store.entries.at({kOld, "imap.9"}), "c");

  // A refused kCur write returns the error and leaves the earlier value x untouched.
  store.failing_writes = {kCur};
  EXPECT_EQ(error_of(secrets_save(store, "imap.9", "y")),
            "config: keyring set: Platform secure storage failure: write refused");
  EXPECT_EQ(store.entries.at({kCur, "imap.9"}), "x");
}

TEST(SecretsDelete, RemovesBothAndReportsOnlyCurrentFailures) {
  MemorySecretStore store;
  // Deleting a key that has no entry under either service succeeds.
  EXPECT_TRUE(secrets_delete(store, "resend.4")) << "no entry anywhere is not an error";
  store.entries = {{{kCur, "resend.4"}, "a"}, {{kOld, "resend.4"}, "b"}};
  ASSERT_TRUE(secrets_delete(store, "resend.4"));
  EXPECT_TRUE(store.entries.empty());

  store.entries = {{{kCur, "resend.4"}, "a"}, {{kOld, "resend.4"}, "b"}};
  // When the kCur removal is refused, the error is returned and the kOld entry is not removed
  // either.
  store.failing_removals = {kCur};
  EXPECT_EQ(error_of(secrets_delete(store, "resend.4")),
            "config: keyring delete: Platform secure storage failure: delete refused");
  EXPECT_EQ(store.entries.size(), 2u) << "a failed delete leaves both entries";
}

TEST(SecretsLimits, RefuseLongSecretsAndKeysBeforeWriting) {
  MemorySecretStore store;
  const std::string too_long_secret =
      "config: keyring set: Attribute 'password encoded as UTF-16' is longer than platform "
      "limit of 2560 chars";
  // The secret limit counts UTF-16 units: 1280 ASCII characters pass, and 1281 are refused with
  // the 'keyring set' message.
  EXPECT_TRUE(secrets_save(store, "a", std::string(1280, 'x')));
  EXPECT_EQ(error_of(secrets_save(store, "b", std::string(1281, 'x'))), too_long_secret);
  // Outside the BMP a character takes two UTF-16 units; "é" takes one.
  std::string emoji = "\xF0\x9F\x98\x80";
  std::string e_acute = "\xC3\xA9";
  // 640 characters of two units each make 1280 units and pass; adding the one-unit é makes 1281
  // units, which is refused.
  std::string s640;
  for (int i = 0; i < 640; ++i) s640 += emoji;
  std::string s641 = s640 + e_acute;
  EXPECT_TRUE(secrets_save(store, "c", s640));
  EXPECT_EQ(error_of(secrets_save(store, "d", s641)), too_long_secret);
  // A refused save must write nothing under kCur.
  EXPECT_FALSE(store.entries.count({kCur, "b"}) || store.entries.count({kCur, "d"}));

  const std::string too_long_key =
      "config: keyring new: Attribute 'user' is longer than platform limit of 513 chars";
  // Keys are capped at 513 characters and checked under 'keyring new'. A 514-character key is
  // refused by both save and load, while a delete of the same key still reports success.
  EXPECT_TRUE(secrets_save(store, std::string(513, 'k'), "v"));
  EXPECT_EQ(error_of(secrets_save(store, std::string(514, 'k'), "v")), too_long_key);
  EXPECT_EQ(secrets_load(store, std::string(514, 'k')).error().text(), too_long_key);
  EXPECT_TRUE(secrets_delete(store, std::string(514, 'k')));
}

// The commands as the page calls them: argument reading and the JSON answers.
TEST(SecretsCommands, AnswerThroughTheDispatcher) {
  // Held by shared pointer because AppState holds the store that way, and the test reads its
  // entries after the commands run.
  auto store = std::make_shared<MemorySecretStore>();
  AppState state;
  state.secrets = store;
  // Reads out right after dispatch returns, so it relies on these commands answering before
  // dispatch returns; state has no runtime or UI poster set.
  auto call = [&](std::string name, nlohmann::json args) {
    CommandOutcome out;
    dispatch(command_table(), CommandCall{std::move(name), std::move(args), state},
             [&](CommandOutcome o) { out = std::move(o); });
    return out;
  };
  // Loading a key with no entry answers JSON null, and a successful delete also answers null.
  EXPECT_TRUE(call("secrets_load", {{"key", "imap.1"}}).value.is_null());
  EXPECT_TRUE(call("secrets_save", {{"key", "imap.1"}, {"value", "pw"}}).ok);
  EXPECT_EQ(call("secrets_load", {{"key", "imap.1"}}).value, "pw");
  EXPECT_TRUE(call("secrets_delete", {{"key", "imap.1"}}).value.is_null());
  EXPECT_TRUE(store->entries.empty());
  // A missing argument is reported with both the argument name and the command name.
  EXPECT_EQ(call("secrets_save", {{"key", "imap.1"}}).error,
            "invalid args `value` for command `secrets_save`: command secrets_save missing "
            "required key value");

  // Without a store, the command answers with a config error instead of failing the dispatch.
  state.secrets = nullptr;
  EXPECT_EQ(call("secrets_load", {{"key", "imap.1"}}).error,
            "config: keyring new: Couldn't access platform secure storage: no credential store is "
            "set up");
}

}  // namespace
}  // namespace ostrel
