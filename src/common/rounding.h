// The rounding points of the floating-point evaluation, made certain on
// every build.
//
// Where floats and doubles live in SSE registers (x86-64, and any build with
// FLT_EVAL_METHOD 0) a cast to float is a single-precision value and a
// double expression a double one, and these helpers are plain conversions.
// The 32-bit Windows build computes on the x87 unit, with its precision
// control at 53 bits: every operation then rounds its significand as a
// double operation does, but GCC's C++ front end keeps values in the 80-bit
// registers and rounds a float cast or a float local only when it happens to
// store it.  A value returned as float comes back in a register, unrounded,
// and a 64-bit integer converts into a register exactly, not to the nearest
// double.  These helpers store the value to memory, which rounds it.
//
// Needed only where a rounded value is used again in a register: arguments
// pass through memory (the 32-bit calling convention pushes them) and
// stores to arrays and globals round by themselves.
#ifndef SHELLWAVE_ROUNDING_H
#define SHELLWAVE_ROUNDING_H

#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
inline float round_to_float(double x)
{
    volatile float stored = (float)x;
    return stored;
}

inline double round_to_double(double x)
{
    volatile double stored = x;
    return stored;
}
#else
inline float round_to_float(double x)
{
    return (float)x;
}

inline double round_to_double(double x)
{
    return x;
}
#endif

#endif
