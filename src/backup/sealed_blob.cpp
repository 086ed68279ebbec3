#include "backup/sealed_blob.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "json/json_read.hpp"

namespace ostrel::backup {

namespace {

using ordered = nlohmann::ordered_json;

constexpr std::array<std::string_view, 5> kFields = {"version", "kdf", "salt_b64", "nonce_b64",
                                                     "ciphertext_b64"};

// A fault found while the text is read; reading stops there.
struct Fault {
  std::string text;
};

bool is_field(std::string_view name) {
  return std::find(kFields.begin(), kFields.end(), name) != kFields.end();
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

// Reads the members as the parser meets them, so the first fault in the text is the one
// reported: a field given twice (the JSON library would keep the last), a field of the wrong
// type, or a syntax error.
class MemberReader {
 public:
  explicit MemberReader(SealedBlob& blob) : blob_(blob) {}

  bool operator()(int depth, ordered::parse_event_t event, ordered& parsed) {
    using E = ordered::parse_event_t;
    if (depth != 1) return true;
    if (event == E::key) {
      current_ = parsed.get<std::string>();
      if (is_field(current_) && !seen_.insert(current_).second) {
        throw Fault{"duplicate field `" + current_ + "`"};
      }
    } else if (event == E::value || event == E::object_end || event == E::array_end) {
      if (!is_field(current_)) return true;
      auto r = read_field(blob_, current_, parsed);
      if (!r) throw Fault{std::move(r).error()};
    }
    return true;
  }

 private:
  SealedBlob& blob_;
  std::set<std::string> seen_;
  std::string current_;
};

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
  SealedBlob blob;
  ordered doc;
  try {
    MemberReader reader(blob);
    doc = ordered::parse(text.begin(), text.end(), std::ref(reader));
  } catch (const Fault& f) {
    return fail(f.text);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(syntax_error_text(e));
  }
  if (!doc.is_object()) return fail(jsonr::invalid_type(nlohmann::json(doc), "struct SealedBlob"));
  for (std::string_view field : kFields) {
    if (!doc.contains(field)) return fail(jsonr::missing_field(field));
  }
  return blob;
}

}  // namespace ostrel::backup
