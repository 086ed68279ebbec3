#pragma once
// Keys and signatures made by the real minisign tool, in a folder of the test's own.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "test_files.hpp"

namespace ostrel::testing {

inline std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class MinisignKey {
 public:
  explicit MinisignKey(const std::filesystem::path& dir, const std::string& name = "key")
      : pub_(dir / (name + ".pub")), sec_(dir / (name + ".sec")) {
    run("minisign -G -W -f -p " + shell_quote(pub_) + " -s " + shell_quote(sec_));
  }

  // The Base64 line of the public key file.
  std::string public_key() const {
    std::string text = read_file(pub_);
    auto nl = text.find('\n');
    auto end = text.find('\n', nl + 1);
    return text.substr(nl + 1, end - nl - 1);
  }

  // Signs `file` into `file`.minisig: prehashed by default, or the legacy form.
  std::filesystem::path sign(const std::filesystem::path& file, bool legacy = false,
                             const std::string& trusted = "timestamp:1 file:release") const {
    std::filesystem::path sig = file.string() + ".minisig";
    run("minisign -S -q " + std::string(legacy ? "-l " : "") + "-s " + shell_quote(sec_) + " -x " +
        shell_quote(sig) + " -t " + shell_quote(trusted) + " -m " + shell_quote(file) +
        " </dev/null");
    return sig;
  }

 private:
  static void run(const std::string& cmd) {
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) {
      throw std::runtime_error("failed: " + cmd);
    }
  }
  std::filesystem::path pub_, sec_;
};

}  // namespace ostrel::testing
