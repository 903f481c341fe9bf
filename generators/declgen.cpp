// declgen: writes the declarations header tolva_simd.h, which brings loops
// of C's math functions into the library: every function of <math.h> that
// the library exports under the vector-ABI names a compiler derives from the
// C name, declared with the `declare simd` clauses under which gcc takes
// the function to have exactly clones that the library defines, one section
// per architecture of the library's vector-ABI builds.
//
// The command line lists those builds, each as the mangled ISA letter and
// the two widths that its vnamegen and lanegen runs are given: the clauses
// depend on which forms exist (a library with the 64-bit Advanced SIMD forms
// takes the directive's own clones, one without them needs a simdlen), and
// the builds, unlike the table, are the library's to choose.

#include "declgen.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generator.h"
#include "math_library.h"
#include "names.h"
#include "shapes.h"
#include "simd_clones.h"
#include "vabi_names.h"
#include "widths.h"

namespace tolva {
namespace {

// One vector-ABI build of the library, which defines its unmasked and its
// masked forms in both precisions.
struct Build {
  const VectorIsa* isa;
  PerPrecision<int> width;
};

// The builds of one architecture, and the ISAs that code may use which
// calls only the library's forms: those of the builds, without a gap.
struct Section {
  const Architecture* architecture;
  std::vector<Build> builds;
  std::vector<const VectorIsa*> isas;
  const VectorIsa* beyond;  // the architecture's first ISA without a build; null when there is none

