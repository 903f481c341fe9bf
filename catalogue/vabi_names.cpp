#include "vabi_names.h"

#include "shapes.h"

namespace tolva {
namespace {

// The parameters of the vector-ABI form: "v" for a vector, "l" and the
// element size for a pointer that advances by one element per lane. The
// result is not encoded.
std::string parameterString(const Prototype& form, Precision precision) {
  std::string text;
  for (const Operand operand : form.parameters()) {
    if (operand == Operand::elementPointer) {
      text += 'l';
      text += std::to_string(elementSize[precision]);
    } else {
      text += 'v';
    }
  }
  return text;
}

bool isMasked(VectorAbiVariant variant) {
  return variant == VectorAbiVariant::masked || variant == VectorAbiVariant::maskedFinite;
}

bool isFinite(VectorAbiVariant variant) {
  return variant == VectorAbiVariant::unmaskedFinite || variant == VectorAbiVariant::maskedFinite;
}

}  // namespace

std::string vectorAbiTag(const funcSpec& row) { return row.ulp >= 20 ? accuracyTag(row.ulp, 1) : std::string(); }

bool hasVectorAbiName(const funcSpec& row, Precision precision) {
  const PrototypeShape* shape = shapeOf(row);
  return (row.flags & FLAG_NO_VECTOR_ABI) == 0 && existsIn(row, precision) && shape != nullptr &&
         shape->vectorAbi.has_value();
}

std::string vectorAbiName(VectorAbiVariant variant, const VectorAbiTarget& target, const funcSpec& row,
                          Precision precision) {
  std::string name = "_ZGV";
  name += target.isaLetter;
  name += isMasked(variant) ? "M" : "N";
  name += target.vectorLength;
  name += parameterString(*shapeOf(row)->vectorAbi, precision);
  name += '_';
  if (isFinite(variant)) name += "__";
  name += row.name;
  name += floatMark[precision];
  if (isFinite(variant)) name += "_finite";
  if (variant != VectorAbiVariant::unmaskedFinite) name += vectorAbiTag(row);
  return name;
}

}  // namespace tolva
