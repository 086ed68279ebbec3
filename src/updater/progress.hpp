#pragma once
// Progress of a staging as the page's channel carries it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ostrel::updater {

struct UpdateProgress {
  std::string phase;  // "downloading", "verifying" or "staging"
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;  // none when the server announced no length

  bool operator==(const UpdateProgress&) const = default;
};

// {phase, received, total}, keys in that order.
nlohmann::ordered_json to_json(const UpdateProgress& p);

// Takes one report; a sink never fails the staging.
using ProgressSink = std::function<void(const UpdateProgress&)>;

}  // namespace ostrel::updater
