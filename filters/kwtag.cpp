// kwtag: copies a C source to standard output and writes a suffix directly
// after every identifier listed in a keyword file, leaving literals, comments
// and preprocessor lines alone.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "args.h"
#include "exit_status.h"
#include "keyword_table.h"
#include "kwtag_filter.h"
#include "output.h"

namespace tolva {
namespace {

constexpr const char* toolName = "kwtag";

void printUsage(const char* invokedAs) {
  std::fprintf(stderr, "%s <input file> <keywords file> <suffix>\n", invokedAs);
  std::fprintf(stderr, "Add the suffix to keywords\n");
}

// A file read in large pieces, which remembers the first read error so that
// a file cut short by it is reported instead of taken as complete.
class InputFile final : public kwtag::Input {
 public:
  // Reports "Cannot open <path>" and gives null when the file cannot be
  // opened.
  static std::unique_ptr<InputFile> open(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
      std::fprintf(stderr, "Cannot open %s\n", path);
      return nullptr;
    }
    return std::unique_ptr<InputFile>(new InputFile(path, file));
  }
  ~InputFile() override { std::fclose(file_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    if (error_ != 0) return 0;
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, size, file_);
    if (got < size && std::ferror(file_) != 0) error_ = errno != 0 ? errno : EIO;
    return got;
  }

  // False, after reporting it as "kwtag: <path>: <reason>", when a read failed.
  [[nodiscard]] bool succeeded() const {
    if (error_ == 0) return true;
    std::fprintf(stderr, "%s: %s: %s\n", toolName, path_, std::strerror(error_));
    return false;
  }

 private:
  InputFile(const char* path, std::FILE* file) : path_(path), file_(file) {}

  const char* path_;
  std::FILE* file_;
  int error_ = 0;
};

class StandardOutput final : public kwtag::Sink {
 public:
  explicit StandardOutput(Output& out) : out_(out) {}
  void write(std::string_view text) override { out_.write(text); }

 private:
  Output& out_;
};

// The keyword file is read whole, and closed, before the input is opened.
std::optional<kwtag::KeywordTable> readKeywords(const char* path) {
  const std::unique_ptr<InputFile> file = InputFile::open(path);
  if (file == nullptr) return std::nullopt;
  std::string text;
  char piece[1 << 16];
  while (const std::size_t got = file->read(piece, sizeof piece)) text.append(piece, got);
  if (!file->succeeded()) return std::nullopt;
  return kwtag::keywordsFromLines(text);
}

}  // namespace
}  // namespace tolva

int main(int argc, char** argv) {
  using namespace tolva;
  if (argc != 4) {
    printUsage(invokedName(argc, argv, toolName));
    return exitFailure;
  }
  const char* inputPath = argv[1];
  const std::optional<kwtag::KeywordTable> keywords = readKeywords(argv[2]);
  if (!keywords) return exitFailure;
  const std::string_view suffix = argv[3];  // the argument itself, not a copy
  const std::unique_ptr<InputFile> in = InputFile::open(inputPath);
  if (in == nullptr) return exitFailure;

  Output out(stdout);
  StandardOutput sink(out);
  kwtag::doit(*in, sink, *keywords, suffix);
  const bool readOk = in->succeeded();
  const int written = out.finish(toolName);
  return readOk ? written : exitFailure;
}
