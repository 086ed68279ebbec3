// The structural walk: header blocks, multipart boundaries, attached messages, decoding.

#include <string_view>

#include "parser/body_lists.hpp"
#include "parser/charset.hpp"
#include "parser/mime_message.hpp"
#include "parser/transfer_decode.hpp"

namespace ostrel::parser {

bool is_text_kind(PartKind k) {
  return k == PartKind::PlainText || k == PartKind::Html || k == PartKind::OtherText;
}

std::optional<std::string_view> MimeMessage::header(const MimePart& part,
                                                    std::string_view name) const {
  // Repeated fields resolve to the last one; the view points into raw and lives only as long as
  // it.
  const HeaderField* f = find_last(part.headers, name);
  if (!f) return std::nullopt;
  return raw_value(raw, *f);
}

namespace {

PartKind kind_of(const std::optional<ContentType>& ct, const ContainerState& container) {
  if (!ct) {
    // A part without a readable Content-Type counts as plain text, except inside a Digest
    // container, where it is an attached message.
    return container.kind == ContainerKind::Digest ? PartKind::Message : PartKind::PlainText;
  }
  const std::string& t = ct->type;
  const std::string sub = ct->subtype.value_or("");
  if (t == "text") {
    if (sub == "plain") return PartKind::PlainText;
    if (sub == "html") return PartKind::Html;
    return PartKind::OtherText;
  }
  if (t == "image" || t == "audio" || t == "video") return PartKind::Media;
  if (t == "message" && (sub == "rfc822" || sub == "global")) return PartKind::Message;
  if (t == "multipart") {
    const std::string* b = ct->param("boundary");
    // Without a non-empty boundary parameter a multipart cannot be split, so it is kept whole as
    // Other.
    return b && !b->empty() ? PartKind::Multipart : PartKind::Other;
  }
  return PartKind::Other;
}

// One body part between two boundary lines: [begin, end) of the raw message.
struct Range {
  std::size_t begin, end;
};

// The parts of a multipart body: the ranges between its boundary lines. Preamble and epilogue
// are dropped; a missing close delimiter ends the last part at the end of the body.
std::vector<Range> split_multipart(std::string_view raw, Range body, std::string_view boundary) {
  std::vector<Range> parts;
  const std::string marker = "--" + std::string(boundary);
  // Searches stop at body.end, so a delimiter of an enclosing part is never matched.
  std::string_view scope = raw.substr(0, body.end);
  std::optional<std::size_t> open;  // start of the current part's content
  std::size_t pos = body.begin;
  while (true) {
    std::size_t f = scope.find(marker, pos);
    if (f == std::string_view::npos) break;
    pos = f + marker.size();
    // A marker counts only at a line start; pos has already moved past it, so the search goes on.
    if (f != body.begin && raw[f - 1] != '\n') continue;
    std::size_t after = f + marker.size();
    bool close = scope.substr(after, 2) == "--";
    std::size_t eol = scope.find('\n', after);
    std::size_t next = eol == std::string_view::npos ? body.end : eol + 1;
    if (!close) {
      std::string_view rest =
          scope.substr(after, (eol == std::string_view::npos ? body.end : eol) - after);
      // Only blanks may follow an open delimiter: with boundary "ab", the line "--abc" belongs to
      // another boundary and is skipped.
      if (!trim(rest).empty()) continue;  // a longer boundary that begins with ours
    }
    if (open) {
      std::size_t end = f;
      // The line break before a delimiter belongs to the delimiter, so "text\r\n--ab" ends the
      // part right after "text".
      if (end > *open && raw[end - 1] == '\n') --end;
      if (end > *open && raw[end - 1] == '\r') --end;
      parts.push_back({*open, std::max(end, *open)});
    }
    if (close) return parts;
    open = next;
    pos = next;
  }
  // Without a close delimiter, the last part runs to the body's end; a body with no delimiter at
  // all gives no parts.
  if (open) parts.push_back({*open, body.end});
  return parts;
}

class Walker {
 public:
  Walker(MimeMessage& msg, const MimeLimits& limits) : msg_(msg), limits_(limits) {}

  // The index is taken before recursion, since children are appended after their container, which
  // keeps document order.
  void part(Range r, ContainerState& container, int depth) {
    std::string_view raw = msg_.raw;
    HeaderBlock hb = parse_header_block(raw, r.begin, r.end);
    std::size_t index = msg_.parts.size();
    msg_.parts.emplace_back();
    // p is only used before any child is added; later access goes through index, because
    // emplace_back may move the vector's elements.
    MimePart& p = msg_.parts.back();
    p.headers = std::move(hb.fields);
    if (auto v = msg_.header(p, "Content-Type")) p.content_type = parse_content_type(*v);
    // Content-Disposition is read with the Content-Type parser, giving its value and parameters.
    if (auto v = msg_.header(p, "Content-Disposition")) p.disposition = parse_content_type(*v);
    p.kind = kind_of(p.content_type, container);
    // Past max_depth a container is not split; its whole body becomes one opaque Other part,
    // decoded as bytes.
    if (p.kind == PartKind::Multipart && depth >= limits_.max_depth) p.kind = PartKind::Other;
    Range body{std::min(hb.body_begin, r.end), r.end};

    if (p.kind == PartKind::Multipart) {
      // Children are counted in the inner state, while the container counts as one child of its
      // own container.
      ContainerState inner = container.nested(container_kind(*p.content_type));
      std::string boundary = *p.content_type->param("boundary");
      container.children++;
      for (Range child : split_multipart(raw, body, boundary)) part(child, inner, depth + 1);
      return;
    }
    // Only leaf parts are decoded and classified; containers keep empty contents.
    decode(msg_.parts[index], raw.substr(body.begin, body.end - body.begin));
    // children is raised afterwards, so classify_part sees the number of earlier siblings without
    // this part.
    classify_part(msg_, index, container);
    container.children++;
  }

 private:
  void decode(MimePart& p, std::string_view body) {
    std::string_view cte = msg_.header(p, "Content-Transfer-Encoding").value_or("");
    // The encoding name is unfolded because a folded header value can hold line breaks.
    std::string bytes = transfer_decode(body, unfold(cte));
    if (is_text_kind(p.kind)) {
      const std::string* cs = p.content_type ? p.content_type->param("charset") : nullptr;
      // With no charset parameter an empty name is passed, leaving the choice to to_utf8.
      p.contents = to_utf8(bytes, cs ? std::string_view(*cs) : std::string_view());
    } else {
      p.contents = std::move(bytes);
    }
  }

  MimeMessage& msg_;
  const MimeLimits& limits_;
};

}  // namespace

std::optional<MimeMessage> parse_mime(std::string raw, const MimeLimits& limits) {
  MimeMessage msg;
  msg.raw = std::move(raw);
  // Only a first header block without any field rejects the message; the walk parses that block
  // again.
  if (parse_header_block(msg.raw).fields.empty()) return std::nullopt;
  ContainerState top;
  // The whole raw string is the top part, at depth 0, in a fresh top-level container state.
  Walker(msg, limits).part({0, msg.raw.size()}, top, 0);
  return msg;
}

}  // namespace ostrel::parser
