// The reader's view of a 10 MB message with 20 inline images, against GMime alone parsing and
// decoding the same message (the floor we must stay within 1.5x of) and Python's email package
// extracting the same bodies and attachments (which we must beat 3x).

#include <benchmark/benchmark.h>
#include <gmime/gmime.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "parser/base64.hpp"
#include "parser/parsed_message.hpp"

namespace {

// Builds one synthetic multipart/related message and times three readers of it:
// build_parsed_message, GMime parsing and decoding every leaf part, and an external Python script.
// The message is generated once and cached, so every timer reads the same bytes. main first runs
// the two registered Google Benchmark cases, then times each in-process reader ten times and keeps
// the best run. It then reads the Python script's own figure and prints the two ratios.
std::string make_message() {
  // The fixed seed makes the image bytes, and so the message, the same on every run.
  std::mt19937 rng(7);
  std::string html = "<html><body><p>Pictures</p>";
  std::string parts;
  for (int i = 0; i < 20; ++i) {
    std::string image(370 * 1024, '\0');
    for (auto& c : image) c = static_cast<char>(rng());
    std::string b64 = ostrel::parser::base64_encode(image);
    std::string wrapped;
    // Each part's Base64 is broken into lines of 76 characters, each ending in CRLF. For example,
    // 378,880 image bytes encode to 505,176 characters, which is 6,648 lines and 518,472 bytes
    // with CRLFs; twenty such parts come to about 10.4 MB.
    for (std::size_t k = 0; k < b64.size(); k += 76) wrapped += b64.substr(k, 76) + "\r\n";
    html += "<img src=\"cid:img" + std::to_string(i) + "@x\">";
    parts += "--rel\r\nContent-Type: image/jpeg\r\nContent-ID: <img" + std::to_string(i) +
             "@x>\r\nContent-Transfer-Encoding: base64\r\n\r\n" + wrapped;
  }
  html += "</body></html>";
  return "From: a@example.org\r\nTo: b@example.org\r\nSubject: Pictures\r\n"
         "Date: Tue, 1 Jul 2003 10:52:37 +0200\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/related; boundary=\"rel\"\r\n\r\n--rel\r\n"
         "Content-Type: text/html; charset=utf-8\r\n\r\n" +
         html + "\r\n" + parts + "--rel--\r\n";
}

const std::string& message() {
  // A function-local static, so the message is built on the first call and shared by every later
  // call.
  static const std::string m = make_message();
  return m;
}

void BM_ParsedMessage(benchmark::State& state) {
  for (auto _ : state) {
    auto view = ostrel::parser::build_parsed_message(message(), 1);
    benchmark::DoNotOptimize(view);
  }
  // Throughput is reported against the raw message size, not the decoded bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message().size()));
}

// g_mime_message_foreach callback. Multiparts have no content of their own and are skipped. Each
// leaf's content is decoded into a throwaway memory stream, so the time spent decoding is counted.
void decode_all(GMimeObject*, GMimeObject* part, gpointer) {
  if (!GMIME_IS_PART(part)) return;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
  if (!content) return;
  GMimeStream* out = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, out);
  g_object_unref(out);
}

// GMime alone: the parse and every leaf part's decoded content.
void gmime_parse_decode() {
  GMimeStream* s = g_mime_stream_mem_new_with_buffer(message().data(), message().size());
  GMimeParser* p = g_mime_parser_new_with_stream(s);
  GMimeMessage* m = g_mime_parser_construct_message(p, nullptr);
  g_mime_message_foreach(m, decode_all, nullptr);
  // Released in the reverse order of creation: the message, then the parser, then the stream it
  // reads.
  g_object_unref(m);
  g_object_unref(p);
  g_object_unref(s);
}

void BM_GMimeParseDecode(benchmark::State& state) {
  // Initialises GMime before the timed loop creates its streams and parsers.
  g_mime_init();
  for (auto _ : state) gmime_parse_decode();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message().size()));
}

// Each case runs for at least two seconds and reports in milliseconds.
BENCHMARK(BM_ParsedMessage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GMimeParseDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Returns the fastest of the runs, in seconds. The start value of 1e9 is larger than any real run,
// and it is what comes back when runs is zero or less.
double seconds_of(void (*fn)(), int runs) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// Python's email package extracting the same bodies and attachments, best of 5 runs.
double python_seconds() {
  // The Python script is given a file path, so the message is first written to the temp directory.
  auto path = std::filesystem::temp_directory_path() / "ostrel-bench-message.eml";
  std::ofstream(path, std::ios::binary) << message();
  std::string cmd =
      "/usr/bin/python3 " OSTREL_BENCH_DIR "/python_email_baseline.py " + path.string();
  FILE* p = popen(cmd.c_str(), "r");
  // -1 means there is no figure: either popen failed or the output did not start with a number.
  double s = -1;
  if (p) {
    if (std::fscanf(p, "%lf", &s) != 1) s = -1;
    pclose(p);
  }
  // The temp file is removed whether or not the script produced a figure.
  std::filesystem::remove(path);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // A lambda with no captures converts to the function pointer that seconds_of takes.
  double ours = seconds_of(
      [] { benchmark::DoNotOptimize(ostrel::parser::build_parsed_message(message(), 1)); }, 10);
  double gmime = seconds_of(gmime_parse_decode, 10);
  double python = python_seconds();
  std::printf("message %.1f MB, best of 10: ParsedMessage %.1f ms, GMime %.1f ms, Python %.1f ms\n",
              message().size() / 1e6, ours * 1e3, gmime * 1e3, python * 1e3);
  std::printf("ParsedMessage / GMime = %.2f (target <= 1.5)\n", ours / gmime);
  // The Python ratio is printed only when a figure was read, so a -1 result is skipped.
  if (python > 0) std::printf("Python / ParsedMessage = %.2f (target >= 3)\n", python / ours);
  return 0;
}
