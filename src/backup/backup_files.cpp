#include "backup/backup_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "dispatch/app_error.hpp"
#include "json/utf8.hpp"

namespace ostrel::backup {

namespace {

namespace fs = std::filesystem;

std::string os_text(int err) {
  return os_error_message(std::error_code(err, std::system_category()));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ~Fd() { close(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now; answers the errno of a failed close, or 0.
  int close() {
    int err = 0;
    if (fd_ >= 0 && ::close(fd_) != 0) err = errno;
    fd_ = -1;
    return err;
  }

 private:
  int fd_;
};

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A new, unused name beside the target, created exclusively; the umask applies as it would
// to the target itself.
Fd create_temp_beside(const fs::path& target, fs::path& temp, int& err) {
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(rd() % 1000000) + ".tmp");
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) return fd;
    err = errno;
    if (err != EEXIST) break;
  }
  return Fd(-1);
}

// Writes the temporary file and renames it over the target; answers the errno of the first
// failing step, or 0. The temporary file never outlives a failure.
int replace_file(const fs::path& target, std::string_view contents) {
  fs::path temp;
  int err = 0;
  Fd fd = create_temp_beside(target, temp, err);
  if (!fd) return err;
  struct stat existing;
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(fd.get(), existing.st_mode & 07777);  // a failure keeps the default mode
  }
  err = write_all(fd.get(), contents);
  if (!err && ::fsync(fd.get()) != 0) err = errno;
  int close_err = fd.close();
  if (!err) err = close_err;
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    return err;
  }
  // Makes the rename itself durable; the file is in place whatever this answers.
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd) (void)::fsync(dfd.get());
  return 0;
}

// A link chosen as the target is written through, as opening the path would, and stays a link.
fs::path through_link(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_symlink(target, ec)) return target;
  fs::path real = fs::canonical(target, ec);
  return ec ? target : real;
}

int read_all(const fs::path& path, std::string& out) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return errno;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

Result<Unit, std::string> backup_write_file(const std::string& path, std::string_view contents) {
  if (int err = replace_file(through_link(fs::path(path)), contents)) {
    return fail("write " + path + ": " + os_text(err));
  }
  return Unit{};
}

Result<std::string, std::string> backup_read_file(const std::string& path) {
  std::string text;
  if (int err = read_all(fs::path(path), text)) return fail("read " + path + ": " + os_text(err));
  if (!is_valid_utf8(text)) return fail("read " + path + ": stream did not contain valid UTF-8");
  return text;
}

}  // namespace ostrel::backup
