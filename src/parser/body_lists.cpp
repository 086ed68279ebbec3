/*
 * Sorts leaf MIME parts into the message's html_body, text_body and attachments index lists, one
 * call per part as the walk meets it. A ContainerState for each multipart level records whether an
 * alternative encloses it and which body forms are still wanted. nested() hands those flags down
 * to child containers, and classify_part() narrows them when an inline part inside an alternative
 * shows which form it supplies.
 */
#include "parser/body_lists.hpp"

#include "parser/header_block.hpp"

namespace ostrel::parser {

ContainerState ContainerState::nested(ContainerKind child) const {
  ContainerState s;
  s.kind = child;
  // Once inside an alternative, every deeper container stays marked.
  s.in_alternative = in_alternative || child == ContainerKind::Alternative;
  s.need_html = need_html;
  s.need_text = need_text;
  return s;
}

ContainerKind container_kind(const ContentType& ct) {
  const std::string sub = ct.subtype.value_or("");
  if (sub == "mixed") return ContainerKind::Mixed;
  if (sub == "alternative") return ContainerKind::Alternative;
  if (sub == "related") return ContainerKind::Related;
  if (sub == "digest") return ContainerKind::Digest;
  return ContainerKind::Other;
}

namespace {

bool is_attachment_disposition(const MimePart& p) {
  return p.disposition && iequals(p.disposition->type, "attachment");
}

bool is_inline(const MimePart& p, const ContainerState& state) {
  bool candidate =
      p.kind == PartKind::PlainText || p.kind == PartKind::Html || p.kind == PartKind::Media;
  if (!candidate || is_attachment_disposition(p)) return false;
  // A container's first child is inline, unless ruled out above, even if it has a name parameter.
  if (state.children == 0) return true;
  // In multipart/related only the first child can be body; later children count as not inline.
  if (state.kind == ContainerKind::Related) return false;
  return p.kind == PartKind::Media || !p.content_type || !p.content_type->param("name");
}

}  // namespace

void classify_part(MimeMessage& msg, std::size_t index, ContainerState& state) {
  const MimePart& p = msg.parts[index];
  const bool html = p.kind == PartKind::Html;
  const bool plain = p.kind == PartKind::PlainText;
  bool add_html = false, add_text = false;
  if (state.kind == ContainerKind::Alternative) {
    add_html = html;
    add_text = plain;
  } else if (is_inline(p, state)) {
    // Inside an alternative, an inline HTML part stops this container adding later parts to
    // text_body, and a plain part stops additions to html_body.
    if (state.in_alternative && (state.need_html || state.need_text)) {
      if (html) state.need_text = false;
      if (plain) state.need_html = false;
    }
    add_html = state.need_html;
    add_text = state.need_text;
  }

  // A text part wanted in the other form's list joins it too. For example, a plain part in a mixed
  // container with both forms wanted goes into html_body and text_body. A text part that joins no
  // list of its own form becomes an attachment.
  if (is_text_kind(p.kind)) {
    if (add_html && !html) {
      msg.html_body.push_back(index);
    } else if (add_text && html) {
      msg.text_body.push_back(index);
    }
    if (add_html && html) {
      msg.html_body.push_back(index);
    } else if (add_text && !html) {
      msg.text_body.push_back(index);
    } else {
      msg.attachments.push_back(index);
    }
  } else if (p.kind == PartKind::Media) {
    if (add_html) msg.html_body.push_back(index);
    if (add_text) msg.text_body.push_back(index);
    // Inline media joins whichever body lists are wanted and is always listed as an attachment as
    // well.
    msg.attachments.push_back(index);
  } else {
    msg.attachments.push_back(index);
  }
}

}  // namespace ostrel::parser
