/*
 * Keeps one process-wide spdlog logger that writes each record to a console sink and to a file
 * sink. The file sink buffers formatted lines until open_file succeeds, then replays them in
 * order. The console sink in slot 0 can be swapped for standard error. Records are filtered by
 * target before formatting, and all of them pass through spdlog at info level, with the real level
 * carried in the message text.
 */
#include "log/log.hpp"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "log/rotating_file.hpp"

namespace ostrel::log {

namespace {

// Layers whose records pass only at Warn and above.
constexpr std::array<std::string_view, 3> kWarnOnlyTargets = {
    "ostrel_lib::imap::protocol", "ostrel_lib::net::tls", "ostrel_lib::store::sqlite"};

// Holds lines in pending_ until the rotating file opens. The buffer is capped at 10,000 lines, and
// lines past the cap are dropped.
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  Status open(const std::filesystem::path& dir) {
    std::lock_guard lock(mutex_);
    // A failed open resets file_, so later records keep buffering and open can be tried again.
    file_.emplace(RotationRules{.dir = dir});
    auto st = file_->open();
    if (!st) {
      file_.reset();
      return st;
    }
    for (const auto& line : pending_) file_->write(line);
    pending_.clear();
    file_->flush();
    return st;
  }

 protected:
  // base_sink calls this under the same mutex that open locks, so no record can fall between the
  // replay and the switch to the file.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t buf;
    formatter_->format(msg, buf);
    std::string_view line(buf.data(), buf.size());
    if (file_) {
      file_->write(line);
      file_->flush();
    } else if (pending_.size() < 10'000) {
      pending_.emplace_back(line);
    }
  }
  void flush_() override {
    if (file_) file_->flush();
  }

 private:
  std::optional<RotatingFile> file_;
  std::vector<std::string> pending_;
};

struct Logger {
  std::shared_ptr<FileSink> file = std::make_shared<FileSink>();
  std::shared_ptr<spdlog::logger> out;

  Logger() {
    auto console = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    // The console sink must stay first, because console_to_stderr replaces sinks()[0].
    out = std::make_shared<spdlog::logger>("ostrel", spdlog::sinks_init_list{console, file});
    out->set_pattern("[%Y-%m-%d][%H:%M:%S]%v");
    // The logger itself passes everything; filtering is done by enabled before the message is
    // formatted.
    out->set_level(spdlog::level::trace);
    out->flush_on(spdlog::level::trace);
  }
};

Logger& logger() {
  static Logger instance;
  return instance;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  // Reached only for a value outside the enumerators.
  return "INFO";
}

bool enabled(Level level, std::string_view target) {
  Level limit = Level::Info;
  for (auto t : kWarnOnlyTargets) {
    // A target matches exactly or as a descendant. "ostrel_lib::net::tls::x" matches
    // "ostrel_lib::net::tls", but "ostrel_lib::net::tlsx" does not.
    if (target == t || (target.starts_with(t) && target.substr(t.size()).starts_with("::"))) {
      limit = Level::Warn;
    }
  }
  // Levels run from Error, the lowest value, to Trace. Comparing with <= keeps the limit and
  // anything more severe, so Debug and Trace never pass.
  return level <= limit;
}

void write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  // Every record is logged at spdlog's info level, and its own level appears only as text, as in
  // "[ostrel_lib::imap::pool][WARN] …" after the date prefix.
  logger().out->log(spdlog::level::info, "[{}][{}] {}", target, level_name(level), message);
}

Status open_file(const std::filesystem::path& dir) {
  return logger().file->open(dir);
}

void flush() {
  logger().out->flush();
}

void console_to_stderr() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  sink->set_pattern("[%Y-%m-%d][%H:%M:%S]%v");
  // Slot 0 is the console sink set up in Logger's constructor.
  logger().out->sinks()[0] = sink;
}

}  // namespace ostrel::log
