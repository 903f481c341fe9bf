// Real header files of this machine through the real kwtag: with keywords
// that match nothing they come out unchanged, and with keywords taken from
// them they differ only by suffixes after whole keyword identifiers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "kwtag_check.h"
#include "processes.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

// About forty headers spread evenly over /usr/include in name order.
std::vector<fs::path> sampleHeaders() {
  std::vector<fs::path> headers;
  std::error_code error;
  for (fs::recursive_directory_iterator it("/usr/include", fs::directory_options::skip_permission_denied, error), end;
       it != end; it.increment(error)) {
    if (it->is_regular_file(error) && it->path().extension() == ".h") headers.push_back(it->path());
  }
  std::sort(headers.begin(), headers.end());
  std::vector<fs::path> sample;
  const std::size_t step = std::max<std::size_t>(1, headers.size() / 40);
  for (std::size_t i = 0; i < headers.size(); i += step) sample.push_back(headers[i]);
  return sample;
}

// Every 23rd identifier of the text, and each tenth of those listed twice.
std::string keywordsSampledFrom(const std::string& text) {
  static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
  std::map<std::string, int> chosen;
  int seen = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), identifier), end; it != end; ++it) {
    if (++seen % 23 == 0) chosen.emplace(it->str(), chosen.size() % 10 == 0 ? 2 : 1);
  }
  std::string file;
  for (const auto& [keyword, times] : chosen)
    for (int i = 0; i < times; ++i) file += keyword + "\n";
  return file;
}

ProcessResult runKwtag(const fs::path& input, const fs::path& keywords) {
  return run({KWTAG_PATH, input.string(), keywords.string(), "_k"});
}

// The check that the real headers and the fuzz target rely on.
TEST(InsertionOnlyCheck, AcceptsOnlySuffixesAfterKeywords) {
  const kwtag::check::Listings listings = kwtag::check::listingsOf("sin\nsin\ncos\n");
  struct Pair {
    const char* input;
    const char* output;
    bool accepted;
  };
  for (const Pair& pair : {
           Pair{"sin(cos);", "sin_k_k(cos_k);", true}, Pair{"sin(cos);", "sin(cos_k);", true}, Pair{"sin", "sin", true},
           Pair{"sin(cos);", "sin_k(cos);", false},  // one suffix for two listings
           Pair{"sinh;", "sin_kh;", false},          // inside a word
           Pair{"tan;", "tan_k;", false},            // not a keyword
           Pair{"sin", "sin_k_k", false},            // the last word of the input
           Pair{"sin;", "sin_k_k;;", false},         // an extra byte
           Pair{"sin;", "sin_k_k:", false},          // a changed byte
       }) {
    SCOPED_TRACE(std::string(pair.input) + " -> " + pair.output);
    EXPECT_EQ(kwtag::check::insertionOnlyViolation(pair.input, pair.output, listings, "_k").empty(), pair.accepted);
  }
}

TEST(KwtagOnSystemHeaders, UnchangedWithoutMatchingKeywords) {
  const std::vector<fs::path> headers = sampleHeaders();
  if (headers.empty()) GTEST_SKIP() << "no headers under /usr/include";
  TempDir dir;
  writeFile(dir / "keywords", "\nno such identifier\n0_kwtag_test_absent\n");
  for (const fs::path& header : headers) {
    SCOPED_TRACE(header.string());
    const ProcessResult result = runKwtag(header, dir / "keywords");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == readFile(header));
  }
}

TEST(KwtagOnSystemHeaders, OnlySuffixesAfterKeywordsAreAdded) {
  const std::vector<fs::path> headers = sampleHeaders();
  if (headers.empty()) GTEST_SKIP() << "no headers under /usr/include";
  TempDir dir;
  std::size_t inserted = 0;
  for (const fs::path& header : headers) {
    SCOPED_TRACE(header.string());
    const std::string text = readFile(header);
    const std::string keywordFile = keywordsSampledFrom(text);
    writeFile(dir / "keywords", keywordFile);
    const ProcessResult result = runKwtag(header, dir / "keywords");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(kwtag::check::insertionOnlyViolation(text, result.out, kwtag::check::listingsOf(keywordFile), "_k"), "");
    inserted += result.out.size() - text.size();
  }
  // The check above would also pass with no suffix at all.
  EXPECT_GT(inserted, 1000u);
}

}  // namespace
}  // namespace tolva::test
