// The kwtag command as the build runs it: its command line, the order in
// which it opens its files, and its failures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kwtag.h"
#include "kwtag_check.h"
#include "processes.h"

namespace tolva::test {
namespace {

const std::string kwtag = KWTAG_PATH;

ProcessResult runKwtag(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return runTool(kwtag, args, options);
}

using kwtag::check::sampleInput;

class KwtagFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(input, sampleInput);
    writeFile(keywords, kwtag::check::sampleKeywords);
  }
  TempDir dir;
  const std::string input = (dir / "in.c").string();
  const std::string keywords = (dir / "keywords").string();
  const std::string missing = (dir / "missing").string();
};

TEST_F(KwtagFiles, Sample) {
  const ProcessResult result = runKwtag({input, keywords, "_k"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kwtag::check::sampleOutput);
}

TEST_F(KwtagFiles, SuffixArgumentIsWrittenVerbatim) {
  for (const std::string suffix : {"%s%n", ""}) {
    SCOPED_TRACE("suffix [" + suffix + "]");
    writeFile(input, "sin(x);\n");
    const ProcessResult result = runKwtag({input, keywords, suffix});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "sin" + suffix + "(x);\n");
  }
}

TEST_F(KwtagFiles, WrongArgumentCountPrintsUsage) {
  const std::vector<std::string> available{input, keywords, "_k", "extra", "more"};
  for (int count : {0, 1, 2, 4, 5}) {
    SCOPED_TRACE(std::to_string(count) + " arguments");
    const ProcessResult result = runKwtag({available.begin(), available.begin() + count});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kwtag + " <input file> <keywords file> <suffix>\nAdd the suffix to keywords\n");
  }
}

// Through a link of another name, the usage text shows that name.
TEST_F(KwtagFiles, UsageNamesTheToolAsInvoked) {
  const std::string renamed = (dir / "tolva-renamed-tool").string();
  std::filesystem::create_symlink(kwtag, renamed);
  const ProcessResult refused = runTool(renamed, {input});
  EXPECT_EQ(refused.status, 255);
  EXPECT_EQ(refused.err, renamed + " <input file> <keywords file> <suffix>\nAdd the suffix to keywords\n");
  EXPECT_EQ(runTool(renamed, {input, keywords, "_k"}).out, kwtag::check::sampleOutput);
}

