#pragma once

// Asks for the cache line holding p ahead of its use; p need not be valid, nothing is read.
// Compiles to nothing where the compiler offers no prefetch. Always in line: gcc may drop the
// call of a function whose only effect is a prefetch.
#if defined(__GNUC__) || defined(__clang__)
inline __attribute__((always_inline)) void Prefetch(const void *p)
{
    __builtin_prefetch(p);
}
#else
inline void Prefetch(const void *)
{
}
#endif
