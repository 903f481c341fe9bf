# The ISA builds of the example library on AArch64, by vector width, in the
# form of the x86-64 table. Each line:
#   isa name, mangled ISA letter, compile flags, CPU feature (as cpu.h's
#   TOLVA_CPU_SUPPORTS() takes it), compiler macro that shows the ISA.

# 128-bit Advanced SIMD, and the scalable vectors of SVE, whose length is the
# CPU's (128 to 2048 bits).
set(TOLVA_WIDTHS 128 scalable)

# Widths and vector types of each width: double width, single width, vdouble,
# vfloat, vint (the integer vector of double precision), vint2. A scalable
# width has x for its widths, as its names do: no dispatcher chooses among
# its builds, since selgen takes widths as numbers.
set(TOLVA_WIDTH_128 2 4 float64x2_t float32x4_t int32x2_t int32x4_t)
set(TOLVA_WIDTH_scalable x x svfloat64_t svfloat32_t svint32_t svint32_t)

set(TOLVA_ISAS_128 advsimd)
set(TOLVA_ISAS_scalable sve)

#                 letter flags                CPU feature  compiler macro
set(TOLVA_ISA_advsimd n "-march=armv8-a"     ASIMD        __ARM_NEON)
set(TOLVA_ISA_sve     s "-march=armv8-a+sve" SVE          __ARM_FEATURE_SVE)

# The headers that declare the vector types, for the public header.
set(TOLVA_VECTOR_HEADERS arm_neon.h arm_sve.h)

# A library exports each vector-ABI name once: one ISA per mangled letter.
set(TOLVA_VECTOR_ABI_ISAS advsimd sve)

# The vector-ABI builds that a vectorising compiler calls: gcc calls the
# Advanced SIMD functions (letter n) from loops of sin() and sinf().
set(TOLVA_VECTORISER_ISAS advsimd)

# The single-ISA variant of the library: the names without ISA part alias (or
# forward to) this build instead of going through a dispatcher.
set(TOLVA_SINGLE_ISA advsimd)

# The CPUs that an emulator (qemu-aarch64) runs the programs on: SVE with
# 128-bit and with 512-bit vectors, and no SVE.
set(TOLVA_EMULATED_CPUS "-cpu max,sve128=on" "-cpu max,sve512=on" "-cpu max,sve=off")
