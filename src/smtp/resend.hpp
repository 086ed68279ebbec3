#pragma once
// The client of the outside sending service: JSON requests with the account's API key, and the
// Sent copy of a message the service accepted.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"
#include "http/http_client.hpp"
#include "smtp/outgoing.hpp"

namespace ostrel::smtp {

// The service's origin. The client functions take the origin as a parameter so that tests can
// reach a loopback stand-in; the commands always pass this one.
inline constexpr std::string_view resend_api_base = "https://api.resend.com";

struct ResendTemplateSummary {
  std::string id;
  std::string name;
  std::optional<std::string> subject;
};

struct ResendClient {
  std::string origin{resend_api_base};
  http::Limits limits{};
};

// The send body, members in byte order of their names; reads attachment files (AppError::Io).
Result<nlohmann::json> resend_send_body(const OutgoingMessage& m);

boost::asio::awaitable<Result<SendResult>> resend_send(const ResendClient& client,
                                                       std::string api_key,
                                                       const OutgoingMessage& message,
                                                       const std::optional<SaveToSent>& save);

boost::asio::awaitable<Result<SendResult>> resend_send_template(
    const ResendClient& client, std::string api_key, std::string template_id, std::string from,
    std::vector<std::string> to, nlohmann::json variables);

boost::asio::awaitable<Result<std::vector<ResendTemplateSummary>>> resend_list_templates(
    const ResendClient& client, std::string api_key);

// {"id":…,"name":…,"subject":…} in that order.
nlohmann::ordered_json to_json(const ResendTemplateSummary& t);

}  // namespace ostrel::smtp
