#pragma once
// Short time limits, so a test of a stalled peer ends quickly.

#include <chrono>

#include "net/stream.hpp"

namespace ostrel::test {

inline net::Limits short_limits(net::Duration io) {
  net::Limits l;
  l.connect = std::chrono::seconds(5);
  l.handshake = std::chrono::seconds(5);
  l.io = io;
  return l;
}

}  // namespace ostrel::test
