// The build rules' table of the tools, as configuration read it out of the
// compiled table into TolvaTools.cmake, is the table as compiled, row for
// row and byte for byte.

#include "tool_table.h"

#include <string>

#include "generator_test.h"

namespace tolva::test {
namespace {

TEST(ToolTable, ConfigurationReadsEveryRowAsCompiled) {
  const std::string read = readFile(TOLVA_TOOL_TABLE);
  ASSERT_TRUE(read.starts_with("# ")) << read;
  EXPECT_EQ(read.substr(read.find('\n') + 1), std::string(tolvaToolTable.data()));
}

}  // namespace
}  // namespace tolva::test