  [[nodiscard]] bool defines(const Clone& clone, Precision precision) const {
    return std::ranges::any_of(
        builds, [&](const Build& build) { return build.isa == clone.isa && build.width[precision] == clone.lanes; });
  }
};

std::vector<Build> buildsFrom(Arguments args) {
  std::vector<Build> builds;
  for (std::size_t i = 0; i + 2 < args.size(); i += 3)
    builds.push_back({vectorIsa(args[i][0]), {*readLaneCount(args[i + 1]), *readLaneCount(args[i + 2])}});
  return builds;
}

std::vector<Section> sectionsOf(const std::vector<Build>& builds) {
  std::vector<Section> sections;
  for (const Architecture* architecture : {&x86_64, &aarch64}) {
    Section section{architecture, {}, {}, nullptr};
    for (const Build& build : builds)
      if (build.isa->architecture == architecture) section.builds.push_back(build);
    if (section.builds.empty()) continue;
    for (const VectorIsa& isa : vectorIsas) {
      if (isa.architecture != architecture || section.beyond != nullptr) continue;
      const bool built = std::ranges::any_of(section.builds, [&](const Build& build) { return build.isa == &isa; });
      if (built) {
        section.isas.push_back(&isa);
      } else {
        section.beyond = &isa;
      }
    }
    sections.push_back(section);
  }
  return sections;
}

// An ISA's build is of no use without builds of the ISAs before it, whose
// forms code that may use it calls too.
std::optional<CommandCheck> gapIn(const std::vector<Build>& builds) {
  for (const Section& section : sectionsOf(builds))
    for (const Build& build : section.builds)
      if (std::ranges::find(section.isas, build.isa) == section.isas.end())
        return CommandCheck::refusedArgument(std::string(1, build.isa->letter),
                                             std::string("no build of ")
                                                 .append(1, section.beyond->letter)
                                                 .append(", whose forms code that may use it calls too"));
  return std::nullopt;
}

CommandCheck check(Arguments args) {
  for (std::size_t i = 0; i < args.size(); i += 3) {
    const std::string_view letter = args[i];
    if (letter.size() != 1 || vectorIsa(letter[0]) == nullptr)
      return CommandCheck::refusedArgument(args[i], "not a mangled ISA letter that declgen knows");
    for (std::size_t width = i + 1; width < i + 3; ++width)
      if (!readLaneCount(args[width]))
        return CommandCheck::refusedArgument(args[width], "not a width of 1 to 64 lanes, a power of two");
  }
  if (auto gap = gapIn(buildsFrom(args))) return *gap;
  return CommandLine::accepted;
}

// The rows declared: functions of <math.h> that compilers call (they expand
// fabs and its kind in line), whose vector-ABI names are untagged and so
// the ones a compiler derives from the C name.
bool declared(const funcSpec& row, Precision precision) {
  const MathLibraryFunction* function = mathLibraryFunction(row.name);
  return function != nullptr && !function->expandedInLine && hasVectorAbiName(row, precision) &&
         vectorAbiTag(row).empty();
}

std::string spell(Operand operand, Precision precision) {
  switch (operand) {
    case Operand::vector: return precision == Precision::dp ? "double" : "float";
    case Operand::intVector: return "int";
    case Operand::elementPointer: return precision == Precision::dp ? "double *" : "float *";
    case Operand::nothing: return "void";
    case Operand::pair:
    case Operand::integer:
    case Operand::pointer: break;  // exported forms only
  }
  return {};
}

// gcc 12 passes the pointers of the calls in a vectorised loop epilogue as
// if the epilogue began where the loop did: a loop of sincos or modf whose
// length leaves an epilogue stores its last results over its first ones.
// The functions that store through pointers are declared only to a compile
// whose epilogues stay scalar (--param vect-epilogues-nomask=0), which says
// so by this macro.
constexpr const char* scalarEpilogues = "TOLVA_SIMD_SCALAR_EPILOGUES";

std::string cName(const funcSpec& row, Precision precision) {
  return std::string(row.name).append(floatMark[precision]);
}

// A vectorised loop calls the scalar function for the iterations that no
// vector call serves, so a function that older C libraries lack is declared
// only where the C library has it: a loop of it would not link elsewhere.
// Where the header cannot tell (another C library, or a scalar form of the
// user's own), the user says so by a macro of the function's name, which
// stands for both precisions.
std::string cLibraryMacro(const funcSpec& row) {
  std::string macro = "TOLVA_SIMD_HAVE_";
  for (const char* c = row.name; *c != '\0'; ++c)
    macro += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return macro;
}

void emitCLibraryCondition(Output& out, const funcSpec& row, Precision precision, GlibcRelease since) {
  const std::string macro = cLibraryMacro(row);
  out.print("/* %s: declared where the C library has it, glibc %d.%d and later, or %s is defined */\n",
            cName(row, precision).c_str(), since.major, since.minor, macro.c_str());
  out.print(
      "#if defined(%s) || (defined(__GLIBC__) && (__GLIBC__ > %d || (__GLIBC__ == %d && __GLIBC_MINOR__ >= %d)))\n",
      macro.c_str(), since.major, since.major, since.minor);
}

// The clause set chosen for a function, or why none serves.
struct Clauses {
  std::optional<int> simdlen;
  std::string omitted;  // why the function is not declared; empty when it is
};

// Why the clones of one directive are not all forms of the library; empty
// when they are.
std::string mismatch(const Section& section, const funcSpec& row, Precision precision, std::optional<int> simdlen) {
  const Prototype& form = *shapeOf(row)->vectorAbi;
  const std::vector<Clone> clones = directiveClones(form, precision, section.isas, simdlen);
  if (clones.empty())
    return std::string("gcc makes no ") + section.architecture->name +
           " clones of a function whose operands differ in size";
  for (const Clone& clone : clones) {
    const std::string lanes = std::to_string(clone.lanes);
    const std::string name =
        vectorAbiName(VectorAbiVariant::unmasked, {std::string_view(&clone.isa->letter, 1), lanes}, row, precision);
    std::string reason;
    if (const std::string split = splitOperand(clone, form, precision); !split.empty()) {
      reason.append("gcc's ").append(name).append(" ").append(split).append(
          ", where the library's form takes one vector");
    } else if (!section.defines(clone, precision)) {
      reason.append("gcc would call ").append(name).append(", which the library does not define");
    }
    if (!reason.empty()) return reason;
  }
  return {};
}

// The directive's own clones where they are the library's forms, else the
// first simdlen of a width of the library's builds that gives only those.
Clauses clausesFor(const Section& section, const funcSpec& row, Precision precision) {
  const std::string ownClones = mismatch(section, row, precision, std::nullopt);
  if (ownClones.empty()) return {};
  std::set<int> widths;
  for (const Build& build : section.builds) widths.insert(build.width[precision]);
  for (const int width : widths)
    if (mismatch(section, row, precision, width).empty()) return {width, {}};
  return {std::nullopt, ownClones};
}

// Every pointer advances by one element per lane.
std::string linearClause(const Prototype& form) {
  std::string pointers;
  for (std::size_t i = 0; i < form.arity; ++i) {
    if (form.parameterSlots[i] != Operand::elementPointer) continue;
    if (!pointers.empty()) pointers += ", ";
    pointers += parameterName(i);
  }
  return pointers.empty() ? std::string() : std::string(" linear(").append(pointers).append(")");
}

// The prototype of <math.h>, with the parameters named for the linear
// clause: double a0, double *a1.
std::string parametersOf(const Prototype& form, Precision precision) {
  return declaredParameters(form, [&](Operand operand, const std::string& name) {
    std::string parameter = spell(operand, precision);
    if (parameter.back() != '*') parameter += ' ';
    parameter += name;
    return parameter;
  });
}

void emitDeclaration(Output& out, const Section& section, const funcSpec& row, Precision precision) {
  const std::string name = cName(row, precision);
  const Clauses clauses = clausesFor(section, row, precision);
  if (!clauses.omitted.empty()) {
    out.print("/* %s: not declared: %s */\n", name.c_str(), clauses.omitted.c_str());
    return;
  }
  const Prototype& form = *shapeOf(row)->vectorAbi;
  const std::string simdlen =
      clauses.simdlen ? std::string(" simdlen(").append(std::to_string(*clauses.simdlen)).append(")") : std::string();
  const std::string linear = linearClause(form);
  const bool storesThroughPointers = !linear.empty();
  const GlibcRelease since = mathLibraryFunction(row.name)->inGlibcSince;
  const bool inRecentCLibraries = since.major != 0;
  if (inRecentCLibraries) emitCLibraryCondition(out, row, precision, since);
  if (storesThroughPointers) out.print("#ifdef %s\n", scalarEpilogues);
  // The library defines the masked forms beside the unmasked ones.
  for (const char* branch : {"notinbranch", "inbranch"})
    out.print("#pragma omp declare simd %s%s%s\n", branch, simdlen.c_str(), linear.c_str());
  out.print("%s %s(%s);\n", spell(form.result, precision).c_str(), name.c_str(), parametersOf(form, precision).c_str());
  if (storesThroughPointers) out.print("#endif\n");
  if (inRecentCLibraries) out.print("#endif\n");
}

// Code compiled for the architecture, and for none of its ISAs beyond the
// library's builds, calls only the forms of those builds.
void emitSection(Output& out, const Section& section) {
  out.print("\n");
  if (section.beyond != nullptr && section.beyond->enabledBy != nullptr) {
    out.print("#if defined(%s) && !defined(%s)\n", section.architecture->macro, section.beyond->enabledBy);
  } else {
    out.print("#if defined(%s)\n", section.architecture->macro);
  }
  for (const Precision precision : bothPrecisions) {
    out.print("\n");
    for (const funcSpec& row : catalogueRows())
      if (declared(row, precision)) emitDeclaration(out, section, row, precision);
  }
  out.print("\n#endif\n");
}

std::string buildList(const std::vector<Build>& builds) {
  std::string list;
  for (const Build& build : builds) {
    if (!list.empty()) list += ", ";
    list += build.isa->letter;
    list.append(" ").append(std::to_string(build.width.dp)).append(" ").append(std::to_string(build.width.sp));
  }
  return list;
}

void emitHeading(Output& out, const std::vector<Build>& builds) {
  out.print("/* The library's vector-ABI functions for loops of C's math functions: under\n");
  out.print(" * -fopenmp-simd, gcc calls them for the functions declared here. Written by\n");
  out.print(" * declgen for the vector-ABI builds %s.\n", buildList(builds).c_str());
  out.print(" * The functions that store through pointers (sincos, modf) are declared only\n");
  out.print(" * where %s is defined: gcc 12 stores the results of\n", scalarEpilogues);
  out.print(" * a vectorised loop epilogue over the first results of such a loop, so define\n");
  out.print(" * it only with --param vect-epilogues-nomask=0. */\n");
  out.print("#ifndef TOLVA_SIMD_H\n");
  out.print("#define TOLVA_SIMD_H\n");
  out.print("/* Compiles without -fopenmp-simd ignore the directives, and these declarations\n");
  out.print(" * repeat those of <math.h>: neither is worth a warning. */\n");
  out.print("#pragma GCC system_header\n");
  out.print("\n");
  out.print("#include <math.h>\n");
  out.print("\n");
  out.print("#ifdef __cplusplus\n");
  out.print("extern \"C\" {\n");
  out.print("#endif\n");
}

void emitEnd(Output& out) {
  out.print("\n");
  out.print("#ifdef __cplusplus\n");
  out.print("}\n");
  out.print("#endif\n");
  out.print("\n");
  out.print("#endif\n");
}

void emit(Output& out, Arguments args) {
  const std::vector<Build> builds = buildsFrom(args);
  emitHeading(out, builds);
  for (const Section& section : sectionsOf(builds)) emitSection(out, section);
  emitEnd(out);
}

}  // namespace

const GeneratorCommand declgenCommand{declgenCommandLine, check, emit};

}  // namespace tolva