// The keyword file is read before the input is opened: with both missing,
// only the keyword file is reported.
TEST_F(KwtagFiles, MissingKeywordFileStopsBeforeTheInput) {
  const ProcessResult result = runKwtag({missing + ".c", missing, "_k"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Cannot open " + missing + "\n");
}

TEST_F(KwtagFiles, MissingInputWritesNothing) {
  const ProcessResult result = runKwtag({missing, keywords, "_k"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Cannot open " + missing + "\n");
}

// A directory opens like a file but cannot be read.
TEST_F(KwtagFiles, ReadErrorsFailTheRun) {
  const std::string directory = dir.path().string();
  const ProcessResult onKeywords = runKwtag({input, directory, "_k"});
  EXPECT_EQ(onKeywords.status, 255);
  EXPECT_EQ(onKeywords.out, "");
  EXPECT_EQ(onKeywords.err, "kwtag: " + directory + ": Is a directory\n");

  const ProcessResult onInput = runKwtag({directory, keywords, "_k"});
  EXPECT_EQ(onInput.status, 255);
  EXPECT_EQ(onInput.out, "");
  EXPECT_EQ(onInput.err, "kwtag: " + directory + ": Is a directory\n");
}

TEST_F(KwtagFiles, WriteErrorsFailTheRun) {
  // Larger than any buffer on the way, so that writes fail while filtering.
  std::string large;
  while (large.size() < (std::size_t{3} << 20)) large += sampleInput;
  writeFile(input, large);
  RunOptions toFullDisk;
  toFullDisk.stdoutPath = "/dev/full";
  const ProcessResult full = runKwtag({input, keywords, "_k"}, toFullDisk);
  EXPECT_EQ(full.status, 255);
  EXPECT_EQ(full.err, "kwtag: write error: No space left on device\n");

  RunOptions closed;
  closed.closeStdout = true;
  const ProcessResult noStdout = runKwtag({input, keywords, "_k"}, closed);
  EXPECT_EQ(noStdout.status, 255);
  EXPECT_EQ(noStdout.err, "kwtag: write error: Bad file descriptor\n");
}

// An input without end cannot keep a failed run going: the first write that
// fails ends it, onto a full disk as into a pipe whose reader is gone with
// SIGPIPE ignored, as services run their children.
TEST_F(KwtagFiles, FirstWriteErrorEndsTheRun) {
  RunOptions toFullDisk;
  toFullDisk.stdoutPath = "/dev/full";
  toFullDisk.timeoutSeconds = 30;
  const ProcessResult full = runKwtag({"/dev/zero", keywords, "_k"}, toFullDisk);
  EXPECT_EQ(full.status, 255);
  EXPECT_EQ(full.err, "kwtag: write error: No space left on device\n");

  RunOptions bounded;
  bounded.timeoutSeconds = 30;
  const ProcessResult pipe = shell("trap '' PIPE; { " + toolCommand(kwtag) + " /dev/zero " + shellQuote(keywords) +
                                       " _k; echo \"status $?\" >&2; } | head -c 10 >/dev/null",
                                   bounded);
  EXPECT_EQ(pipe.err, "kwtag: write error: Broken pipe\nstatus 255\n");
}

// An identifier far longer than any keyword is copied without being held:
// the run's memory does not grow with it.
TEST_F(KwtagFiles, MemoryDoesNotGrowWithTheLongestIdentifier) {
  const std::string fifo = (dir / "identifier").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  constexpr std::size_t identifierSize = std::size_t{256} << 20;
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "w");
    if (out == nullptr) return;
    const std::string piece(std::size_t{1} << 16, 's');
    for (std::size_t written = 0; written < identifierSize; written += piece.size())
      if (std::fwrite(piece.data(), 1, piece.size(), out) != piece.size()) break;
    std::fputs("in cos;\n", out);
    std::fclose(out);
  });
  RunOptions discard;
  discard.stdoutPath = (dir / "out.c").string();
  const ProcessResult result = runKwtag({fifo, keywords, "_k"}, discard);
  writer.join();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(std::filesystem::file_size(discard.stdoutPath), identifierSize + 10);
  EXPECT_LT(result.peakResidentKiB, 64 * 1024);
}

// Appending the output to the input would grow it for ever; the run is
// refused before a byte is written, as it is when the output replaces the
// input (which the shell has emptied by then) or reaches it by another name.
TEST_F(KwtagFiles, InputThatIsTheOutputIsRefused) {
  const std::string link = (dir / "link.c").string();
  std::filesystem::create_hard_link(input, link);
  for (const char* redirection : {">>", ">"}) {
    for (const std::string& output : {input, link}) {
      SCOPED_TRACE(std::string(redirection) + " " + output);
      writeFile(input, sampleInput);
      const ProcessResult result = shell(toolCommand(kwtag) + " " + shellQuote(input) + " " + shellQuote(keywords) +
                                         " _k " + redirection + " " + shellQuote(output));
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(result.err, "kwtag: " + input + ": input file is output file\n");
      EXPECT_EQ(readFile(input), std::string(redirection) == ">>" ? sampleInput : "");
    }
  }
}

// Carriage returns and ^Z are bytes like any other, in the input and in the
// keyword file, where only the line end ("\n" or "\r\n") is taken off a
// keyword. A lone carriage return ends no line, so no preprocessor line
// starts after it. Standard output is a regular file, as the build rules
// make it.
TEST_F(KwtagFiles, CarriageReturnsAndControlZAreCopied) {
  struct Case {
    const char* name;
    std::string keywords;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"CRLF", "sin\r\ncos\r\n", "r = sin(x);\r\n#define sin 1\r\ncos\r\n",
       "r = sin_k(x);\r\n#define sin 1\r\ncos_k\r\n"},
      {"lone CR", "sin\n", "y = 1;\r#define sin 1\rsin\n", "y = 1;\r#define sin_k 1\rsin_k\n"},
      {"control Z", "sin\ncos\n", "sin\032cos(x);\n\032", "sin_k\032cos_k(x);\n\032"},
  };
  RunOptions toFile;
  toFile.stdoutPath = (dir / "out.c").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(keywords, c.keywords);
    writeFile(input, c.input);
    const ProcessResult result = runKwtag({input, keywords, "_k"}, toFile);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(toFile.stdoutPath), c.output);
  }
}

// Paths are taken whole, whatever characters they hold beyond any one code
// page, and the messages name them as given.
TEST_F(KwtagFiles, PathsBeyondOneCodePage) {
  const std::filesystem::path folder = dir / "\u03a9\u00fc\u65e5-\u00e9t\u00e9";
  std::filesystem::create_directory(folder);
  const std::string source = (folder / "\u00e0.c").string();
  const std::string keywordFile = (folder / "\u540d").string();
  writeFile(source, sampleInput);
  writeFile(keywordFile, kwtag::check::sampleKeywords);
  const ProcessResult result = runKwtag({source, keywordFile, "_k"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kwtag::check::sampleOutput);

  const std::string absent = (folder / "\u00f8.c").string();
  const ProcessResult refused = runKwtag({absent, keywordFile, "_k"});
  EXPECT_EQ(refused.status, 255);
  EXPECT_EQ(refused.err, "Cannot open " + absent + "\n");
}

// In-process, as the fuzz target runs it: the same run, with the streams the
// caller gives.
TEST_F(KwtagFiles, RunsInProcess) {
  char* outText = nullptr;
  char* errText = nullptr;
  std::size_t outSize = 0;
  std::size_t errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  std::string argv0 = "kwtag", in = input, kw = keywords, suffix = "_k";
  char* argv[] = {argv0.data(), in.data(), kw.data(), suffix.data(), nullptr};
  EXPECT_EQ(kwtagMain(4, argv, out, err), 0);  // the run closes out
  std::fclose(err);
  EXPECT_EQ(std::string(outText, outSize), kwtag::check::sampleOutput);
  EXPECT_EQ(std::string(errText, errSize), "");
  std::free(outText);
  std::free(errText);
}

}  // namespace
}  // namespace tolva::test
