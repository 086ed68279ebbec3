/*
 * Reads a whole file into a string with POSIX calls, turning errno into an I/O error.
 */
#include "lib/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ostrel {

namespace {

AppError os_error() {
  return AppError::io(std::error_code(errno, std::system_category()));
}

}  // namespace

Result<std::string> read_file_bytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error();
  std::string data;
  struct stat st {};
  // The fstat size is only a reservation hint. Reading always continues to end of file, so a file
  // that reports size 0 or grows is still read whole.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is captured before close, so close cannot overwrite it.
      AppError e = os_error();
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace ostrel
