// Fuzzes the keyword suffixer in-process. The first byte sets the size of
// the pieces in which the text is read; the first two NUL bytes after it
// separate the keyword file, the suffix and the text. For every input the
// output must be the text with only keyword suffixes added, and it must not
// depend on where the reads split the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kwtag_check.h"

namespace {

std::string_view nextField(std::string_view& rest) {
  const std::size_t end = rest.find('\0');
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return field;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "kwtag_fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolva::kwtag;
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view keywordFile = nextField(rest);
  const std::string_view suffix = nextField(rest);
  const std::string_view text = rest;

  const KeywordTable keywords = keywordsFromLines(keywordFile);
  const std::string whole = check::filterText(text, keywords, suffix);
  if (check::filterText(text, keywords, suffix, piece) != whole)
    fail("the output depends on reads of " + std::to_string(piece) + " bytes");
  const std::string violation = check::insertionOnlyViolation(text, whole, check::listingsOf(keywordFile), suffix);
  if (!violation.empty()) fail(violation);
  return 0;
}
