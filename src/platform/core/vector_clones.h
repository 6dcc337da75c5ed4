// Hot loops written to vectorise get a second build for AVX2, chosen at load time on machines
// that have it; elsewhere the baseline build runs. Both compute the same integers, and the
// same floats: AVX2 alone brings no fused multiply-add, and no sum is reordered. GCC only:
// clang does not clone function templates.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)                  \
    && !defined(__SANITIZE_THREAD__)
#define KORVALE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORVALE_VECTOR_CLONES
#endif
