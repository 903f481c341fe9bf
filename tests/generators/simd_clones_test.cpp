// declgen chooses its clauses by its own account of which clones gcc takes
// a `declare simd` function to have. Here gcc itself says: a definition of
// every vector-ABI shape, in both precisions, with and without a simdlen
// clause, compiled for x86-64 and for AArch64, defines the clones that gcc
// expects of a declaration with the same clauses; their names must be
// exactly those of the account.

#include "simd_clones.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "vabi_names.h"
#include "vector_abi_library.h"

namespace tolva::test {
namespace {

using Names = std::set<std::string>;

struct Directive {
  int funcType;
  Precision precision;
  std::optional<int> simdlen;

  // The function's name less the float mark: shape and simdlen.
  [[nodiscard]] std::string stem() const {
    return "shape" + std::to_string(funcType) + "_" + std::to_string(simdlen.value_or(0));
  }
  [[nodiscard]] std::string function() const { return stem() + floatMark[precision]; }
  [[nodiscard]] const Prototype& form() const { return *prototypeShapes[static_cast<std::size_t>(funcType)].vectorAbi; }
};

std::vector<Directive> directives() {
  std::vector<Directive> all;
  for (std::size_t funcType = 0; funcType < prototypeShapes.size(); ++funcType) {
    if (!prototypeShapes[funcType].vectorAbi) continue;
    for (Precision precision : bothPrecisions)
      for (const std::optional<int> simdlen : {std::optional<int>(), std::optional<int>(2), std::optional<int>(4)})
        all.push_back({static_cast<int>(funcType), precision, simdlen});
  }
  return all;
}

std::string spell(Operand operand, Precision precision) {
  std::string element = precision == Precision::dp ? "double" : "float";
  switch (operand) {
    case Operand::vector: return element;
    case Operand::intVector: return "int";
    case Operand::elementPointer: return element + " *";
    default: return "void";
  }
}

// A definition under the directive, unmasked and masked: its body stores
// through the pointers and returns its first argument.
std::string definition(const Directive& d) {
  const Prototype& form = d.form();
  std::string clauses;
  if (d.simdlen) clauses += " simdlen(" + std::to_string(*d.simdlen) + ")";
  std::string linear, body;
  for (std::size_t i = 0; i < form.arity; ++i) {
    if (form.parameterSlots[i] != Operand::elementPointer) continue;
    linear += (linear.empty() ? "" : ", ") + parameterName(i);
    body += "*" + parameterName(i) + " = a0; ";
  }
  if (!linear.empty()) clauses += " linear(" + linear + ")";
  std::string text;
  for (const char* branch : {"notinbranch", "inbranch"})
    text += "#pragma omp declare simd " + std::string(branch) + clauses + "\n";
  text += spell(form.result, d.precision) + " " + d.function() + "(" +
          declaredParameters(form, [&](Operand operand,
                                       const std::string& name) { return spell(operand, d.precision) + " " + name; }) +
          ") { " + body + (form.result == Operand::nothing ? "" : "return a0; ") + "}\n";
  return text;
}

// The clones of every directive, unmasked and masked, by the account.
Names accountOf(const Architecture& architecture) {
  std::vector<const VectorIsa*> isas;
  for (const VectorIsa& isa : vectorIsas)
    if (isa.architecture == &architecture) isas.push_back(&isa);
  Names names;
  for (const Directive& d : directives()) {
    const std::string stem = d.stem();
    const funcSpec row{stem.c_str(), -1, 0, d.funcType, 0};
    for (const Clone& clone : directiveClones(d.form(), d.precision, isas, d.simdlen)) {
      const std::string lanes = std::to_string(clone.lanes);
      for (const VectorAbiVariant variant : {VectorAbiVariant::unmasked, VectorAbiVariant::masked})
        names.insert(vectorAbiName(variant, {std::string_view(&clone.isa->letter, 1), lanes}, row, d.precision));
    }
  }
  return names;
}

Names clonesDefinedBy(const Target& target, const TempDir& dir) {
  std::string source;
  for (const Directive& d : directives()) source += definition(d);
  writeFile(dir / "definitions.c", source);
  const std::string object = (dir / "definitions.o").string();
  // -w: gcc warns of each form it makes no clones of.
  const ProcessResult compiled =
      shell(target.compiler + " -O1 -fopenmp-simd -w -c " + shellQuote((dir / "definitions.c").string()) + " -o " +
            shellQuote(object) + " 2>&1");
  EXPECT_EQ(compiled.status, 0) << compiled.out;
  const ProcessResult nm = shell("nm " + shellQuote(object));
  EXPECT_EQ(nm.status, 0) << nm.err;
  Names names;
  static const std::regex clone(R"(\b(_ZGV[a-z][NM]\w+)\b)");
  for (std::sregex_iterator it(nm.out.begin(), nm.out.end(), clone), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

struct Case {
  Target (*target)();
  const Architecture* architecture;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.architecture->name; }

class SimdClones : public ::testing::TestWithParam<Case> {};

TEST_P(SimdClones, AreThoseThatGccDefines) {
  const Target target = GetParam().target();
  if (!target.missing.empty()) GTEST_SKIP() << target.missing;
  TempDir dir;
  const Names defined = clonesDefinedBy(target, dir);
  const Names account = accountOf(*GetParam().architecture);
  for (const std::string& name : defined) EXPECT_TRUE(account.contains(name)) << name << " is made by gcc only";
  for (const std::string& name : account) EXPECT_TRUE(defined.contains(name)) << name << " is not made by gcc";
}

INSTANTIATE_TEST_SUITE_P(Architectures, SimdClones,
                         ::testing::Values(Case{x86GccTarget, &x86_64}, Case{aarch64Target, &aarch64}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.architecture == &x86_64 ? "x86_64" : "aarch64");
                         });

}  // namespace
}  // namespace tolva::test
