#include "backup/sealed_blob.hpp"

#include <array>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "json/json_read.hpp"

namespace ostrel::backup {

namespace {

using ordered = nlohmann::ordered_json;

constexpr std::array<std::string_view, 5> kFields = {"version", "kdf", "salt_b64", "nonce_b64",
                                                     "ciphertext_b64"};

struct DuplicateField {
  std::string name;
};

// The JSON library keeps the last of two equal keys; a blob must not have two.
ordered parse_refusing_duplicates(std::string_view text) {
  std::set<std::string> seen;
  auto callback = [&](int depth, ordered::parse_event_t event, ordered& parsed) {
    if (depth == 1 && event == ordered::parse_event_t::key) {
      auto name = parsed.get<std::string>();
      if (!seen.insert(name).second) throw DuplicateField{name};
    }
    return true;
  };
  return ordered::parse(text, callback);
}

// "parse error at line 1, column 3: …" without the library's bracketed error id.
std::string syntax_error_text(const nlohmann::json::parse_error& e) {
  std::string_view what = e.what();
  auto close = what.find("] ");
  return std::string(close == std::string_view::npos ? what : what.substr(close + 2));
}

jsonr::Read<Unit> read_field(SealedBlob& blob, std::string_view name, const ordered& value) {
  // The typed readers work on the plain JSON type; one value converts cheaply.
  nlohmann::json v = value;
  if (name == "version") {
    auto n = jsonr::u32(v);
    if (!n) return fail(std::move(n).error());
    blob.version = *n;
    return Unit{};
  }
  auto s = jsonr::text(v);
  if (!s) return fail(std::move(s).error());
  if (name == "kdf") blob.kdf = std::move(s).value();
  if (name == "salt_b64") blob.salt_b64 = std::move(s).value();
  if (name == "nonce_b64") blob.nonce_b64 = std::move(s).value();
  if (name == "ciphertext_b64") blob.ciphertext_b64 = std::move(s).value();
  return Unit{};
}

}  // namespace

std::string write_sealed_blob(const SealedBlob& blob) {
  ordered out;
  out["version"] = blob.version;
  out["kdf"] = blob.kdf;
  out["salt_b64"] = blob.salt_b64;
  out["nonce_b64"] = blob.nonce_b64;
  out["ciphertext_b64"] = blob.ciphertext_b64;
  return out.dump();
}

Result<SealedBlob, std::string> read_sealed_blob(std::string_view text) {
  ordered doc;
  try {
    doc = parse_refusing_duplicates(text);
  } catch (const DuplicateField& d) {
    return fail("duplicate field `" + d.name + "`");
  } catch (const nlohmann::json::parse_error& e) {
    return fail(syntax_error_text(e));
  }
  if (!doc.is_object()) return fail(jsonr::invalid_type(nlohmann::json(doc), "struct SealedBlob"));

  // Fields in the order they stand, so the first fault found is the first in the text.
  SealedBlob blob;
  for (const auto& [name, value] : doc.items()) {
    for (std::string_view field : kFields) {
      if (name != field) continue;
      auto r = read_field(blob, field, value);
      if (!r) return fail(std::move(r).error());
    }
  }
  for (std::string_view field : kFields) {
    if (!doc.contains(field)) return fail(jsonr::missing_field(field));
  }
  return blob;
}

}  // namespace ostrel::backup
