/*
 * Implements the per-account session cache. slot_for finds or creates one slot per key under a
 * map-wide lock, with_session works inside that slot, and pooled_append and pooled_fetch_raw wrap
 * their commands as repeatable operations. Passwords are compared through a keyed SHA-256 digest
 * rather than kept as text.
 */
#include "imap/pool.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

namespace ostrel::imap {

namespace asio = boost::asio;

namespace {

constexpr const char* kPoolTarget = "ostrel_lib::imap::pool";

// A random key per process, so the digests in memory say nothing outside it.
const std::array<unsigned char, 32>& digest_key() {
  // The lambda runs once, on first use, as a function-local static. Every later digest uses the
  // same key, so digests of the same password compare equal within the process.
  static const std::array<unsigned char, 32> key = [] {
    std::array<unsigned char, 32> k{};
    RAND_bytes(k.data(), static_cast<int>(k.size()));
    return k;
  }();
  return key;
}

}  // namespace

std::string pool_key(const ImapConfig& c) {
  // The password is not part of the key. A changed password therefore reuses the slot but not its
  // session, because with_session compares the digests.
  return c.host + ":" + std::to_string(c.port) + ":" + c.username + ":" +
         std::string(net::security_variant_name(c.security));
}

std::string ImapConnectionPool::digest(const std::string& password) {
  const auto& key = digest_key();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  EVP_DigestUpdate(ctx, key.data(), key.size());
  EVP_DigestUpdate(ctx, password.data(), password.size());
  EVP_DigestFinal_ex(ctx, out, &n);
  EVP_MD_CTX_free(ctx);
  return std::string(reinterpret_cast<const char*>(out), n);
}

asio::awaitable<std::shared_ptr<ImapConnectionPool::Slot>> ImapConnectionPool::slot_for(
    const std::string& key) {
  // The map lock is held only while the slot is looked up or inserted; the returned shared_ptr
  // keeps the slot alive after the lock is released.
  auto held = co_await map_lock_.acquire();
  auto& slot = slots_[key];
  if (!slot) slot = std::make_shared<Slot>();
  co_return slot;
}

void ImapConnectionPool::log_retry(const std::string& host, const AppError& e) {
  log::info(kPoolTarget, "imap pool: cached session for {} failed ({}); reconnecting", host,
            e.text());
}

void ImapConnectionPool::close_all() {
  // Only the sessions are dropped and the slots stay in the map, so a later with_session opens a
  // fresh session.
  for (auto& [key, slot] : slots_) slot->session.reset();
}

ImapConnectionPool& imap_pool() {
  static ImapConnectionPool pool;
  return pool;
}

asio::awaitable<Status> pooled_append(ImapConnectionPool& pool, ImapConfig config,
                                      std::string folder, std::string message,
                                      std::vector<std::string> flags) {
  if (auto ok = validate_flags(flags); !ok) {
    co_return AppError::imap("append to " + folder + ": " + ok.error());
  }
  std::optional<std::string> flag_text = flag_list_text(flags);
  // The op copies folder, flags and message into the closure, because with_session may call it
  // twice.
  SessionOp<Unit> op = [folder, flag_text, message](Session& s) {
    return append_message(s, folder, flag_text, message);
  };
  co_return co_await pool.with_session(config, std::move(op));
}

asio::awaitable<Status> pooled_append(ImapConfig config, std::string folder, std::string message,
                                      std::vector<std::string> flags) {
  co_return co_await pooled_append(imap_pool(), config, std::move(folder), std::move(message),
                                   std::move(flags));
}

asio::awaitable<Result<std::string>> pooled_fetch_raw(ImapConnectionPool& pool, ImapConfig config,
                                                      std::string folder, std::uint32_t uid) {
  SessionOp<std::string> op = [folder, uid](Session& s) { return fetch_raw(s, folder, uid); };
  co_return co_await pool.with_session(config, std::move(op));
}

asio::awaitable<Result<std::string>> pooled_fetch_raw(ImapConfig config, std::string folder,
                                                      std::uint32_t uid) {
  co_return co_await pooled_fetch_raw(imap_pool(), config, std::move(folder), uid);
}

}  // namespace ostrel::imap
