// The rename header and the masked wrappers come from separate runs of two
// tools, yet every unmasked symbol a wrapper calls or aliases must be one the
// library defines through the header. The compiler only finds out when the
// library links; these tests find out from the two outputs.

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "generator_test.h"
#include "masked_names.h"

namespace tolva::test {
namespace {

using Names = std::set<std::string>;

struct Renames {
  Names doubles;
  Names singles;
};

// The right-hand sides of the x macros, per pass.
Renames renamedTo(const std::vector<std::string>& header) {
  static const std::regex xMacro(R"(^#define x\w+ (\w+)$)");
  Renames renames;
  Names* pass = &renames.doubles;
  std::smatch match;
  for (const std::string& line : header) {
    if (line.empty()) pass = &renames.singles;
    if (std::regex_match(line, match, xMacro)) pass->insert(match[1]);
  }
  return renames;
}

// Every unmasked vector-ABI symbol in the masked wrappers: "_ZGV", the ISA
// letter, then "N".
Names unmaskedReferences(const std::vector<std::string>& lines, const std::string& isaLetter) {
  static const std::regex symbol(R"(_ZGV\w+)");
  const std::string unmasked = "_ZGV" + isaLetter + "N";
  Names names;
  for (const std::string& line : lines)
    for (std::sregex_iterator it(line.begin(), line.end(), symbol), end; it != end; ++it)
      if (it->str().rfind(unmasked, 0) == 0) names.insert(it->str());
  return names;
}

struct Configuration {
  std::string isa;
  std::string letter;
  std::string widthDP;
  std::string widthSP;     // as the rename header takes it
  std::string lanesWidth;  // the single width as the masked wrappers take it
};

TEST(VectorAbiAgreement, WrappersReferToExactlyTheRenamedSymbols) {
  const Configuration configurations[] = {
      {"sse2", "b", "2", "4", "-4"},
      {"avx512f", "e", "8", "16", "-16"},
      {"sve", "s", "2", "4", "-4"},
      {"odd", "d", "08", "4x", "-4x"},
  };
  for (const Configuration& c : configurations) {
    SCOPED_TRACE(c.isa + " " + c.letter);
    const Renames renames = renamedTo(generate(generatorPath("vnamegen"), {c.isa, c.letter, c.widthDP, c.widthSP}));
    const Names doubles =
        unmaskedReferences(generate(generatorPath("lanegen"), {c.isa, c.letter, c.widthDP}), c.letter);
    const Names singles =
        unmaskedReferences(generate(generatorPath("lanegen"), {c.isa, c.letter, c.lanesWidth}), c.letter);
    EXPECT_EQ(renames.doubles.size(), maskedCounts(Precision::dp).wrappers);
    EXPECT_EQ(renames.singles.size(), maskedCounts(Precision::sp).wrappers);
    EXPECT_EQ(doubles, renames.doubles);
    EXPECT_EQ(singles, renames.singles);
  }
}

}  // namespace
}  // namespace tolva::test
