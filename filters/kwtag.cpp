// kwtag: copies a C source to standard output and writes a suffix directly
// after every identifier listed in a keyword file, leaving literals, comments
// and preprocessor lines alone.

#include "kwtag.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "exit_status.h"
#include "host.h"
#include "keyword_table.h"
#include "kwtag_filter.h"
#include "output.h"

namespace tolva {
namespace {

// A file read in large pieces, which remembers the first read error so that
// a file cut short by it is reported instead of taken as complete.
class InputFile final : public kwtag::Input {
 public:
  // Null when the file cannot be opened.
  static std::unique_ptr<InputFile> open(const char* path) {
    std::FILE* file = openToRead(path);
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
    if (fileno(stream) == fileno(file_)) return false;
    const std::optional<FileIdentity> output = regularFileIdentity(stream);
    return output && output == regularFileIdentity(file_);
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

std::string readWhole(InputFile& file) {
  std::string text;
  char piece[1 << 16];
  while (const std::size_t got = file.read(piece, sizeof piece)) text.append(piece, got);
  return text;
}

}  // namespace

// Everything that can fail is checked before a byte is written: the keyword
// file, read whole and closed before the input is opened, then the input.
int kwtagMain(int argc, char** argv, std::FILE* output, std::FILE* err) {
  const Diagnostics diagnostics(err, kwtagCommandLine.name, argc > 0 ? argv[0] : nullptr);
  Output out(output);
  const Arguments args = argumentsOf(argc, argv);
  if (!kwtagCommandLine.takes(args)) return out.closeUnwritten(diagnostics.usage(kwtagCommandLine.usage));
  const char* inputPath = argv[1];
  const char* keywordPath = argv[2];
  const std::string_view suffix = argv[3];  // the argument itself, not a copy

  std::unique_ptr<InputFile> keywordFile = InputFile::open(keywordPath);
  if (keywordFile == nullptr) return out.closeUnwritten(diagnostics.cannotOpen(keywordPath));
  const kwtag::KeywordTable keywords = kwtag::keywordsFromLines(readWhole(*keywordFile));
  if (keywordFile->error() != 0) return out.closeUnwritten(diagnostics.failed(keywordPath, keywordFile->error()));
  keywordFile.reset();

  const std::unique_ptr<InputFile> input = InputFile::open(inputPath);
  if (input == nullptr) return out.closeUnwritten(diagnostics.cannotOpen(inputPath));
  if (input->isWrittenBy(output)) return out.closeUnwritten(diagnostics.failed(inputPath, "input file is output file"));

  OutputSink sink(out);
  kwtag::suffixKeywords(*input, sink, keywords, suffix);
  const int readStatus = input->error() != 0 ? diagnostics.failed(inputPath, input->error()) : exitSuccess;
  const int writeStatus = out.finish(diagnostics);
  return readStatus != exitSuccess ? readStatus : writeStatus;
}

}  // namespace tolva
