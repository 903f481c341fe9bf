/* What the example's stub functions return. A stub computes no math: every
 * lane of its result holds the identity number of the ISA build that ran,
 * which the including source gives by stub_lane(), and stub_label() names
 * that build. */
#ifndef TOLVA_EXAMPLE_STUBS_H
#define TOLVA_EXAMPLE_STUBS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* Returns a value of the given type with every lane set to stub_lane(). */
#define STUB_RESULT(type, lane)                                                                      \
  do {                                                                                               \
    lane lanes_[sizeof(type) / sizeof(lane)];                                                        \
    type result_;                                                                                    \
    for (size_t i_ = 0; i_ < sizeof lanes_ / sizeof lanes_[0]; i_++) lanes_[i_] = (lane)stub_lane(); \
    memcpy(&result_, lanes_, sizeof result_);                                                        \
    return result_;                                                                                  \
  } while (0)

/* Stores a vector's worth of stub_lane() values at p. */
#define STUB_STORE(p, vector, lane)                                                            \
  do {                                                                                         \
    for (size_t i_ = 0; i_ < sizeof(vector) / sizeof(lane); i_++) (p)[i_] = (lane)stub_lane(); \
  } while (0)

#endif
