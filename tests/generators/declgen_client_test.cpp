// The declarations header in the hands of real compilers: gcc vectorises
// loops of every function it declares, compiled with the flags of each ISA
// (x86-64 natively, AArch64 under qemu), into calls of the library, which
// here is the vector-ABI builds of the header's command line, made as the
// library makes them (vector_abi_library.h); every call links to a form the
// library defines, and every result is the library's. clang and the C++
// compilers take the header without a word.

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "shapes.h"
#include "vector_abi_library.h"

namespace tolva::test {
namespace {

using Names = std::set<std::string>;

// How code is compiled that calls the library: the ISA flags, and whether
// this machine runs such code.
struct Caller {
  std::string flags;
  std::string cpuFeature;
};

struct Library {
  const char* name;
  Target (*target)();
  std::vector<VectorAbiBuild> builds;
  std::vector<Caller> callers;
  // Loops that the 64-bit Advanced SIMD forms serve in whole, 6 floats as 4
  // lanes and 2, in gcc's vectorised epilogues; null where none is checked.
  const char* shortLoops;
  // A loop length that leaves gcc a vectorised epilogue when it compiles
  // for that caller; null where none is checked.
  const char* epilogueLength;
  Caller epilogueCaller;
};

void PrintTo(const Library& library, std::ostream* os) { *os << library.name; }

const Library libraries[] = {
    {"x86_64",
     x86GccTarget,
     {{"sse2", "b", "2", "4", "-msse2"},
      {"avx", "c", "4", "8", "-mavx", "avx"},
      {"avx2", "d", "4", "8", "-mavx2", "avx2"},
      {"avx512f", "e", "8", "16", "-mavx512f", "avx512f"}},
     {{"", ""}, {"-mavx", "avx"}, {"-mavx2", "avx2"}, {"-mavx512f", "avx512f"}},
     nullptr,
     "check(14);",
     {"-mavx2", "avx2"}},
    {"advsimd",
     aarch64Target,
     {{"advsimd", "n", "2", "4", "-march=armv8-a"}},
     {{"-march=armv8-a", ""}},
     nullptr,
     "check(6);",
     {"-march=armv8-a", ""}},
    {"advsimd_with_short_vectors",
     aarch64Target,
     {{"advsimd", "n", "2", "4", "-march=armv8-a"}, {"advsimd64", "n", "1", "2", "-march=armv8-a"}},
     {{"-march=armv8-a", ""}},
     "check(6);",
     nullptr,
     {}},
};

// What a user of the header passes: no -ffast-math.
const std::string vectoriserFlags = "-O3 -fopenmp-simd -fno-math-errno -fno-builtin-sincos -fno-builtin-sincosf";

std::vector<std::string> declgenArguments(const Library& library) {
  std::vector<std::string> args;
  for (const VectorAbiBuild& build : library.builds)
    args.insert(args.end(), {build.letter, build.widthDP, build.widthSP});
  return args;
}

// gcc vectorises a loop of a call that may touch memory only when asked
// (omp simd): calls that store through their pointers, calls of functions
// gcc does not know (sinpi and cospi are younger than gcc 12) and of one that
// sets a global (lgamma, signgam).
bool needsOmpSimd(const funcSpec& row) {
  const Prototype& form = *shapeOf(row)->vectorAbi;
  static const std::set<std::string> unknownToGcc{"sinpi", "cospi", "lgamma"};
  return form.uses(Operand::elementPointer) || unknownToGcc.contains(row.name);
}

// CHECK_<DP|SP>_<funcType>(name, PLAIN or SIMD), for a function that a
// compile sees declared.
std::string checkOf(const funcSpec& row, Precision precision, const std::string& name) {
  return std::string(precision == Precision::dp ? "CHECK_DP_" : "CHECK_SP_") + std::to_string(row.funcType) + "(" +
         name + (needsOmpSimd(row) ? ", SIMD" : ", PLAIN") + ")\n";
}

// The C functions that the header declares to a compile, as its preprocessor
// leaves them (each right after its directives), with the check of each.
std::string loopList(const std::string& preprocessed, Names& declared) {
  static const std::regex declaration(R"(^(?:double|float|int|void) (\w+)\()");
  std::string list;
  bool afterDirective = false;
  for (const std::string& line : splitLines(preprocessed)) {
    std::smatch match;
    const bool declares = afterDirective && std::regex_search(line, match, declaration);
    afterDirective = line.starts_with("#pragma omp declare simd");
    if (!declares) continue;
    const std::string name = match[1];
    declared.insert(name);
    for (Precision precision : bothPrecisions)
      for (const funcSpec& row : catalogueRows())
        if (std::string(row.name) + floatMark[precision] == name && hasVectorAbiName(row, precision) &&
            vectorAbiTag(row).empty())
          list += checkOf(row, precision, name);
  }
  return list;
}

Names symbols(const std::string& nmOptions, const std::filesystem::path& file) {
  const ProcessResult nm = shell("nm " + nmOptions + " " + shellQuote(file.string()));
  EXPECT_EQ(nm.status, 0) << nm.err;
  Names names;
  static const std::regex vectorAbi(R"(\b(_ZGV\w+)\b)");
  for (std::sregex_iterator it(nm.out.begin(), nm.out.end(), vectorAbi), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

bool callsVectorVariantOf(const Names& calls, const std::string& function) {
  const std::regex variant("_ZGV[a-z][NM][0-9]+[vl0-9]+_" + function);
  return std::ranges::any_of(calls, [&](const std::string& call) { return std::regex_match(call, variant); });
}

class DeclaredLoops : public ::testing::TestWithParam<Library> {
 protected:
  void SetUp() override {
    if (!target_.missing.empty()) GTEST_SKIP() << target_.missing;
  }

  // The header and the library, made once a test knows that it runs.
  void prepare() {
    writeFile(dir_ / "tolva_simd.h", generatedText("declgen", declgenArguments(GetParam())));
    std::string objects;
    for (const VectorAbiBuild& build : GetParam().builds) {
      const ProcessResult compiled = compileVectorAbiBuild(target_, build, dir_.path());
      ASSERT_EQ(compiled.status, 0) << compiled.out;
      objects += " " + shellQuote(objectOf(build, dir_.path()).string());
      for (const std::string& name : symbols("--defined-only", objectOf(build, dir_.path()))) defined_.insert(name);
    }
    const ProcessResult archived =
        shell(target_.archiver + " rcs " + shellQuote(archive().string()) + objects + " 2>&1");
    ASSERT_EQ(archived.status, 0) << archived.out;
  }

  [[nodiscard]] std::filesystem::path archive() const { return dir_ / "libtolva.a"; }

  // Compiles loops of every function that the header declares to the
  // caller's flags and the macros, and links them as a user does: with the
  // library before the C library's math, whose own vector functions have
  // some of the same names, and with the sources of scalar functions the
  // user provides. Returns the vector-ABI functions they call, and tells
  // which functions the compile saw declared.
  Names buildLoops(const Caller& caller, const std::string& lengths, const std::string& macros, Names& declared,
                   const std::string& ownScalarSources = "") {
    const std::string compile = target_.compiler + " -std=gnu11 " + vectoriserFlags + " " + caller.flags + " " + macros;
    const ProcessResult preprocessed =
        shell(compile + " -E -P " + shellQuote((dir_ / "tolva_simd.h").string()) + " 2>&1");
    EXPECT_EQ(preprocessed.status, 0) << preprocessed.out;
    writeFile(dir_ / "loops.inc", loopList(preprocessed.out, declared));
    const std::filesystem::path loops = dir_ / "loops.o";
    const ProcessResult compiled =
        shell(compile + " -Wall -Wextra -Werror '-DLOOP_LENGTHS(check)=" + lengths + "' -I" +
              shellQuote(dir_.path().string()) + " -I" + shellQuote(clientSources.string()) + " -c " +
              shellQuote((clientSources / "loops_check.c").string()) + " -o " + shellQuote(loops.string()) + " 2>&1");
    EXPECT_EQ(compiled.status, 0) << compiled.out;
    const ProcessResult linked =
        shell(linker(target_) + " " + shellQuote(loops.string()) + " " + ownScalarSources + " " +
              shellQuote(archive().string()) + " -lm -o " + shellQuote(program().string()) + " 2>&1");
    EXPECT_EQ(linked.status, 0) << linked.out;
    return symbols("--undefined-only", loops);
  }

  // Whether the target's C library links a call of the scalar function.
  bool cLibraryHas(const std::string& function) {
    writeFile(dir_ / "scalar.c", "double " + function +
                                     "(double);\nint main(void) { volatile double x = 0.5; return (int)" + function +
                                     "(x); }\n");
    return shell(linker(target_) + " " + shellQuote((dir_ / "scalar.c").string()) + " -lm -o " +
                 shellQuote((dir_ / "scalar").string()) + " 2>&1")
               .status == 0;
  }

  [[nodiscard]] std::filesystem::path program() const { return dir_ / "loops"; }

  Target target_ = GetParam().target();
  TempDir dir_;
  Names defined_;
};

// Loops of a length that gcc knows, and of one that it cannot see, whose
// scalar remainder calls the C library.
const std::string allLengths = "check(64); check(runtimeLength);";

// How a build compiles the loops of functions that store through pointers
// under gcc 12: with scalar epilogues, which it tells the header.
const std::string scalarEpilogues = "--param vect-epilogues-nomask=0 -DTOLVA_SIMD_SCALAR_EPILOGUES";

// Every function that the header declares, on the C library of the
// target, links and runs in loops as a user builds them.
TEST_P(DeclaredLoops, CallTheLibraryAndAreServedByIt) {
  const Library& library = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepare());
  for (const Caller& caller : library.callers) {
    SCOPED_TRACE("compiled with " + caller.flags);
    Names declared;
    const Names calls = buildLoops(caller, allLengths, scalarEpilogues, declared);
    for (const char* function : {"cbrt", "erf", "pow", "cbrtf", "sincos"})
      EXPECT_TRUE(declared.contains(function)) << function << " is not declared";
    for (const std::string& function : declared)
      EXPECT_TRUE(callsVectorVariantOf(calls, function)) << "no loop of " << function << " calls the library";
    for (const std::string& call : calls) EXPECT_TRUE(defined_.contains(call)) << call << " is not the library's";
    if (!cpuRuns(caller.cpuFeature)) continue;
    const ProcessResult checked = runOn(target_, program());
    EXPECT_EQ(checked.status, 0) << checked.err;
  }
}

// Functions that older C libraries lack are declared where the C library
// has them, or where the user says that it does, providing scalar forms of
// its own (the stand-ins).
TEST_P(DeclaredLoops, FunctionsOfRecentCLibrariesAreDeclaredWhereTheScalarFormIs) {
  const Library& library = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepare());
  const Caller& caller = library.callers.front();
  const bool inCLibrary = cLibraryHas("sinpi");
  Names declared;
  buildLoops(caller, allLengths, "", declared);
  for (const char* function : {"sinpi", "cospi", "sinpif", "cospif"})
    EXPECT_EQ(declared.contains(function), inCLibrary) << function;
  Names requested;
  const Names calls = buildLoops(caller, allLengths, "-DTOLVA_SIMD_HAVE_SINPI -DTOLVA_SIMD_HAVE_COSPI", requested,
                                 shellQuote((clientSources / "scalar_stand_ins.c").string()));
  for (const char* function : {"sinpi", "cospi", "sinpif", "cospif"}) {
    EXPECT_TRUE(requested.contains(function)) << function << " is not declared on request";
    EXPECT_TRUE(callsVectorVariantOf(calls, function)) << "no loop of " << function << " calls the library";
  }
  const ProcessResult checked = runOn(target_, program());
  EXPECT_EQ(checked.status, 0) << checked.err;
}

TEST_P(DeclaredLoops, ShortLoopsAreServedInWhole) {
  const Library& library = GetParam();
  if (library.shortLoops == nullptr) GTEST_SKIP() << "the library has no forms of short vectors";
  ASSERT_NO_FATAL_FAILURE(prepare());
  for (const Caller& caller : library.callers) {
    SCOPED_TRACE("compiled with " + caller.flags);
    Names declared;
    for (const std::string& call : buildLoops(caller, library.shortLoops, "", declared))
      EXPECT_TRUE(defined_.contains(call)) << call << " is not the library's";
    const ProcessResult checked = runOn(target_, program());
    EXPECT_EQ(checked.status, 0) << checked.err;
  }
}

// Why the header declares the functions that store through pointers only
// to compiles with scalar epilogues: gcc 12 vectorises the epilogue of a loop
// of them as if it began where the loop did. When a gcc gets it right, this
// fails, and the header's condition can be narrowed to the releases that
// need it.
TEST_P(DeclaredLoops, VectorisedEpiloguesOfPointerLoopsStoreOverTheFirstResults) {
  const Library& library = GetParam();
  if (library.epilogueLength == nullptr) GTEST_SKIP() << "no loop length of this library leaves an epilogue";
  const Caller& caller = library.epilogueCaller;
  if (!cpuRuns(caller.cpuFeature)) GTEST_SKIP() << "this CPU does not run the code of " << caller.flags;
  ASSERT_NO_FATAL_FAILURE(prepare());
  Names declared;
  buildLoops(caller, library.epilogueLength, "-DTOLVA_SIMD_SCALAR_EPILOGUES", declared);
  const ProcessResult checked = runOn(target_, program());
  EXPECT_NE(checked.status, 0);
  static const std::regex wrong(R"(^(\w+), loop of \d+: result \d+ is not the library's$)");
  std::set<std::string> misplaced;
  for (const std::string& line : splitLines(checked.err)) {
    std::smatch match;
    if (std::regex_match(line, match, wrong)) misplaced.insert(match[1]);
  }
  EXPECT_TRUE(misplaced.contains("sincos")) << checked.err;
  for (const std::string& function : misplaced)
    EXPECT_TRUE(function.starts_with("sincos") || function.starts_with("modf")) << function;
}

INSTANTIATE_TEST_SUITE_P(Libraries, DeclaredLoops, ::testing::ValuesIn(libraries),
                         [](const ::testing::TestParamInfo<Library>& param) { return std::string(param.param.name); });

// Where the directives mean nothing, or another compiler reads them, the
// header is still warning-free C and C++, and clang calls none of the
// vector variants: its loops reach those only through its own list
// (-fveclib).
TEST(DeclarationsHeader, CompilesWithoutWarningsEverywhere) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the compilers are asked for x86-64 code";
#endif
  TempDir dir;
  writeFile(dir / "tolva_simd.h",
            generatedText("declgen", {"b", "2", "4", "c", "4", "8", "d", "4", "8", "e", "8", "16", "n", "2", "4"}));
  writeFile(dir / "loop.c",
            "#include \"tolva_simd.h\"\n"
            "double x[64], y[64];\n"
            "void loop(void) { for (int i = 0; i < 64; i++) y[i] = cbrt(x[i]) + erf(x[i]); }\n");
  for (const std::string compiler : {"gcc", "clang", "g++ -x c++", "clang++ -x c++"}) {
    for (const std::string flags : {"", "-O3 -fopenmp-simd -fno-math-errno -mavx2"}) {
      SCOPED_TRACE(compiler);
      SCOPED_TRACE(flags);
      if (onPath(compiler.substr(0, compiler.find(' '))).empty()) continue;
      const std::string object = (dir / "loop.o").string();
      std::string command = compiler;
      command.append(" -Wall -Wextra -Wpedantic -Wredundant-decls -Werror ").append(flags);
      command.append(" -c ").append(shellQuote((dir / "loop.c").string())).append(" -o ").append(shellQuote(object));
      const ProcessResult compiled = shell(command.append(" 2>&1"));
      EXPECT_EQ(compiled.status, 0) << compiled.out;
      if (compiler.rfind("clang", 0) == 0) {
        EXPECT_EQ(symbols("--undefined-only", object), Names{});
      }
    }
  }
}

}  // namespace
}  // namespace tolva::test
