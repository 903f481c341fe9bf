// The output channel and the diagnostics of every tool: an output whose
// errors were never checked is a fault of the program, and every message has
// its one form.

#include "output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagnostics.h"
#include "exit_status.h"

namespace tolva {
namespace {

// A stream into memory, readable once closed.
class MemoryStream {
 public:
  // open_memstream keeps both addresses and stores the buffer and its length through them, so the
  // object must stay where it was built; hence the deleted copies.
  MemoryStream() : stream_(open_memstream(&text_, &size_)) {}
  ~MemoryStream() { std::free(text_); }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  [[nodiscard]] std::FILE* stream() const { return stream_; }
  [[nodiscard]] std::string text() const { return {text_, size_}; }
  // Call it once, after the last write and before text(): closing flushes what is buffered and
  // settles text_ and size_.
  void close() { std::fclose(stream_); }

 private:
  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

TEST(OutputDeathTest, DroppedWithoutACheckAborts) {
  EXPECT_DEATH(
      {
        Output out(std::fopen("/dev/null", "w"));
        out.print("text\n");
      },
      "dropped without a check of its errors");
}

TEST(OutputDeathTest, ClosedUncheckedAfterWritingAborts) {
  // The expected message is not the one for a dropped output, so a death in the destructor alone
  // would not pass.
  EXPECT_DEATH(
      {
        Output out(std::fopen("/dev/null", "w"));
        out.print("text\n");
        static_cast<void>(out.closeUnwritten(exitFailure));
      },
      "closed unchecked");
}

TEST(Output, FirstWriteErrorFailsTheRunWithItsReason) {
  MemoryStream err;
  const Diagnostics diagnostics(err.stream(), "tool", "./tool");
  Output out(std::fopen("/dev/full", "w"));
  // At 1 << 20 = 1048576 bytes the text outgrows an ordinary stdio buffer, so the device's refusal
  // already shows in write().
  const std::string large(std::size_t{1} << 20, 'x');
  EXPECT_FALSE(out.write(large));
  // Four bytes would fit a buffer, yet this must fail too: the first error sticks.
  EXPECT_FALSE(out.write("more"));
  EXPECT_EQ(out.finish(diagnostics), exitFailure);
  err.close();
  EXPECT_EQ(err.text(), "tool: write error: No space left on device\n");
}

TEST(Diagnostics, MessagesHaveTheirForms) {
  MemoryStream err;
  const Diagnostics diagnostics(err.stream(), "tool", "./renamed");
  // Each %s becomes the invoked name, while the lone % must come out unchanged.
  EXPECT_EQ(diagnostics.usage("Usage : %s <a>\n%s again, 100%\n"), exitFailure);
  EXPECT_EQ(diagnostics.cannotOpen("in.c"), exitFailure);
  EXPECT_EQ(diagnostics.failed("in.c", "input file is output file"), exitFailure);
  // With a null zeroth argument the usage text falls back on the tool's own name.
  EXPECT_EQ(Diagnostics(err.stream(), "tool", nullptr).usage("Usage : %s\n"), exitFailure);
  err.close();
  EXPECT_EQ(err.text(),
            "Usage : ./renamed <a>\n./renamed again, 100%\n"
            "Cannot open in.c\n"
            "tool: in.c: input file is output file\n"
            "Usage : tool\n");
}

}  // namespace
}  // namespace tolva
