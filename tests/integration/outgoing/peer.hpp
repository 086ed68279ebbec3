#pragma once
// Loopback peers for the integration tests: a helper script started as a child process that
// prints its port first, stopped by its process id; and a way to run one coroutine to its end.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "support/run_async.hpp"

namespace ostrel::itest {

inline std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
inline std::string peer_dir() {
  return env("OSTREL_PEER_DIR");
}
inline std::string script(const std::string& name) {
  return env("OSTREL_PEER_SCRIPTS") + "/" + name;
}

class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      // The peer ends with the test process, even when that one crashes.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    stdout_ = fdopen(out[0], "r");
    char line[64] = {};
    if (!fgets(line, sizeof line, stdout_)) std::abort();
    port_ = static_cast<std::uint16_t>(std::atoi(line));
  }
  ~Peer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    fclose(stdout_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  FILE* stdout_ = nullptr;
  std::uint16_t port_ = 0;
};

// Runs a coroutine on the tests' one runtime, as in the program, so that sessions the IMAP
// connection cache keeps stay usable from one call to the next.
template <class T>
T run(boost::asio::awaitable<T> op) {
  return ostrel::test::run_async(std::move(op));
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace ostrel::itest
