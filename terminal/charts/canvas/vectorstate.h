#pragma once

#include <immintrin.h>

// Qt's raster painting runs 256-bit vector code and may come back with the upper halves of the
// vector registers in use. Until they are cleared, the processor makes every SSE instruction
// after it wait on or merge with those halves: the blending of a smooth line ran at half speed
// after a QPainter frame. BeginVectorWork clears them (where the processor has them) before a
// long run of our own SSE work that may follow Qt's painting.
namespace vlm_vectorstate {
__attribute__((target("avx"))) inline void ClearUpperHalves()
{
    _mm256_zeroupper();
}
} // namespace vlm_vectorstate

inline void BeginVectorWork()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        vlm_vectorstate::ClearUpperHalves();
}
