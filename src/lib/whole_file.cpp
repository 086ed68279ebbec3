/*
 * Whole-file I/O on raw descriptors. replace_file writes a temporary sibling, syncs it and renames
 * it over the target; read_whole_file reads until end of file. Fd owns each descriptor, so every
 * return path closes it. write_all and create_temp_beside report errno values that replace_file
 * passes up as its own answer.
 */
#include "lib/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

// Move-only owner of a file descriptor. -1 means none, and the destructor closes it, discarding
// any close error.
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

// Loops because write may accept fewer bytes than asked. EINTR retries; any other failure returns
// its errno, and 0 means every byte was written.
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
  // Draws a suffix below 1000000. On EEXIST it draws again, up to 16 times; any other error stops
  // at once. After 16 collisions err holds EEXIST.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = target.parent_path() /
           ("." + target.filename().string() + "." + std::to_string(rd() % 1000000) + ".tmp");
    // O_EXCL makes creation fail rather than reuse an existing file, and 0666 lets the umask
    // decide the default mode.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) return fd;
    err = errno;
    if (err != EEXIST) break;
  }
  return Fd(-1);
}

}  // namespace

int replace_file(const fs::path& target, std::string_view contents, std::optional<mode_t> mode) {
  fs::path temp;
  int err = 0;
  Fd fd = create_temp_beside(target, temp, err);
  if (!fd) return err;
  if (mode) {
    // Failing to apply an explicit mode is an error that skips the write, whereas copying the
    // target's mode is best effort.
    if (::fchmod(fd.get(), *mode) != 0) err = errno;
  } else if (struct stat existing;
             ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchmod(fd.get(), existing.st_mode & 07777);  // a failure keeps the default mode
  }
  if (!err) err = write_all(fd.get(), contents);
  // The data is synced before the rename, so the target name never refers to unsynced contents.
  if (!err && ::fsync(fd.get()) != 0) err = errno;
  int close_err = fd.close();
  // A close error counts only when no earlier step failed, so the first failing step's errno is
  // returned.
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

int read_whole_file(const fs::path& path, std::string& out, bool follow_links) {
  // With O_NOFOLLOW, open fails when the last path component is a symbolic link.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW)));
  if (!fd) return errno;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // On a read error, bytes already appended stay in out.
      return errno;
    }
    if (n == 0) return 0;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace ostrel
