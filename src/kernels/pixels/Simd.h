#pragma once
// Hot loops get a second, AVX2 copy that the loader picks on machines that have it; the default
// copy stays plain x86-64 so the program runs everywhere. Both compute the same integers, and
// -ffp-contract=off keeps float steps unfused in either. TM_NO_TARGET_CLONES (sanitizer and fuzz
// builds, CMake option TM_KERNEL_CLONES=OFF) keeps only the plain copy, so no resolver runs before
// their runtime is up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) &&       \
    !defined(TM_NO_TARGET_CLONES)
#define TM_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
// Loops written for eight-lane vectors also get an AVX-512 copy, where such a vector is one
// register instead of two.
#define TM_WIDE_KERNEL_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define TM_KERNEL_CLONES
#define TM_WIDE_KERNEL_CLONES
#endif

#if defined(__GNUC__)
#define TM_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define TM_ALWAYS_INLINE inline
#endif
