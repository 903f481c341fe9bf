#pragma once

namespace tolva {

enum class Precision { dp, sp };
inline constexpr Precision bothPrecisions[] = {Precision::dp, Precision::sp};

// A value that differs by precision: the double-precision one, then the
// single-precision one.
template <class T>
struct PerPrecision {
  T dp;
  T sp;

  [[nodiscard]] constexpr const T& operator[](Precision precision) const {
    return precision == Precision::dp ? dp : sp;
  }
};

// The size of one element of a vector, in bytes.
inline constexpr PerPrecision<int> elementSize{8, 4};

}  // namespace tolva
