// The filter's rules, case by case, run in-process. Every case is also fed
// to the filter in small pieces, so that each construct is seen straddling
// two reads as well as whole.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kwtag_check.h"

namespace tolva::kwtag {
namespace {

using check::filterText;

// One row of the table: the text of a keyword file, the suffix, a source, and the output that must
// come of it, however the source is cut into reads.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // The raw text of the file, not a list of words: blank lines, "\r\n" and a missing last newline
  // are part of what a row tests.
  std::string keywordFile;
  std::string suffix;
  std::string input;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Must stay above the table, which copies it while being initialized: within one source file such
// objects are set up in the order they are defined.
const std::string sinCos = "sin\ncos\n";

// clang-format off
const Case cases[] = {
    {"Sample", check::sampleKeywords, "_k", check::sampleInput, check::sampleOutput},

    // Identifiers: whole words, case-sensitive, digits count as word characters.
    {"WholeWordsOnly", sinCos, "_k", "sinh Sin 2sin sin_ _sin x.sin cos;", "sinh Sin 2sin sin_ _sin x.sin_k cos_k;"},
    {"NumbersAreWords", "42\n0x1f\n", "_k", "a[42] = 0x1f + 420;", "a[42_k] = 0x1f_k + 420;"},
    {"BytesAbove0x7FEndWords", sinCos, "_k", "sin\xc3\xa9sin\x80;", "sin_k\xc3\xa9sin_k\x80;"},
    {"LastWordOfInputGetsNoSuffix", sinCos, "_k", "x = sin", "x = sin"},
    {"LoneKeywordAtEnd", sinCos, "_k", "cos", "cos"},
    {"SuffixBeforeTheEndingNewline", sinCos, "_k", "cos\n", "cos_k\n"},
    {"DuplicateKeywordSuffixedTwice", "sin\ncos\nsin\n", "_k", "sin(cos)", "sin_k_k(cos_k)"},
    {"EmptyLinesMatchNothing", "\n\nsin\n\n", "_k", "a sin b;", "a sin_k b;"},
    {"SuffixIsWrittenVerbatim", sinCos, "%s%n\\", "sin(x)", "sin%s%n\\(x)"},
    {"EmptySuffixChangesNothing", sinCos, "", "r = sin(x) + cos(y);\n", "r = sin(x) + cos(y);\n"},

    // The line-start flag decides whether # begins a preprocessor line.
    {"HashAtStartOfInput", sinCos, "_k", "#define sin 1\nsin;", "#define sin 1\nsin_k;"},
    {"HashAfterWhiteSpace", sinCos, "_k", " \t\v\f\r#define sin\n", " \t\v\f\r#define sin\n"},
    {"NewlineAfterOperatorSetsFlag", sinCos, "_k", "x =\n#define sin\n", "x =\n#define sin\n"},
    {"NewlineEndingIdentifierLeavesFlagClear", sinCos, "_k", "x = y\n#define sin\n", "x = y\n#define sin_k\n"},
    {"NewlineEndingIdentifierLeavesFlagSet", sinCos, "_k", "x\n#define sin\n", "x\n#define sin\n"},
    {"CharacterEndingIdentifierLeavesFlagSet", sinCos, "_k", "x;#define sin\n", "x;#define sin\n"},
    {"SlashEndingIdentifierIsPlain", sinCos, "_k", "a/b\n#define sin\n", "a/b\n#define sin\n"},
    {"LoneSlashClearsFlag", sinCos, "_k", "1 / 2\n#define sin\n", "1 / 2\n#define sin_k\n"},
    {"LineCommentKeepsClearFlag", sinCos, "_k", "a = 1; // x\n#define sin\n", "a = 1; // x\n#define sin_k\n"},
    {"LineCommentKeepsSetFlag", sinCos, "_k", "// x\n#define sin\n", "// x\n#define sin\n"},
    {"BlockCommentKeepsFlag", sinCos, "_k", "/* x */#define sin\n", "/* x */#define sin\n"},
    {"PreprocessorLineKeepsFlag", sinCos, "_k", "#if 1\n#define sin\n", "#if 1\n#define sin\n"},
    {"HashWhileFlagClear", sinCos, "_k", "; # sin\n", "; # sin_k\n"},
    {"QuoteClearsFlag", sinCos, "_k", "\"s\"y\n#define sin\n", "\"s\"y\n#define sin_k\n"},
    {"LiteralAfterIdentifierKeepsFlag", sinCos, "_k", "x\"s\"y\n#define sin\n", "x\"s\"y\n#define sin\n"},
    {"OtherByteClearsFlag", sinCos, "_k", "\x80#define sin\n", "\x80#define sin_k\n"},
    {"BackslashClearsFlag", sinCos, "_k", "\\\n\\#define sin\n", "\\\n\\#define sin_k\n"},
    {"BackslashDoesNotContinuePreprocessorLine", sinCos, "_k", "#define x \\\nsin;\n", "#define x \\\nsin_k;\n"},

    // Comments.
    {"CommentDirectlyAfterIdentifierIsText", sinCos, "_k", "z/*cos*/ z//cos\n", "z/*cos_k*/ z//cos_k\n"},
    {"CommentAfterBlank", sinCos, "_k", "z /*cos*/ z //cos\nsin;", "z /*cos*/ z //cos\nsin_k;"},
    {"SlashStarSlashDoesNotClose", sinCos, "_k", "/*/ sin */ sin;", "/*/ sin */ sin_k;"},
    {"RunOfStarsBeforeClose", sinCos, "_k", "/* ** sin ***/sin;", "/* ** sin ***/sin_k;"},
    {"EmptyBlockComment", sinCos, "_k", "/**/sin;", "/**/sin_k;"},
    {"LoneSlashThenWord", sinCos, "_k", "a / sin;", "a / sin_k;"},
    {"LoneSlashThenLiteral", sinCos, "_k", "1 /\"sin\" sin;", "1 /\"sin\" sin_k;"},

    // Literals, with backslash escapes.
    {"EscapedQuoteStaysInside", sinCos, "_k", "\"a\\\"sin\" sin;", "\"a\\\"sin\" sin_k;"},
    {"EscapedSingleQuote", sinCos, "_k", "'\\'' sin;", "'\\'' sin_k;"},
    {"EscapedBackslashThenClose", sinCos, "_k", "\"\\\\\" sin;", "\"\\\\\" sin_k;"},
    {"OtherQuoteInside", sinCos, "_k", "'\"sin' \"'sin\" sin;", "'\"sin' \"'sin\" sin_k;"},
    {"LiteralSpansLines", sinCos, "_k", "\"sin\nsin\" sin;", "\"sin\nsin\" sin_k;"},
    {"LiteralRightAfterKeyword", "L\n", "_k", "L\"L\" L'L';", "L_k\"L\" L_k'L';"},

    // The end of the input, wherever it comes, ends the copy there.
    {"EndAfterSlash", sinCos, "_k", "sin /", "sin_k /"},
    {"EndInsideBlockComment", sinCos, "_k", "/* sin", "/* sin"},
    {"EndAfterStarInBlockComment", sinCos, "_k", "/* sin *", "/* sin *"},
    {"EndInsideLineComment", sinCos, "_k", "// sin", "// sin"},
    {"EndInsidePreprocessorLine", sinCos, "_k", "#define sin", "#define sin"},
    {"EndInsideLiteral", sinCos, "_k", "\"sin", "\"sin"},
    {"EndAfterBackslashInLiteral", sinCos, "_k", "'sin\\", "'sin\\"},
    {"EmptyInput", sinCos, "_k", "", ""},

    // Keyword lines lose only their line terminator.
    {"LastKeywordLineWithoutNewline", "sin\ncos", "_k", "co cos;", "co cos_k;"},
    {"CrLfKeywordLines", "sin\r\ncos\r\n", "_k", "sin cos;", "sin_k cos_k;"},
    {"KeywordWithBlankIsNotStripped", "sin \n", "_k", "sin ;", "sin ;"},
    {"NoKeywordsAtAll", "", "_k", "sin cos;", "sin cos;"},
};
// clang-format on

class FilterRule : public ::testing::TestWithParam<Case> {};

// Runs each row five times against one keyword table: once with reads limited only by the size the
// filter asks for, then in small pieces. Where a read ends must not show in the output.
TEST_P(FilterRule, WholeAndInPieces) {
  const Case& c = GetParam();
  const KeywordTable keywords = keywordsFromLines(c.keywordFile);
  EXPECT_EQ(filterText(c.input, keywords, c.suffix), c.expected);
  // A piece of 1 puts a read boundary between every two bytes; the larger sizes move the
  // boundaries elsewhere. With 3, "cos\n" arrives as "cos" and then "\n": the filter cannot settle
  // the suffix after the first read, because a keyword gets one only if another byte follows.
  for (std::size_t piece : {1, 2, 3, 5}) {
    EXPECT_EQ(filterText(c.input, keywords, c.suffix, piece), c.expected) << "in pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Kwtag, FilterRule, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Identifiers are compared whole, however long they are.
TEST(FilterLongIdentifiers, ComparedWhole) {
  const std::string keyword(5000, 'a');
  const KeywordTable keywords = keywordsFromLines(keyword + "\n" + std::string(1000, 'b') + "\n");
  EXPECT_EQ(filterText(keyword + ";", keywords, "_k"), keyword + "_k;");
  // 5001 bytes whose first 5000 are the keyword: a comparison that stopped at the keyword's length
  // would add a suffix here.
  EXPECT_EQ(filterText(keyword + "a;", keywords, "_k"), keyword + "a;");
  // 1001 bytes is one more than the second keyword but well below the longest one's 5000, so a
  // check against the longest length alone would not rule this word out.
  EXPECT_EQ(filterText(std::string(1001, 'b') + ";", keywords, "_k"), std::string(1001, 'b') + ";");
  // Longer than the filter's own read buffer, so it straddles several reads.
  const std::string huge(300000, 'c');
  // The keyword line has no newline and is taken whole. At no more than 65536 bytes a read, the
  // 300001 bytes of input take at least five reads, and the match is settled only in the last.
  EXPECT_EQ(filterText(huge + ";", keywordsFromLines(huge), "_k", 65536), huge + "_k;");
}

TEST(KeywordLines, EachLineIsOneListing) {
  const std::string longLine(3000, 'x');
  // Six lines, repeated and empty ones included: a, a, an empty one, b without its "\r\n", 3000
  // times x, and "c\r" as the unterminated last line.
  const KeywordTable keywords = keywordsFromLines("a\na\n\nb\r\n" + longLine + "\nc\r");
  EXPECT_EQ(keywords.listings(), 6);
  EXPECT_EQ(keywords.longestKeyword(), longLine.size());
  EXPECT_EQ(keywords.timesListed("a"), 2);
  EXPECT_EQ(keywords.timesListed(""), 1);
  EXPECT_EQ(keywords.timesListed("b"), 1);
  EXPECT_EQ(keywords.timesListed(longLine), 1);
  // A prefix of a listed keyword is not itself listed, so a long line must not be cut short at 999
  // bytes.
  EXPECT_EQ(keywords.timesListed(longLine.substr(0, 999)), 0);
  EXPECT_EQ(keywords.timesListed("c\r"), 1);  // no newline, so the \r is no terminator
  EXPECT_EQ(keywords.timesListed("c"), 0);
  // A NUL byte does not end a keyword early; such a keyword matches nothing.
  EXPECT_EQ(keywordsFromLines(std::string("si\0n\n", 5)).timesListed("si"), 0);
}

TEST(KeywordLines, ManyKeywordsAllFound) {
  std::string file;
  // Every seventh name, from k0 to k4998, gets two lines in a row: 715 doubled names among 5000,
  // so 5715 lines in all.
  for (int i = 0; i < 5000; ++i)
    file += "k" + std::to_string(i) + "\n" + (i % 7 == 0 ? "k" + std::to_string(i) + "\n" : "");
  const KeywordTable keywords = keywordsFromLines(file);
  // ASSERT stops at the first wrong count, so that a broken table does not print thousands of
  // failures.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(keywords.timesListed("k" + std::to_string(i)), i % 7 == 0 ? 2 : 1) << i;
  EXPECT_EQ(keywords.timesListed("k5000"), 0);
}

// An input without end, that counts how often it was read.
class EndlessInput final : public Input {
 public:
  // Fills the whole buffer and returns its size, so it does not report an end, which TextInput
  // signals by returning 0.
  std::size_t read(char* buffer, std::size_t size) override {
    ++reads;
    // The literal has eight characters before its terminating NUL, so i % 8 never picks the NUL.
    // Each read starts again at the s.
    for (std::size_t i = 0; i < size; ++i) buffer[i] = "sin cos\n"[i % 8];
    return size;
  }
  int reads = 0;
};

// Refuses every write and counts the attempts, which tells stopping at the first failure from
// trying again.
class FailingSink final : public Sink {
 public:
  bool write(std::string_view) override {
    ++writes;
    return false;
  }
  int writes = 0;
};

// The filter returns after the first failed write, without reading on: an
// endless input would otherwise keep it busy for ever.
TEST(FilterWriteErrors, StopTheCopyAtOnce) {
  EndlessInput in;
  FailingSink out;
  suffixKeywords(in, out, keywordsFromLines("sin\n"), "_k");
  EXPECT_EQ(out.writes, 1);
  // Leaves open whether the filter reads once or twice before its first write, but not whether it
  // goes on reading.
  EXPECT_LE(in.reads, 2);
}

}  // namespace
}  // namespace tolva::kwtag
