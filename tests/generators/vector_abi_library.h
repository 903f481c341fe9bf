#pragma once

// A library's vector-ABI builds made the way the library makes them: the
// rename header and the masked wrappers of each build, printed by the
// generators, compiled by a real C compiler with the build's flags around
// the stub functions of clients/vector_abi_build.c; natively, or with the
// aarch64 cross compiler and run under qemu.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "generator_test.h"
#include "vabi_names.h"

namespace tolva::test {

inline const std::filesystem::path clientSources =
    std::filesystem::path(TOLVA_SOURCE_DIR) / "tests" / "generators" / "clients";

// Where the C of a test is compiled and run.
struct Target {
  std::string name;
  std::string compiler;  // the start of a shell command
  std::string archiver;
  std::vector<std::string> runner;  // what runs its programs: nothing natively, an emulator otherwise
  std::string missing;              // why the target cannot be used here; empty when it can
};

// The path of a program found on PATH; empty when there is none.
inline std::string onPath(const std::string& program) {
  const ProcessResult found = shell("command -v " + shellQuote(program));
  return found.status == 0 ? splitLines(found.out).front() : std::string();
}

// The build's own C compiler, where the target is x86, with what it needs
// to compile SSE2 code (32-bit compilers leave it off). compiler is the
// start of a shell command.
inline Target x86Target() {
#ifdef TOLVA_X86_CLIENT_FLAGS
  return {"x86", std::string(TOLVA_C_COMPILER) + " " + TOLVA_X86_CLIENT_FLAGS, "ar", {}, ""};
#else
  return {"x86", "", "", {}, "the target is not x86"};
#endif
}

// gcc for x86-64, whichever compiler the build uses: the tests of what gcc
// makes of the declarations need it.
inline Target x86GccTarget() {
#if defined(__x86_64__)
  Target target{"x86-64", onPath("gcc"), "ar", {}, ""};
  if (target.compiler.empty()) target.missing = "no gcc";
  return target;
#else
  return {"x86-64", "", "", {}, "this machine is no x86-64"};
#endif
}

inline Target aarch64Target() {
  Target target{
      "aarch64", onPath("aarch64-linux-gnu-gcc"), onPath("aarch64-linux-gnu-ar"), {onPath("qemu-aarch64")}, ""};
  if (target.compiler.empty() || target.archiver.empty() || target.runner[0].empty())
    target.missing = "no aarch64-linux-gnu-gcc and qemu-aarch64 (scripts/bootstrap --cross installs them)";
  return target;
}

// One vector-ABI build: what vnamegen and lanegen are given for it, and the
// flags its sources are compiled with.
struct VectorAbiBuild {
  std::string isa;
  std::string letter;
  std::string widthDP;
  std::string widthSP;
  std::string flags;
  std::string cpuFeature = {};  // of an x86-64 CPU that runs its code, when not every one does

  [[nodiscard]] std::string name() const { return letter + widthDP + "_" + widthSP; }
};

// Whether this machine runs code that needs the CPU feature (none: natively,
// or in the emulator, which emulates every feature of its processor).
inline bool cpuRuns(const std::string& feature) {
  if (feature.empty()) return true;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (feature == "avx") return __builtin_cpu_supports("avx") != 0;
  if (feature == "avx2") return __builtin_cpu_supports("avx2") != 0;
  if (feature == "avx512f") return __builtin_cpu_supports("avx512f") != 0;
#endif
  return false;
}

// DEFINE_<DP|SP>_<funcType>(x<name>) for every row with vector-ABI names, as
// the library defines every such function under its internal name.
inline std::string unmaskedList() {
  const PerPrecision<std::string> macro{"DEFINE_DP_", "DEFINE_SP_"};
  std::string list;
  for (Precision precision : bothPrecisions)
    for (const funcSpec& row : catalogueRows())
      if (hasVectorAbiName(row, precision))
        list += macro[precision] + std::to_string(row.funcType) + "(x" + internalStem(row, precision) + ")\n";
  return list;
}

inline std::string generatedText(const std::string& tool, const std::vector<std::string>& args) {
  const ProcessResult result = runTool(generatorPath(tool), args);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

inline std::string laneCounts(const VectorAbiBuild& build) {
  return "-DVECTLENDP=" + build.widthDP + " -DVECTLENSP=" + build.widthSP;
}

// Writes the build's generated files into <dir>/<build name>/ and compiles
// its source there into <build name>.o; returns the compiler's run.
inline ProcessResult compileVectorAbiBuild(const Target& target, const VectorAbiBuild& build,
                                           const std::filesystem::path& dir) {
  const std::filesystem::path files = dir / build.name();
  std::filesystem::create_directories(files);
  writeFile(files / "vabi_rename.h",
            generatedText("vnamegen", {build.isa, build.letter, build.widthDP, build.widthSP}));
  writeFile(files / "unmasked_list.inc", unmaskedList());
  writeFile(files / "masked_dp.inc", generatedText("lanegen", {build.isa, build.letter, build.widthDP}));
  writeFile(files / "masked_sp.inc", generatedText("lanegen", {build.isa, build.letter, "-" + build.widthSP}));
  // The wrappers never read their mask parameter.
  return shell(target.compiler + " -std=gnu11 -O2 -Wall -Wextra -Wno-unused-parameter -Werror " + build.flags + " " +
               laneCounts(build) + " -I" + shellQuote(files.string()) + " -I" + shellQuote(clientSources.string()) +
               " -c " + shellQuote((clientSources / "vector_abi_build.c").string()) + " -o " +
               shellQuote((files / (build.name() + ".o")).string()) + " 2>&1");
}

inline std::filesystem::path objectOf(const VectorAbiBuild& build, const std::filesystem::path& dir) {
  return dir / build.name() / (build.name() + ".o");
}

// How the target links a program: statically where an emulator runs it, so
// that the emulator needs no sysroot.
inline std::string linker(const Target& target) {
  return target.runner.empty() ? target.compiler : target.compiler + " -static";
}

// Runs a program of the target.
inline ProcessResult runOn(const Target& target, const std::filesystem::path& program) {
  std::vector<std::string> argv = target.runner;
  argv.push_back(program.string());
  return run(argv);
}

}  // namespace tolva::test
