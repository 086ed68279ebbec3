/*
 * Builds the texts the page receives for errors. kind_word maps each ErrorKind to its lowercase
 * word, text() joins that word to the detail with ": ", and io(error_code) makes an io error whose
 * detail is the operating system's message.
 */
#include "dispatch/app_error.hpp"

namespace ostrel {

std::string_view kind_word(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Io:
      return "io";
    case ErrorKind::Tls:
      return "tls";
    case ErrorKind::Imap:
      return "imap";
    case ErrorKind::Smtp:
      return "smtp";
    case ErrorKind::Resend:
      return "resend";
    case ErrorKind::Parse:
      return "parse";
    case ErrorKind::Config:
      return "config";
    case ErrorKind::Http:
      return "http";
    case ErrorKind::Json:
      return "json";
  }
  // Reached only for a value outside the listed enumerators; such a value reads as "io".
  return "io";
}

std::string AppError::text() const {
  std::string out(kind_word(kind));
  out += ": ";
  out += detail;
  return out;
}

std::string os_error_message(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
    // System and generic codes get their number appended, e.g. code 2 gives its message followed
    // by " (os error 2)"; other categories keep the bare message.
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
  }
  return ec.message();
}

AppError AppError::io(const std::error_code& ec) {
  return io(os_error_message(ec));
}

}  // namespace ostrel
