/*
 * Downloads a release executable and its signature, checks the signature against the given key and
 * writes the executable into the staging folder. stage_update only adds logging around run_stage.
 * run_stage checks both URLs, downloads both files, verifies, writes the file, then records its
 * digest in the shared StagedUpdates. A later swap uses that digest to confirm the bytes have not
 * changed.
 */
#include "updater/stage.hpp"

#include "lib/text_path.hpp"
#include "lib/whole_file.hpp"
#include "log/log.hpp"
#include "updater/minisign.hpp"
#include "updater/url_rule.hpp"

namespace fs = std::filesystem;

namespace ostrel::updater {

namespace {

constexpr std::string_view kCommands = "ostrel_lib::commands";
constexpr std::string_view kUpdater = "ostrel_lib::updater";

// Written beside the target and renamed over it, so the staged name only ever holds a whole
// file; two stagings of one version each land whole, the later one winning.
Status write_staged(const fs::path& target, std::string_view bytes) {
  // replace_file answers zero on success and otherwise a system error code, which becomes the
  // message text. The file is passed mode 0755 so it can run once swapped in.
  if (int err = replace_file(target, bytes, 0755)) {
    return AppError::config("write " + path_to_text(target) + ": " +
                            os_error_message(std::error_code(err, std::system_category())));
  }
  return ok_status();
}

Result<Blake2bDigest> verify_release(const std::string& exe, const std::string& sig_file,
                                     std::string_view public_key) {
  auto key = decode_public_key(public_key);
  if (!key) return AppError::config("bad compiled-in public key: " + key.error());
  auto sig = read_signature_file(sig_file);
  if (!sig) return AppError::config("could not read the signature file: " + sig.error());
  // The digest is taken over the exact downloaded bytes and returned, so the caller records what
  // was actually verified, not what is later on disk.
  Blake2bDigest digest = blake2b512(exe);
  if (auto ok = verify_minisign(*key, *sig, digest); !ok) {
    return AppError::config("signature does not match: " + ok.error());
  }
  return digest;
}

Result<fs::path> run_stage(const StageRequest& req, const StageTrust& trust,
                           const ProgressSink* sink, StagedUpdates& staged) {
  // Both URLs are checked before any client exists, so a wrong host or scheme fails without a
  // connection.
  if (auto ok = check_download_url(req.exe_url, trust.update_host); !ok) return ok.error();
  if (auto ok = check_download_url(req.sig_url, trust.update_host); !ok) return ok.error();
  auto client = make_http_client(trust.time_limit);
  if (!client) return client.error();

  log::info(kUpdater, "updater: downloading {} from {}", req.version, req.exe_url);
  auto exe = download_limited(*client, req.exe_url, trust.update_host, sink, trust.limits);
  if (!exe) return exe.error();
  const std::uint64_t size = exe->size();
  // Only the executable download reports its own progress; the signature is fetched with no sink.
  // Both later reports give received and total as the final size.
  if (sink) (*sink)({"verifying", size, size});
  auto sig = download_limited(*client, req.sig_url, trust.update_host, nullptr, trust.limits);
  if (!sig) return sig.error();

  auto digest = verify_release(*exe, *sig, trust.public_key);
  if (!digest) return digest.error();
  log::info(kUpdater, "updater: signature verified ({} bytes)", size);
  if (sink) (*sink)({"staging", size, size});

  auto exe_path = trust.exe_path();
  if (!exe_path) return exe_path.error();
  std::string name = exe_path->has_filename() ? path_to_text(exe_path->filename()) : "Ostrel";
  auto dir = staging_dir(*exe_path);
  if (!dir) return dir.error();
  // This check runs after staging_dir, so the folder may already exist when a version is refused.
  // Without these characters the version cannot add a path component to the file name.
  if (req.version.find_first_of("/\\:") != std::string::npos) {
    return AppError::config("refusing version " + req.version +
                            ": it may not contain \"/\", \"\\\" or \":\"");
  }
  // For example, version 1.4.2 and executable /opt/app/ostrel give <staging folder>/1.4.2-ostrel.
  // A second staging of the same version overwrites that name.
  fs::path target = *dir / (req.version + "-" + name);
  if (auto ok = write_staged(target, *exe); !ok) return ok.error();
  // Remembered only after the write succeeded. A failed download, verification or write leaves the
  // list unchanged.
  staged.remember(target, *digest);
  return target;
}

}  // namespace

Result<fs::path> stage_update(const StageRequest& request, const StageTrust& trust,
                              const ProgressSink* sink, StagedUpdates& staged) {
  // The request is logged on entry. On failure the full error text is logged and the same result
  // is returned unchanged.
  log::info(kCommands, "updater_stage \u2192 version={} exe={}", request.version, request.exe_url);
  auto out = run_stage(request, trust, sink, staged);
  if (!out) {
    log::error(kCommands, "updater_stage failed: {}", out.error().text());
    return out;
  }
  log::info(kCommands, "updater_stage ok: {}", path_to_text(*out));
  return out;
}

}  // namespace ostrel::updater
