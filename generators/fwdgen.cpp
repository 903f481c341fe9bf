// fwdgen: writes, for one ISA build in one precision, the definitions that
// export every function under its name without the ISA part: symbol aliases
// under ENABLE_ALIAS, forwarding functions otherwise.

#include "fwdgen.h"

#include <string>

#include "generator.h"
#include "names.h"
#include "shapes.h"
#include "widths.h"

namespace tolva {
namespace {

struct Forwarding {
  Precision precision;
  std::string width;  // the magnitude of the width argument
  const char* vector;
  const char* vint;
  const char* extension;
};

// The pair is the library's own type of the precision, not the one of the
// prototype header.
constexpr PerPrecision<const char*> pairType{"vdouble2", "vfloat2"};

constexpr PerPrecision<const char*> guardMacro{"__TOLVASIMDDP_C__", "__TOLVASIMDSP_C__"};

std::string spell(Operand operand, const Forwarding& forwarding) {
  switch (operand) {
    case Operand::vector: return forwarding.vector;
    case Operand::intVector: return forwarding.vint;
    case Operand::pair: return pairType[forwarding.precision];
    case Operand::integer: return "int";
    case Operand::pointer: return "void *";
    case Operand::elementPointer:
    case Operand::nothing: break;  // vector-ABI forms only
  }
  return {};
}

// Every row of the precision, the int shapes and the single-precision
// integer-vector shapes included, which the library builds without
// declaring them.
template <class EmitLine>
void forEachRow(const Forwarding& forwarding, EmitLine&& emitLine) {
  for (const funcSpec& row : catalogueRows()) {
    const PrototypeShape* shape = shapeOf(row);
    if (shape == nullptr || !existsIn(row, forwarding.precision)) continue;
    const std::string tag = exportTag(row);
    emitLine(shape->exported, exportedName("", row, forwarding.precision, forwarding.width, tag, nullptr),
             exportedName("", row, forwarding.precision, forwarding.width, tag, forwarding.extension));
  }
}

void emitAliases(Output& out, const Forwarding& forwarding) {
  const auto spelt = [&](Operand operand) { return spell(operand, forwarding); };
  forEachRow(forwarding, [&](const Prototype& prototype, const std::string& plain, const std::string& isaName) {
    out.print("EXPORT CONST %s %s(%s) __attribute__((alias(\"%s\"))) ;\n", spelt(prototype.result).c_str(),
              plain.c_str(), parameterList(prototype, spelt, false).c_str(), isaName.c_str());
  });
}

void emitForwarders(Output& out, const Forwarding& forwarding) {
  const auto spelt = [&](Operand operand) { return spell(operand, forwarding); };
  forEachRow(forwarding, [&](const Prototype& prototype, const std::string& plain, const std::string& isaName) {
    out.print("EXPORT CONST %s  %s(%s) { return %s(%s); }\n", spelt(prototype.result).c_str(), plain.c_str(),
              parameterList(prototype, spelt, true).c_str(), isaName.c_str(), argumentList(prototype).c_str());
  });
}

// The names carry the magnitude of the width.
Forwarding forwardingFrom(Arguments args) {
  const SignedWidth width = readSignedWidth(args[0]);
  return Forwarding{width.precision, std::to_string(width.magnitude), args[1], args[2],
                    args.size() == 5 ? args[4] : ""};
}

// The one single argument that the command line takes, "0", asks for nothing.
CommandCheck check(Arguments args) { return args.size() == 1 ? CommandLine::nothingToDo : CommandLine::accepted; }

// With more than five arguments both sections stay empty: the skeleton alone.
void emit(Output& out, Arguments args) {
  const Forwarding forwarding = forwardingFrom(args);
  const char* guard = guardMacro[forwarding.precision];
  out.print("#ifdef %s\n", guard);
  out.print("#ifdef ENABLE_ALIAS\n");
  if (args.size() == 5) {
    emitAliases(out, forwarding);
    out.print("\n");
    out.print("#else // #ifdef ENABLE_ALIAS\n");
    emitForwarders(out, forwarding);
    out.print("\n");
  } else {
    out.print("#else // #ifdef ENABLE_ALIAS\n");
  }
  out.print("#endif // #ifdef ENABLE_ALIAS\n");
  out.print("#endif // #ifdef %s\n", guard);
}

}  // namespace

const GeneratorCommand fwdgenCommand{fwdgenCommandLine, check, emit};

}  // namespace tolva
