// Fuzzes the keyword suffixer in-process. The first byte sets the size of
// the pieces in which the text is read; the first two NUL bytes after it
// separate the keyword file, the suffix and the text. For every input the
// output must be the text with only keyword suffixes added, it must not
// depend on where the reads split the text, and the whole tool, run on the
// two files, must print the same.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kwtag.h"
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

// A file in memory, named by a path that the tool can open.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0)) {
    if (fd_ < 0) fail("memfd_create");
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::string holding(std::string_view content) {
    if (ftruncate(fd_, 0) != 0 ||
        pwrite(fd_, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
      fail("cannot write a memory file");
    return "/proc/self/fd/" + std::to_string(fd_);
  }

 private:
  int fd_;
};

// The output of the whole tool, run on the keyword file and the text.
std::string runTool(std::string_view keywordFile, std::string_view suffix, std::string_view text) {
  static MemoryFile keywords("keywords");
  static MemoryFile input("input");
  std::string argv0 = "kwtag", inputPath = input.holding(text), keywordPath = keywords.holding(keywordFile);
  std::string suffixArg(suffix);
  char* argv[] = {argv0.data(), inputPath.data(), keywordPath.data(), suffixArg.data(), nullptr};
  char* written = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&written, &size);
  static std::FILE* const err = std::fopen("/dev/null", "w");
  if (out == nullptr || err == nullptr) fail("cannot open the streams");
  if (tolva::kwtagMain(4, argv, out, err) != 0) fail("the tool failed");
  std::string output(written, size);
  std::free(written);
  return output;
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
  if (runTool(keywordFile, suffix, text) != whole) fail("the tool prints other text than its filter");
  return 0;
}
