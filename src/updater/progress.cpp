#include "updater/progress.hpp"

namespace ostrel::updater {

nlohmann::ordered_json to_json(const UpdateProgress& p) {
  nlohmann::ordered_json j;
  j["phase"] = p.phase;
  j["received"] = p.received;
  j["total"] = p.total ? nlohmann::ordered_json(*p.total) : nullptr;
  return j;
}

}  // namespace ostrel::updater
