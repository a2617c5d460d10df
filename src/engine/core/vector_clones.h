// CRAFT_VECTOR_CLONES: marks a hot loop function to be compiled twice, for
// plain x86-64 and for AVX2, the better one picked when the program starts,
// so one binary runs on any x86-64. Elsewhere it does nothing. Neither copy
// contracts multiplies and adds, so both give the same results.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define CRAFT_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CRAFT_VECTOR_CLONES
#endif
