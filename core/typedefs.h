#pragma once

// Basic definitions shared by the whole engine. Keep this header small: it is
// included nearly everywhere.

#include <cstddef>
#include <cstdint>

#ifndef _ALWAYS_INLINE_
#define _ALWAYS_INLINE_ __attribute__((always_inline)) inline
#endif

#ifndef _FORCE_INLINE_
#define _FORCE_INLINE_ _ALWAYS_INLINE_
#endif

#ifndef _NO_INLINE_
#define _NO_INLINE_ __attribute__((noinline))
#endif

#ifndef likely
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#endif

// Turns a token sequence into a C string literal, after macro expansion.
#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

#define FUNCTION_STR __FUNCTION__

// Stops the program at once, without running shutdown.
#define GENERATE_TRAP() __builtin_trap()
