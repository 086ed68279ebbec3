#pragma once
// Which body list or attachment list a part joins, decided while the MIME walk visits the parts
// in document order.

#include <cstddef>

#include "parser/mime_message.hpp"

namespace ostrel::parser {

enum class ContainerKind { None, Mixed, Alternative, Related, Digest, Other };

// What a container carries for its children.
struct ContainerState {
  ContainerKind kind = ContainerKind::None;
  bool in_alternative = false;  // this container or an enclosing one is multipart/alternative
  bool need_html = true;
  bool need_text = true;
  std::size_t children = 0;  // children seen so far

  // The state a nested container of the given kind starts with.
  ContainerState nested(ContainerKind child) const;
};

ContainerKind container_kind(const ContentType& ct);

// Files the part at `index` (not a container) into the lists of `msg`, updating `state`.
// Call before counting the part among the container's children.
void classify_part(MimeMessage& msg, std::size_t index, ContainerState& state);

}  // namespace ostrel::parser
