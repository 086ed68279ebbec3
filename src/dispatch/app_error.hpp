#pragma once
// The one error type of the core's commands. Its text, a kind word, ": " and the detail, is all
// the page ever receives.

#include <string>
#include <string_view>
#include <system_error>

namespace ostrel {

enum class ErrorKind { Io, Tls, Imap, Smtp, Resend, Parse, Config, Http, Json };

struct AppError {
  ErrorKind kind;
  std::string detail;

  std::string text() const;

  static AppError io(std::string detail) { return {ErrorKind::Io, std::move(detail)}; }
  static AppError io(const std::error_code& ec);
  static AppError tls(std::string detail) { return {ErrorKind::Tls, std::move(detail)}; }
  static AppError imap(std::string detail) { return {ErrorKind::Imap, std::move(detail)}; }
  static AppError smtp(std::string detail) { return {ErrorKind::Smtp, std::move(detail)}; }
  static AppError resend(std::string detail) { return {ErrorKind::Resend, std::move(detail)}; }
  static AppError parse(std::string detail) { return {ErrorKind::Parse, std::move(detail)}; }
  static AppError config(std::string detail) { return {ErrorKind::Config, std::move(detail)}; }
  static AppError http(std::string detail) { return {ErrorKind::Http, std::move(detail)}; }
  static AppError json(std::string detail) { return {ErrorKind::Json, std::move(detail)}; }

  bool operator==(const AppError&) const = default;
};

std::string_view kind_word(ErrorKind kind);

// The operating system's description of an error code, as the "io: " detail uses it.
std::string os_error_message(const std::error_code& ec);

}  // namespace ostrel
