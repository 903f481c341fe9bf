/*
 * Finds a row's prototype shape by its funcType, and from shapes settles whether declared names
 * carry an accuracy tag and how calls list their arguments.
 */
#include "shapes.h"

#include <algorithm>

#include "names.h"

namespace tolva {

bool Prototype::uses(Operand operand) const {
  return result == operand || std::ranges::find(parameters(), operand) != parameters().end();
}

bool Prototype::handlesVectors() const {
  return uses(Operand::vector) || uses(Operand::intVector) || uses(Operand::pair);
}

const PrototypeShape* shapeOf(const funcSpec& row) {
  // Codes 0 to 8 index the table; 9 or a negative code gives null.
  if (row.funcType < 0 || static_cast<std::size_t>(row.funcType) >= prototypeShapes.size()) return nullptr;
  return &prototypeShapes[static_cast<std::size_t>(row.funcType)];
}

std::string declaredTag(const funcSpec& row) {
  // A code without a shape keeps its exportTag; only shapes 7 and 8 handle no vectors and lose it.
  const PrototypeShape* shape = shapeOf(row);
  return shape != nullptr && !shape->exported.handlesVectors() ? std::string() : exportTag(row);
}

std::string parameterName(std::size_t index) {
  std::string name = "a";
  name += std::to_string(index);
  return name;
}

std::string argumentList(const Prototype& prototype) {
  std::string list;
  for (std::size_t i = 0; i < prototype.arity; ++i) {
    if (i > 0) list += ", ";
    list += parameterName(i);
  }
  return list;
}

}  // namespace tolva
