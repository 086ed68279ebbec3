/*
 * Exercises the updater's download and staging against a local HTTPS test server whose port and
 * document root come from HTTPS_TEST_PORT and HTTPS_TEST_ROOT. serve writes files into that root,
 * where the server exposes them under paths such as /files/ and /nolength/, and fetch downloads
 * one with a fresh client while recording every progress report. The Staging fixture signs served
 * files with a minisign key made for the test, stages them into a temporary executable folder
 * through stage_update, and hands the result to swap_in_staged. Error cases compare the exact
 * AppError each layer returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "../support/minisign_tool.hpp"
#include "../unit/temp_dir.hpp"
#include "updater/download.hpp"
#include "updater/stage.hpp"
#include "updater/swap.hpp"

namespace ostrel::updater {
namespace {

namespace fs = std::filesystem;
using testing::MinisignKey;
using testing::read_file;
using testing::write_file;

// The update host given to every download and staging; redirects and URLs naming any other host,
// even localhost, are refused.
constexpr std::string_view kHost = "127.0.0.1";

std::string base_url() {
  return "https://127.0.0.1:" + std::string(std::getenv("HTTPS_TEST_PORT"));
}
fs::path served() {
  return std::getenv("HTTPS_TEST_ROOT");
}

// Every 997th byte is replaced by its index modulo 251, so the content is not one repeated
// character; for size 2000, bytes 0, 997 and 1994 become 0, 244 and 237. Returns the bytes for
// comparison with the download.
std::string serve(const std::string& name, std::size_t size, char fill = 'x') {
  std::string bytes(size, fill);
  for (std::size_t i = 0; i < size; i += 997) bytes[i] = static_cast<char>(i % 251);
  write_file(served() / name, bytes);
  return bytes;
}

struct Download {
  Result<std::string> body;
  std::vector<UpdateProgress> reports;
};

// The sink captures reports by reference and is only used during the download below, so the
// collected vector can then be moved into the result. A client that cannot be built comes back as
// the error with no reports.
Download fetch(const std::string& path, DownloadLimits limits = {},
               std::chrono::milliseconds time_limit = kRequestTimeLimit) {
  std::vector<UpdateProgress> reports;
  ProgressSink sink = [&](const UpdateProgress& p) { reports.push_back(p); };
  auto client = make_http_client(time_limit);
  if (!client) return {client.error(), {}};
  auto body = download_limited(*client, base_url() + path, kHost, &sink, limits);
  return {std::move(body), std::move(reports)};
}

// The reports of a whole download: 0 first, then at least a step apart, the last at the end.
void expect_progress(const std::vector<UpdateProgress>& reports, std::uint64_t size,
                     std::optional<std::uint64_t> total) {
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), (UpdateProgress{"downloading", 0, total}));
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].phase, "downloading");
    EXPECT_EQ(reports[i].total, total);
    // A report landing exactly on the announced total may follow the previous one by less than a
    // full step.
    bool at_end = total && reports[i].received == *total;
    EXPECT_TRUE(reports[i].received - reports[i - 1].received >= kProgressStep || at_end);
  }
  if (total) {
    EXPECT_EQ(reports.back().received, size);
  } else {
    // Without a total, the last report only has to fall within one step of the full size.
    EXPECT_LT(size - reports.back().received, kProgressStep);
  }
}

TEST(UpdaterDownload, AnnouncedLengthReportsProgressAndAnswersTheBody) {
  // Three full steps plus a remainder, so at least four reports are expected.
  std::string bytes = serve("big", 3 * kProgressStep + 12345);
  auto d = fetch("/files/big");
  ASSERT_TRUE(d.body) << d.body.error().text();
  EXPECT_EQ(*d.body, bytes);
  expect_progress(d.reports, bytes.size(), bytes.size());
  EXPECT_GE(d.reports.size(), 4u);
  auto agents = fetch("/agents");
  ASSERT_TRUE(agents.body);
  EXPECT_TRUE(agents.body->ends_with("\nOstrel")) << *agents.body;

  serve("step", kProgressStep);
  auto one_step = fetch("/files/step");
  ASSERT_TRUE(one_step.body);
  // A body of exactly one step yields only the start and end reports, with no duplicate at the
  // step boundary.
  EXPECT_EQ(one_step.reports,
            (std::vector<UpdateProgress>{{"downloading", 0, kProgressStep},
                                         {"downloading", kProgressStep, kProgressStep}}));
}

TEST(UpdaterDownload, UnannouncedLengthReportsNullTotalAndStillHasTheCap) {
  std::string bytes = serve("plain", 2 * kProgressStep + 7);
  auto d = fetch("/nolength/plain");
  ASSERT_TRUE(d.body) << d.body.error().text();
  EXPECT_EQ(*d.body, bytes);
  expect_progress(d.reports, bytes.size(), std::nullopt);

  // With no length announced the cap can only be enforced while the body is read, so the error
  // comes from the stream rather than a header check.
  auto capped = fetch("/nolength/plain", {.max_bytes = 100'000});
  ASSERT_FALSE(capped.body);
  EXPECT_EQ(capped.body.error(), AppError::config("download exceeded the size limit"));
}

TEST(UpdaterDownload, AnnouncedLengthOverTheCapIsRefusedBeforeTheBody) {
  // The test server announces the length named in the path; this one exceeds the default cap and
  // is refused from the header, before any progress report.
  auto d = fetch("/announce/209715201");
  ASSERT_FALSE(d.body);
  EXPECT_EQ(
      d.body.error(),
      AppError::config(base_url() + "/announce/209715201 is 209715201 bytes \u2014 refusing"));
  EXPECT_TRUE(d.reports.empty());

  std::string bytes = serve("exact", 300'000);
  // The cap is inclusive: a body of exactly max_bytes passes, and a cap one byte smaller refuses
  // it.
  auto at_cap = fetch("/files/exact", {.max_bytes = 300'000});
  ASSERT_TRUE(at_cap.body) << at_cap.body.error().text();
  EXPECT_EQ(*at_cap.body, bytes);
  auto over = fetch("/files/exact", {.max_bytes = 299'999});
  EXPECT_EQ(over.body.error(),
            AppError::config(base_url() + "/files/exact is 300000 bytes \u2014 refusing"));
}

TEST(UpdaterDownload, ErrorStatusesNameTheStatusAndTheUrl) {
  EXPECT_EQ(fetch("/status/404").body.error(),
            AppError::http("HTTP status client error (404 Not Found) for url (" + base_url() +
                           "/status/404)"));
  EXPECT_EQ(fetch("/status/503").body.error(),
            AppError::http("HTTP status server error (503 Service Unavailable) for url (" +
                           base_url() + "/status/503)"));
  auto teapot = fetch("/status/418");
  EXPECT_EQ(teapot.body.error(),
            AppError::http("HTTP status client error (418 I'm a teapot) for url (" + base_url() +
                           "/status/418)"));
  // An error status ends the download before any progress is reported.
  EXPECT_TRUE(teapot.reports.empty());
}

TEST(UpdaterDownload, RedirectsStayOnHttpsAndTheUpdateHost) {
  std::string bytes = serve("target", 1000);
  auto same = fetch("/redirect?to=" + base_url() + "/files/target");
  ASSERT_TRUE(same.body) << same.body.error().text();
  EXPECT_EQ(*same.body, bytes);
  EXPECT_EQ(same.reports.front(), (UpdateProgress{"downloading", 0, 1000}));
  auto relative = fetch("/redirect?to=/files/target");
  ASSERT_TRUE(relative.body) << relative.body.error().text();

  std::string port = std::getenv("HTTPS_TEST_PORT");
  // Same port, but the host name is not kHost, so the redirect is refused.
  EXPECT_EQ(fetch("/redirect?to=https://localhost:" + port + "/files/target").body.error(),
            AppError::config("refusing download from localhost"));
  // A downgrade to http is refused even on the right host and port.
  EXPECT_EQ(fetch("/redirect?to=http://127.0.0.1:" + port + "/files/target").body.error(),
            AppError::config("refusing non-https URL: http://127.0.0.1:" + port + "/files/target"));
  // /loop never settles, ending in the too-many-redirects error that names the starting URL.
  EXPECT_EQ(fetch("/loop").body.error(),
            AppError::http("too many redirects for url (" + base_url() + "/loop)"));
}

TEST(UpdaterDownload, StalledBodyEndsAtTheTimeLimit) {
  // A 1500 ms limit on a body the server never finishes; the failure must be an Http error rather
  // than a hang.
  auto d = fetch("/stall", {}, std::chrono::milliseconds(1500));
  ASSERT_FALSE(d.body);
  EXPECT_EQ(d.body.error().kind, ErrorKind::Http) << d.body.error().text();
}

TEST(UpdaterDownload, UntrustedCertificateIsRefused) {
  std::string bundle = std::getenv("SSL_CERT_FILE");
  // During this fetch the CA bundle is the system file instead of the test's, so certificate
  // verification is expected to fail. The variable is restored before the assertions, since a
  // failing ASSERT returns at once.
  setenv("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt", 1);
  serve("trusted", 10);
  auto d = fetch("/files/trusted");
  setenv("SSL_CERT_FILE", bundle.c_str(), 1);
  ASSERT_FALSE(d.body);
  EXPECT_EQ(d.body.error().kind, ErrorKind::Http) << d.body.error().text();
}

// A staging into a temporary executable folder, against the loopback host with a test key.
class Staging : public ::testing::Test {
 protected:
  // Builds a StageTrust for kHost with the fixture's key and executable path, then stages the
  // named executable and signature served under /files/. Reports append to the fixture's vector
  // across calls, and list carries staged files and digests into later calls and swap_in_staged.
  Result<fs::path> stage(const std::string& version, const std::string& exe_name,
                         const std::string& sig_name) {
    StageTrust trust;
    trust.update_host = kHost;
    public_key = key.public_key();
    trust.public_key = public_key;
    trust.exe_path = [this]() -> Result<fs::path> { return exe; };
    ProgressSink sink = [&](const UpdateProgress& p) { reports.push_back(p); };
    return stage_update(
        {version, base_url() + "/files/" + exe_name, base_url() + "/files/" + sig_name}, trust,
        &sink, list);
  }
  // Serves the bytes and writes name.minisig beside them, so a staging can fetch both.
  std::string release(const std::string& name, std::size_t size, char fill = 'r') {
    std::string bytes = serve(name, size, fill);
    key.sign(served() / name);
    return bytes;
  }
  std::vector<fs::path> staged_files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code overload leaves the list empty when the update folder does not exist instead
    // of throwing.
    for (auto& e : fs::directory_iterator(dir.path / "ostrel-files" / "update", ec))
      out.push_back(e.path());
    return out;
  }

  TempDir dir;
  TempDir keys;
  // Constructed after keys, in whose folder it generates the key pair.
  MinisignKey key{keys.path};
  std::string public_key;
  // Initialized after dir, so the executable path lies inside the temporary folder.
  fs::path exe = dir.path / "ostrel";
  StagedUpdates list;
  std::vector<UpdateProgress> reports;
};

TEST_F(Staging, VerifiedReleaseIsStagedExecutableAndCanBeSwappedIn) {
  std::string bytes = release("ostrel-1.2.0", 5000);
  write_file(exe, "running release");
  auto staged = stage("1.2.0", "ostrel-1.2.0", "ostrel-1.2.0.minisig");
  ASSERT_TRUE(staged) << staged.error().text();
  // The staged name is the version, a hyphen and the executable's file name: 1.2.0 and ostrel give
  // 1.2.0-ostrel.
  EXPECT_EQ(*staged, dir.path / "ostrel-files" / "update" / "1.2.0-ostrel");
  EXPECT_EQ(read_file(*staged), bytes);
  EXPECT_EQ(fs::status(*staged).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  EXPECT_EQ(staged_files(), std::vector<fs::path>{*staged});  // no temporary file left

  const std::uint64_t n = bytes.size();
  EXPECT_EQ(
      reports,
      (std::vector<UpdateProgress>{
          {"downloading", 0, n}, {"downloading", n, n}, {"verifying", n, n}, {"staging", n, n}}));

  // Swapping moves the running executable to ostrel.old and puts the staged bytes in its place.
  ASSERT_TRUE(swap_in_staged(exe, staged->string(), list));
  EXPECT_EQ(read_file(exe), bytes);
  EXPECT_EQ(read_file(dir.path / "ostrel.old"), "running release");
}

TEST_F(Staging, StagingAVersionAgainReplacesTheFile) {
  release("first", 5000, 'a');
  std::string second = release("second", 7000, 'b');
  auto one = stage("2.0.0", "first", "first.minisig");
  auto two = stage("2.0.0", "second", "second.minisig");
  ASSERT_TRUE(one && two);
  // The same version and executable name give the same path, so the second staging overwrites the
  // first and the list's digest follows the new content.
  EXPECT_EQ(*one, *two);
  EXPECT_EQ(read_file(*two), second);
  EXPECT_EQ(list.digest_of(*two), blake2b512(second));
}

TEST_F(Staging, FailuresLeaveNoStagedFile) {
  std::string bytes = release("rel", 3000);
  MinisignKey other(keys.path, "other");
  write_file(served() / "by-other", bytes);
  other.sign(served() / "by-other");
  write_file(served() / "edited", bytes + "x");

  auto missing_sig = stage("1.0.0", "rel", "nothing.minisig");
  EXPECT_EQ(missing_sig.error(),
            AppError::http("HTTP status client error (404 Not Found) for url (" + base_url() +
                           "/files/nothing.minisig)"));
  // The executable was fully downloaded before the missing signature was requested, and the last
  // report is the verifying phase.
  EXPECT_EQ(reports.back(), (UpdateProgress{"verifying", 3000, 3000}));

  EXPECT_EQ(stage("1.0.0", "rel", "by-other.minisig").error(),
            AppError::config("signature does not match: The signature was created with a "
                             "different key than the one provided"));
  EXPECT_EQ(stage("1.0.0", "edited", "rel.minisig").error(),
            AppError::config("signature does not match: The signature verification failed"));
  // A file that is not minisign data fails while the signature is read, before any key check.
  EXPECT_EQ(
      stage("1.0.0", "rel", "rel").error(),
      AppError::config("could not read the signature file: Invalid encoding in minisign data"));
  // A version containing a path component is refused as a Config error.
  EXPECT_EQ(stage("../1.0.0", "rel", "rel.minisig").error().kind, ErrorKind::Config);
  // None of the failures above left a file in the update folder, temporary ones included.
  EXPECT_TRUE(staged_files().empty());
}

TEST_F(Staging, UrlsOffTheUpdateHostAreRefusedBeforeAnyRequest) {
  StageTrust trust;
  trust.update_host = kHost;
  trust.public_key = "unused";
  // The signature URL names localhost, so the call fails on the host check; no sink is given and
  // the public key is never used because the refusal comes first.
  EXPECT_EQ(stage_update({"1.0.0", base_url() + "/files/x", "https://localhost/x.minisig"}, trust,
                         nullptr, list)
                .error(),
            AppError::config("refusing download from localhost"));
}

}  // namespace
}  // namespace ostrel::updater
