# The ISA builds of the example library on AArch64, by vector width, in the
# form of the x86-64 table. Each line:
#   isa name, mangled ISA letter, compile flags, CPU feature (as cpu.h's
#   TOLVA_CPU_SUPPORTS() takes it), compiler macro that shows the ISA.

# 64-bit and 128-bit Advanced SIMD, and the scalable vectors of SVE, whose
# length is the CPU's (128 to 2048 bits). gcc calls the 64-bit functions too:
# its clones of a function of floats come in 2 and 4 lanes, so a loop of 6
# floats calls _ZGVnN4v_sinf once and _ZGVnN2v_sinf once.
set(TOLVA_WIDTHS 64 128 scalable)

# Widths and vector types of each width: double width, single width, vdouble,
# vfloat, vint (the integer vector of double precision), vint2. A scalable
# width has x for its widths, as its names do: no dispatcher chooses among
# its builds, since selgen takes widths as numbers.
set(TOLVA_WIDTH_64 1 2 float64x1_t float32x2_t int32x2_t int32x2_t)
set(TOLVA_WIDTH_128 2 4 float64x2_t float32x4_t int32x2_t int32x4_t)
set(TOLVA_WIDTH_scalable x x svfloat64_t svfloat32_t svint32_t svint32_t)

set(TOLVA_ISAS_64 advsimd64)
set(TOLVA_ISAS_128 advsimd)
set(TOLVA_ISAS_scalable sve)

#                   letter flags                CPU feature  compiler macro
set(TOLVA_ISA_advsimd64 n "-march=armv8-a"     ASIMD        __ARM_NEON)
set(TOLVA_ISA_advsimd   n "-march=armv8-a"     ASIMD        __ARM_NEON)
set(TOLVA_ISA_sve       s "-march=armv8-a+sve" SVE          __ARM_FEATURE_SVE)

# The headers that declare the vector types, for the public header.
set(TOLVA_VECTOR_HEADERS arm_neon.h arm_sve.h)

# Whether gcc makes masked clones of the functions whose parameters mix sizes
# (sincosf and modff: a float and a 64-bit pointer), which the example's
# masked functions are compared with: gcc 12 makes none on AArch64, so those
# are checked against the layout of the vector ABI alone.
set(TOLVA_GCC_CLONES_MIXED_SIZES OFF)

# A library exports each vector-ABI name once: one ISA per mangled letter and
# width (the two Advanced SIMD widths share the letter n; their names differ
# in the vector length).
set(TOLVA_VECTOR_ABI_ISAS advsimd64 advsimd sve)

# The clients that vectorising compilers make of the library: loops of sin()
# and sinf() compiled with an ISA's flags by gcc, which vectorises the calls
# through the library's declarations header (tolva_simd.h), or by clang (the
# default clang, and clang-19 where it is installed). Each line: the
# compiler, the ISA whose flags it gets, and the vector-ABI letters whose
# functions the loops call, from the widest vectors to the narrowest (a loop
# takes the widest that fit in what is left of it; scalar calls do the rest).
# gcc calls the Advanced SIMD functions of both widths; clang's loops call the
# scalar ones.
set(TOLVA_VECTORISED_CLIENTS gcc_advsimd clang_advsimd clang19_advsimd)
#                                compiler ISA     letters
set(TOLVA_CLIENT_gcc_advsimd     gcc      advsimd n)
set(TOLVA_CLIENT_clang_advsimd   clang    advsimd)
set(TOLVA_CLIENT_clang19_advsimd clang19  advsimd)
# No table of vector functions for clang: its table of the C library's vector
# math (-fveclib=libmvec) is x86-64's, of which clang 14 calls nothing here,
# while clang 19 calls its x86-64 names (_ZGVbN2v_sin), which no AArch64
# library defines, so such a program does not link.
set(TOLVA_CLANG_VECTOR_LIBRARY "")

# The single-ISA variant of the library: the names without ISA part alias (or
# forward to) this build instead of going through a dispatcher.
set(TOLVA_SINGLE_ISA advsimd)

# The CPUs that an emulator (qemu-aarch64) runs the programs on: SVE with
# 128-bit and with 512-bit vectors, and no SVE.
set(TOLVA_EMULATED_CPUS "-cpu max,sve128=on" "-cpu max,sve512=on" "-cpu max,sve=off")
