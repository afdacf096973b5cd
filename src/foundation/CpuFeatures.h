#pragma once
// Which instruction sets the running processor offers. The program is compiled for the baseline
// x86-64 instruction set; kernels with an AVX2 variant choose it at run time through this check,
// and both variants give the same bits.

// True when the processor runs AVX2 instructions (asked once, then remembered).
inline bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}
