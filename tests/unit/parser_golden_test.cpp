// Golden files: each tests/data/mime/NAME.eml against NAME.json, the expected reader's view.
// OSTREL_UPDATE_GOLDEN=1 rewrites the .json files (review the diff before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "parser/parsed_message.hpp"

namespace ostrel::parser {
namespace {

namespace fs = std::filesystem;

// Binary mode hands CRLF in the .eml files to the parser unchanged.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(OSTREL_TEST_DATA) / "mime")) {
    if (e.path().extension() == ".eml") names.push_back(e.path().stem().string());
  }
  // Sorting makes test order independent of directory order.
  std::sort(names.begin(), names.end());
  return names;
}

class MimeGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(MimeGolden, ParsedMessageMatches) {
  fs::path dir = fs::path(OSTREL_TEST_DATA) / "mime";
  auto built = build_parsed_message(read_file(dir / (GetParam() + ".eml")), 7);
  ASSERT_TRUE(built.ok()) << built.error().text();
  nlohmann::ordered_json got = to_json(*built);
  fs::path expected_path = dir / (GetParam() + ".json");
  // With the variable set, the file is rewritten from got before it is read back, so the
  // comparison passes and only the changed file shows differences.
  if (std::getenv("OSTREL_UPDATE_GOLDEN")) {
    std::ofstream(expected_path, std::ios::binary) << got.dump(2) << "\n";
  }
  auto expected = nlohmann::ordered_json::parse(read_file(expected_path));
  // Comparing dump(2) strings of ordered_json makes key order part of the check.
  EXPECT_EQ(got.dump(2), expected.dump(2));
}

// Each test is named after its fixture.
INSTANTIATE_TEST_SUITE_P(Fixtures, MimeGolden, ::testing::ValuesIn(fixture_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ostrel::parser
