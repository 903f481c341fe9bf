# The ISA builds of the example library on x86-64, by vector width. Each line:
#   isa name, mangled ISA letter, compile flags, CPU feature (as cpu.h's
#   TOLVA_CPU_SUPPORTS() takes it), compiler macro that shows the ISA.
# Within a width, list the ISAs from the least to the most capable: the
# dispatcher picks the last one that the CPU supports.

set(TOLVA_WIDTHS 128 256 512)

# Widths and vector types of each width: double width, single width, vdouble,
# vfloat, vint (the integer vector of double precision), vint2.
set(TOLVA_WIDTH_128 2 4 __m128d __m128 __m128i __m128i)
set(TOLVA_WIDTH_256 4 8 __m256d __m256 __m128i __m256i)
set(TOLVA_WIDTH_512 8 16 __m512d __m512 __m256i __m512i)

set(TOLVA_ISAS_128 sse2 sse4 avx2128)
set(TOLVA_ISAS_256 avx avx2)
set(TOLVA_ISAS_512 avx512f)

#                 letter flags              CPU feature  compiler macro
set(TOLVA_ISA_sse2    b "-msse2"           sse2         __SSE2__)
set(TOLVA_ISA_sse4    b "-msse4.1"         sse4.1       __SSE4_1__)
set(TOLVA_ISA_avx2128 b "-mavx2"          avx2         __AVX2__)
set(TOLVA_ISA_avx     c "-mavx"            avx          __AVX__)
set(TOLVA_ISA_avx2    d "-mavx2"          avx2         __AVX2__)
set(TOLVA_ISA_avx512f e "-mavx512f"        avx512f      __AVX512F__)

# The headers that declare the vector types, for the public header.
set(TOLVA_VECTOR_HEADERS immintrin.h)

# Whether gcc makes masked clones of the functions whose parameters mix sizes
# (sincosf and modff: a float and a 64-bit pointer), which the example's
# masked functions are compared with: it does.
set(TOLVA_GCC_CLONES_MIXED_SIZES ON)

# A library exports each vector-ABI name once: one ISA per mangled letter.
set(TOLVA_VECTOR_ABI_ISAS sse2 avx avx2 avx512f)

# The clients that vectorising compilers make of the library: loops of sin()
# and sinf() compiled with an ISA's flags by gcc, which vectorises the calls
# through the library's declarations header (tolva_simd.h), or by clang (the
# default clang, and clang-19 where it is installed), which does through its
# table of vector functions (TOLVA_CLANG_VECTOR_LIBRARY). Each line: the
# compiler, the ISA whose flags it gets, and the vector-ABI letters whose
# functions the loops call, from the widest vectors to the narrowest (a loop
# takes the widest that fit in what is left of it; scalar calls do the rest).
# clang's code for -mavx calls the AVX2 functions (d), so it does not run on
# a CPU with AVX alone.
set(TOLVA_VECTORISED_CLIENTS gcc_sse2 gcc_avx gcc_avx2 gcc_avx512f clang_sse2 clang_avx clang19_sse2 clang19_avx)
#                             compiler ISA     letters
set(TOLVA_CLIENT_gcc_sse2     gcc      sse2    b)
set(TOLVA_CLIENT_gcc_avx      gcc      avx     c b)
set(TOLVA_CLIENT_gcc_avx2     gcc      avx2    d b)
set(TOLVA_CLIENT_gcc_avx512f  gcc      avx512f e d b)
set(TOLVA_CLIENT_clang_sse2   clang    sse2    b)
set(TOLVA_CLIENT_clang_avx    clang    avx     d b)
set(TOLVA_CLIENT_clang19_sse2 clang19  sse2    b)
set(TOLVA_CLIENT_clang19_avx  clang19  avx     d b)
# clang's table of the vector functions of the C library's vector math: its
# loops call them only with this and -ffast-math (or -fno-math-errno).
set(TOLVA_CLANG_VECTOR_LIBRARY -fveclib=libmvec)

# The single-ISA variant of the library: the names without ISA part alias (or
# forward to) this build instead of going through a dispatcher.
set(TOLVA_SINGLE_ISA sse2)

# The CPUs that an emulator runs the programs on, when the build has one
# (CMAKE_CROSSCOMPILING_EMULATOR): none here, so they run once as they are.
set(TOLVA_EMULATED_CPUS "")
