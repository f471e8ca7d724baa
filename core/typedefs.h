#pragma once

// Basic definitions shared by the whole engine. Keep this header small: it is
// included nearly everywhere.

#include <cstddef>
#include <cstdint>

#ifndef QUARN_ALWAYS_INLINE
#define QUARN_ALWAYS_INLINE __attribute__((always_inline)) inline
#endif

#ifndef QUARN_FORCE_INLINE
#define QUARN_FORCE_INLINE QUARN_ALWAYS_INLINE
#endif

#ifndef QUARN_NO_INLINE
#define QUARN_NO_INLINE __attribute__((noinline))
#endif

#ifndef QUARN_LIKELY
#define QUARN_LIKELY(x) __builtin_expect(!!(x), 1)
#define QUARN_UNLIKELY(x) __builtin_expect(!!(x), 0)
#endif

// Turns a token sequence into a C string literal, after macro expansion.
#define QUARN_STR(m_x) #m_x
#define QUARN_MKSTR(m_x) QUARN_STR(m_x)

#define FUNCTION_STR __FUNCTION__

// Stops the program at once, without running shutdown.
#define GENERATE_TRAP() __builtin_trap()
