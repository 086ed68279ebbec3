/*
 * Turns parsed untagged FETCH, LIST, STATUS and SEARCH responses into plain records. Each reader
 * first checks the response kind and name, and answers none (or an empty list) on a mismatch.
 * read_fetch copies the item pairs of a FETCH into FetchData. fetch_item and fetch_body_item share
 * last_item, which points into a mutable response so a caller can move a large value out instead
 * of copying it. Item names are compared after ascii_upper, so lower-case names from the server
 * match too.
 */
#include "imap/responses.hpp"

#include "imap/ascii.hpp"

namespace ostrel::imap {

namespace {

// The whole message: BODY[] without a section part, or RFC822.
bool is_whole_body(const std::string& name) {
  return name == "BODY[]" || name == "RFC822";
}

std::optional<std::string> text_of(const Value& v) {
  if (auto t = v.as_text()) return std::string(*t);
  return std::nullopt;
}

}  // namespace

std::optional<FetchData> read_fetch(const Response& r) {
  // The message number becomes seq, so a FETCH lacking one is refused rather than reported as
  // sequence 0.
  if (r.kind != Response::Kind::Untagged || r.name != "FETCH" || !r.number) return std::nullopt;
  if (r.args.size() != 1 || !r.args[0].is_list()) return std::nullopt;
  const auto& items = r.args[0].items;
  // Items come as name/value pairs, so an odd count means a name without a value: (UID 5 FLAGS)
  // has 3 items and is refused as malformed.
  if (items.size() % 2 != 0) return std::nullopt;
  FetchData f;
  f.seq = *r.number;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    // A non-atom in a name position makes the whole response unreadable, not just that pair.
    if (!items[i].is_atom()) return std::nullopt;
    std::string name = ascii_upper(items[i].text);
    const Value& v = items[i + 1];
    if (name == "UID") {
      // A UID that is not a number leaves uid empty rather than failing, and a later UID item
      // overwrites an earlier one.
      f.uid = v.as_number();
    } else if (name == "FLAGS" && v.is_list()) {
      // Flag entries that are not text are dropped; a FLAGS value that is not a list falls through
      // every branch and is ignored.
      std::vector<std::string> flags;
      for (const auto& fl : v.items) {
        if (auto t = fl.as_text()) flags.emplace_back(*t);
      }
      f.flags = std::move(flags);
    } else if (name == "INTERNALDATE") {
      // Only the first INTERNALDATE counts, while header and body below are overwritten by later
      // items, so for those the last one wins.
      if (!f.internal_date) f.internal_date = text_of(v);
    } else if (name == "RFC822.HEADER" || name == "BODY[HEADER]") {
      f.header = text_of(v);
    } else if (is_whole_body(name)) {
      f.body = text_of(v);
    }
  }
  return f;
}

namespace {

template <class Match>
Value* last_item(Response& r, Match match) {
  // Applies the same shape checks as read_fetch, but an odd trailing name is skipped by the i + 1
  // bound instead of failing. The loop runs to the end, so the last match wins: BODY[] then RFC822
  // gives the RFC822 value.
  if (r.kind != Response::Kind::Untagged || r.name != "FETCH") return nullptr;
  if (r.args.size() != 1 || !r.args[0].is_list()) return nullptr;
  auto& items = r.args[0].items;
  Value* found = nullptr;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i].is_atom() && match(ascii_upper(items[i].text))) found = &items[i + 1];
  }
  return found;
}

}  // namespace

Value* fetch_item(Response& r, std::string_view name) {
  // The name is compared with upper-cased item names, so it only matches when given in upper case.
  return last_item(r, [name](const std::string& n) { return n == name; });
}

Value* fetch_body_item(Response& r) {
  return last_item(r, is_whole_body);
}

std::optional<ListEntry> read_list(const Response& r) {
  // LIST arguments are (attributes) delimiter name; arguments past the third are ignored.
  if (r.kind != Response::Kind::Untagged || r.name != "LIST" || r.args.size() < 3) {
    return std::nullopt;
  }
  if (!r.args[0].is_list()) return std::nullopt;
  ListEntry e;
  for (const auto& a : r.args[0].items) {
    if (auto t = a.as_text()) e.attributes.emplace_back(*t);
  }
  // NIL leaves delimiter empty; any other value that is not text makes the whole entry unreadable.
  if (!r.args[1].is_nil()) {
    auto d = text_of(r.args[1]);
    if (!d) return std::nullopt;
    e.delimiter = std::move(d);
  }
  auto name = text_of(r.args[2]);
  if (!name) return std::nullopt;
  e.name = std::move(*name);
  return e;
}

std::optional<StatusEntry> read_status(const Response& r) {
  // STATUS must carry exactly a mailbox name and one item list. Pairs other than MESSAGES and
  // UNSEEN are skipped, and a value that is not a number leaves its field empty.
  if (r.kind != Response::Kind::Untagged || r.name != "STATUS" || r.args.size() != 2) {
    return std::nullopt;
  }
  auto name = text_of(r.args[0]);
  if (!name || !r.args[1].is_list()) return std::nullopt;
  StatusEntry e;
  e.mailbox = std::move(*name);
  const auto& items = r.args[1].items;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    // A trailing key without a value is dropped by the i + 1 bound.
    std::string key = ascii_upper(items[i].text);
    if (key == "MESSAGES") e.messages = items[i + 1].as_number();
    if (key == "UNSEEN") e.unseen = items[i + 1].as_number();
  }
  return e;
}

std::vector<std::uint32_t> read_search(const Response& r) {
  std::vector<std::uint32_t> out;
  // Any response other than an untagged SEARCH yields an empty list, the same as a search with no
  // hits; arguments that are not numbers are skipped.
  if (r.kind != Response::Kind::Untagged || r.name != "SEARCH") return out;
  for (const auto& a : r.args) {
    if (auto n = a.as_number()) out.push_back(*n);
  }
  return out;
}

}  // namespace ostrel::imap
