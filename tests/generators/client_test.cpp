// The generators' output as the library's build uses it: compiled by the
// system C compiler, and checked against each other name by name.

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "generator_test.h"
#include "table_counts.h"

namespace tolva::test {
namespace {

const std::string hdrgen = generatorPath("hdrgen");
const std::string selgen = generatorPath("selgen");
const std::string fwdgen = generatorPath("fwdgen");
const std::string clients = std::string(TOLVA_SOURCE_DIR) + "/tests/generators/clients/";

struct Isa {
  const char* name;
  const char* flags;  // what the library compiles this ISA's sources with
  const char* macro;
  const char* vdouble;
  const char* vfloat;
  const char* vint;
  const char* widthDP;
  const char* widthSP;
};

const Isa sse2{"sse2", "", "__SSE2__", "__m128d", "__m128", "__m128i", "2", "4"};
// A 256-bit vector holds 4 doubles or 8 floats; the integer vector stays at 128 bits because it
// carries one 32-bit integer per double, 4 * 32 = 128.
const Isa avx2{"avx2", "-mavx2", "__AVX2__", "__m256d", "__m256", "__m128i", "4", "8"};

// A failed run is recorded but does not stop the caller, since gtest's ASSERT macros cannot be
// used in a function that returns a value. The caller then works on whatever text was printed.
std::string output(const std::string& tool, const std::vector<std::string>& args) {
  const ProcessResult result = runTool(tool, args);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

// With these nine arguments hdrgen prints the declarations; the call with four arguments in the
// first test yields the rename header instead.
std::string prototypePart(const Isa& isa) {
  return output(hdrgen,
                {"det_", isa.widthDP, isa.widthSP, isa.vdouble, isa.vfloat, isa.vint, isa.vint, isa.macro, isa.name});
}

// The clients are x86 code: they are compiled where the target is x86.
#ifdef TOLVA_X86_CLIENT_FLAGS
#define SKIP_UNLESS_X86()
#else
// Needed even where the tests skip: compile() is still built there and joins this macro to its
// neighbouring string literals, so it must be a literal too.
#define TOLVA_X86_CLIENT_FLAGS ""
#define SKIP_UNLESS_X86() GTEST_SKIP() << "the clients are x86 code, and the target is not x86"
#endif

// Compiles a client with the generated files in its include path.
ProcessResult compile(const TempDir& dir, const std::string& client, const std::string& flags,
                      const std::string& object) {
  // The flags go in unquoted so that the shell splits them into several options, or none when
  // empty. Because of 2>&1 the compiler's messages arrive in the result's out, which is what the
  // callers print on failure.
  return shell(std::string(TOLVA_C_COMPILER) + " -std=c11 -Wall -Werror " TOLVA_X86_CLIENT_FLAGS " " + flags + " -I" +
               shellQuote(dir.path().string()) + " -c " + shellQuote(clients + client) + " -o " +
               shellQuote((dir / object).string()) + " 2>&1");
}

// Collects the first capture group of every match, so a pattern has to put the wanted name in
// group 1. The set drops repeats, which makes its size a count of distinct names.
std::set<std::string> matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex re(pattern);
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) found.insert((*it)[1].str());
  return found;
}

std::set<std::string> declaredNames(const std::string& part) {
  return matches(part, R"(IMPORT CONST [^\n]*?(Tolva_\w+)\()");
}

// Names that the rename header maps but no prototype part declares: the
// integer-vector shapes exist in double precision only, and the int shapes
// have no prefixed double-precision variant.
bool declaredByDesign(const std::string& macro, const std::string& target) {
  // Both patterns must match the whole name: xldexpf is left out, while the double-precision
  // xldexp is still expected to be declared.
  static const std::regex singleIntVector(R"([xy](ldexp|ilogb|expfrexp)f)");
  static const std::regex prefixedIntShape(R"(Tolva_det_get(Int|Ptr)d\w+)");
  return !std::regex_match(macro, singleIntVector) && !std::regex_match(target, prefixedIntShape);
}

TEST(GeneratedHeadersCompile, RenamedNamesAreDeclaredByThePrototypePart) {
  SKIP_UNLESS_X86();
  for (const Isa& isa : {sse2, avx2}) {
    SCOPED_TRACE(isa.name);
    TempDir dir;
    writeFile(dir / "part.h", prototypePart(isa));
    const std::string rename = output(hdrgen, {"det_", isa.widthDP, isa.widthSP, isa.name});
    writeFile(dir / "rename.h", rename);
    // Both branches of the rename header: plain names, and DETERMINISTIC.
    for (const char* mode : {"", "-DDETERMINISTIC"}) {
      SCOPED_TRACE(mode);
      const std::regex define(R"(#define ([xy]\w+) (\w+))");
      std::string uses;
      std::size_t renamed = 0;
      std::set<std::string> seen;
      const bool deterministic = *mode != '\0';
      // The text before the first #else holds the plain names, the rest the DETERMINISTIC ones.
      // Each half is checked only with the mode that activates it.
      const std::string block =
          deterministic ? rename.substr(rename.find("#else")) : rename.substr(0, rename.find("#else"));
      for (std::sregex_iterator it(block.begin(), block.end(), define), end; it != end; ++it) {
        const std::string macro = (*it)[1], target = (*it)[2];
        // A macro enters the set only once it has passed the first test, so repeated definitions
        // give a single USE line and count once.
        if (!declaredByDesign(macro, target) || !seen.insert(macro).second) continue;
        uses += "USE(" + macro + ")\n";
        ++renamed;
      }
      // Guards against an empty check: if the pattern stopped matching, uses.h would be empty and
      // compile without complaint.
      EXPECT_EQ(renamed, declaredRenames(deterministic));
      writeFile(dir / "uses.h", uses);
      const ProcessResult cc = compile(dir, "prototype_client.c", std::string(isa.flags) + " " + mode, "client.o");
      EXPECT_EQ(cc.status, 0) << cc.out;
    }
  }
}

// Definitions for every declaration of a prototype part, so that aliases
// have targets in the same translation unit.
std::string stubsFor(const std::string& part) {
  // The groups are return type, name and parameter types. The space before the name is optional,
  // so a type may also end directly at it.
  const std::regex declaration(R"(IMPORT CONST (.*?) ?(Tolva_\w+)\((.*)\);)");
  std::string stubs;
  for (const std::string& line : splitLines(part)) {
    std::smatch m;
    if (!std::regex_match(line, m, declaration)) continue;
    std::string params;
    int index = 0;
    const std::string list = m[3];
    // Gives each bare type a parameter name. For "__m128d, __m128d" (16 characters) the first
    // comma is at 7, giving "__m128d a0", and from becomes 9; no further comma is found, so the
    // end, 16, is used, giving ", __m128d a1", and from = 18 ends the loop.
    for (std::size_t from = 0; from <= list.size(); ++index) {
      const std::size_t comma = std::min(list.find(", ", from), list.size());
      params += (index ? ", " : "") + list.substr(from, comma - from) + " a" + std::to_string(index);
      from = comma + 2;
    }
    // Zeroing with memset suits vectors and structs alike, so one body serves every return type.
    // It relies on the client including string.h before stubs.h. The stubs are only compiled, not
    // run.
    stubs += m[1].str() + " " + m[2].str() + "(" + params + ") { " + m[1].str() +
             " r; memset(&r, 0, sizeof r); return r; }\n";
  }
  return stubs;
}

std::set<std::string> definedSymbols(const TempDir& dir, const std::string& object) {
  const ProcessResult nm = shell("nm --defined-only " + shellQuote((dir / object).string()));
  EXPECT_EQ(nm.status, 0) << nm.err;
  // An upper-case T in nm's listing marks a global function; a static one has a lower-case t and
  // is not counted as defined.
  return matches(nm.out, R"([0-9a-f]+ T (\w+))");
}

TEST(GeneratedHeadersCompile, AliasesAndForwardersDefineThePlainNames) {
  SKIP_UNLESS_X86();
  const std::string part = prototypePart(sse2);
  const struct {
    const char* width;
    const char* vector;
    const char* guard;
    Precision precision;
  } precisions[] = {{"2", "__m128d", "-D__TOLVASIMDDP_C__", Precision::dp},
                    {"-4", "__m128", "-D__TOLVASIMDSP_C__", Precision::sp}};
  for (const auto& precision : precisions) {
    SCOPED_TRACE(precision.width);
    TempDir dir;
    writeFile(dir / "part.h", part);
    writeFile(dir / "stubs.h", stubsFor(part));
    const std::string aliases = output(fwdgen, {precision.width, precision.vector, "__m128i", "b", "sse2"});
    writeFile(dir / "aliases.h", aliases);
    const std::set<std::string> promised = matches(aliases, R"(EXPORT CONST [^\n]*?(Tolva_\w+)\()");
    // Stops the test on a wrong count, since with too few promised names the loop over them below
    // would prove little or nothing.
    ASSERT_EQ(promised.size(), aliasedRows(precision.precision));
    for (const char* mode : {"-DENABLE_ALIAS", ""}) {
      SCOPED_TRACE(mode);
      const ProcessResult cc = compile(dir, "alias_client.c", std::string(precision.guard) + " " + mode, "alias.o");
      // Must stop here on failure: both modes write alias.o, and nm could otherwise read the
      // object of the mode before.
      ASSERT_EQ(cc.status, 0) << cc.out;
      const std::set<std::string> defined = definedSymbols(dir, "alias.o");
      // Only inclusion is checked, because the object also defines the stubs under their ISA
      // names.
      for (const std::string& name : promised) EXPECT_TRUE(defined.count(name)) << name << " is not defined";
    }
  }
}

// Compares generated text only and compiles nothing, so unlike the tests above it runs on every
// target.
TEST(GeneratorAgreement, DispatchedAndAliasedNamesAreDeclared) {
  const std::string part = prototypePart(sse2);
  const std::set<std::string> declared = declaredNames(part);
  const std::string table = output(selgen, {"2", "4", "__m128d", "__m128", "__m128i", "sse2"});
  const std::set<std::string> listed = matches(table, R"(, (Tolva_\w+sse2)\b)");
  EXPECT_EQ(listed.size(), dispatchedEntries());
  for (const std::string& name : listed) EXPECT_TRUE(declared.count(name)) << name << " is dispatched, not declared";

  std::set<std::string> aliased;
  std::set<std::string> plain;
  for (const char* width : {"2", "-4"}) {
    // The vector types can be the dummies "v" and "i", as only function names are read from this
    // output.
    const std::string aliases = output(fwdgen, {width, "v", "i", "b", "sse2"});
    // The raw string needs its own delimiter, re, because the pattern itself contains a
    // parenthesis followed by a quote. Alias targets are gathered here and forwarder targets on
    // the next line, into one set.
    for (const std::string& name : matches(aliases, R"re(alias\("(\w+)"\))re")) aliased.insert(name);
    for (const std::string& name : matches(aliases, R"(return (\w+)\()")) aliased.insert(name);
    for (const std::string& name : matches(aliases, R"(EXPORT CONST [^\n]*?(Tolva_\w+)\()")) plain.insert(name);
  }
  // Single precision also aliases the integer-vector shapes, which the
  // library builds (the rename header names them) but does not declare.
  const std::set<std::string> builtNotDeclared{"Tolva_ldexpf4_sse2", "Tolva_ilogbf4_sse2", "Tolva_expfrexpf4_sse2"};
  for (const std::string& name : aliased)
    EXPECT_TRUE(declared.count(name) || builtNotDeclared.count(name)) << name << " is aliased, not declared";
  // Keeps the exception list honest: a name that is no longer aliased has to leave it.
  for (const std::string& name : builtNotDeclared) EXPECT_TRUE(aliased.count(name)) << name;

  std::set<std::string> dispatched;
  // Going line by line ties ^ to the start of each entry, so a line gives at most one name: the
  // argument just before the one starting with pnt_.
  for (const std::string& line : splitLines(table))
    for (const std::string& name : matches(line, R"(^DISPATCH_\w+\((?:[^,]*, )*?(Tolva_\w+), pnt_)"))
      dispatched.insert(name);
  EXPECT_EQ(dispatched.size(), dispatchedEntries());
  for (const std::string& name : dispatched) EXPECT_TRUE(plain.count(name)) << name << " is dispatched, not aliased";
}

}  // namespace
}  // namespace tolva::test
