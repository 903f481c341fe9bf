// kwtag: copies a C source to standard output and writes a suffix directly
// after every identifier listed in a keyword file, leaving literals, comments
// and preprocessor lines alone.

#include "kwtag.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "exit_status.h"
#include "keyword_table.h"
#include "kwtag_filter.h"
#include "output.h"

namespace tolva {
namespace {

constexpr const char* usage =
    "%s <input file> <keywords file> <suffix>\n"
    "Add the suffix to keywords\n";

// A file read in large pieces, which remembers the first read error so that
// a file cut short by it is reported instead of taken as complete.
class InputFile final : public kwtag::Input {
 public:
  // Null when the file cannot be opened.
  static std::unique_ptr<InputFile> open(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    return file != nullptr ? std::unique_ptr<InputFile>(new InputFile(file)) : nullptr;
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

  // The errno value of the first failed read; 0 when none failed.
  [[nodiscard]] int error() const { return error_; }

  // Whether the stream writes into this very file, so that filtering would
  // read its own output back without end. A stream whose descriptor was
  // closed at the start may have lent its number to this file; it cannot
  // write through the read-only descriptor, and its writes fail as such.
  [[nodiscard]] bool isWrittenBy(std::FILE* stream) const {
    struct stat input {};
    struct stat output {};
    return fileno(stream) != fileno(file_) && fstat(fileno(file_), &input) == 0 &&
           fstat(fileno(stream), &output) == 0 && S_ISREG(output.st_mode) && input.st_dev == output.st_dev &&
           input.st_ino == output.st_ino;
  }

 private:
  explicit InputFile(std::FILE* file) : file_(file) {}

  std::FILE* file_;
  int error_ = 0;
};

class OutputSink final : public kwtag::Sink {
 public:
  explicit OutputSink(Output& out) : out_(out) {}
  bool write(std::string_view text) override { return out_.write(text); }

 private:
  Output& out_;
};

// The keyword file is read whole, and closed, before the input is opened.
std::optional<kwtag::KeywordTable> readKeywords(const char* path, const Diagnostics& diagnostics) {
  const std::unique_ptr<InputFile> file = InputFile::open(path);
  if (file == nullptr) {
    diagnostics.cannotOpen(path);
    return std::nullopt;
  }
  std::string text;
  char piece[1 << 16];
  while (const std::size_t got = file->read(piece, sizeof piece)) text.append(piece, got);
  if (file->error() != 0) {
    diagnostics.failed(path, file->error());
    return std::nullopt;
  }
  return kwtag::keywordsFromLines(text);
}

struct Job {
  kwtag::KeywordTable keywords;
  const char* inputPath;
  std::unique_ptr<InputFile> input;
  std::string_view suffix;  // the argument itself, not a copy
};

// Everything that can fail before a byte is written; reported here.
std::optional<Job> prepare(char** argv, std::FILE* output, const Diagnostics& diagnostics) {
  std::optional<kwtag::KeywordTable> keywords = readKeywords(argv[2], diagnostics);
  if (!keywords) return std::nullopt;
  const char* inputPath = argv[1];
  std::unique_ptr<InputFile> input = InputFile::open(inputPath);
  if (input == nullptr) {
    diagnostics.cannotOpen(inputPath);
    return std::nullopt;
  }
  if (input->isWrittenBy(output)) {
    diagnostics.failed(inputPath, "input file is output file");
    return std::nullopt;
  }
  return Job{std::move(*keywords), inputPath, std::move(input), argv[3]};
}

}  // namespace

int kwtagMain(int argc, char** argv, std::FILE* output, std::FILE* err) {
  const Diagnostics diagnostics(err, "kwtag", argc > 0 ? argv[0] : nullptr);
  Output out(output);
  if (argc != 4) {
    out.closeUnwritten();
    return diagnostics.usage(usage);
  }
  const std::optional<Job> job = prepare(argv, output, diagnostics);
  if (!job) {
    out.closeUnwritten();
    return exitFailure;
  }
  OutputSink sink(out);
  kwtag::suffixKeywords(*job->input, sink, job->keywords, job->suffix);
  const int readError = job->input->error();
  if (readError != 0) diagnostics.failed(job->inputPath, readError);
  const int written = out.finish(diagnostics);
  return readError != 0 ? exitFailure : written;
}

}  // namespace tolva
