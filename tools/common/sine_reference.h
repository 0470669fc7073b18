// The reference that fsin and fcos are checked against (verify-sine and the
// tests): MPFR's sine or cosine of a float, correctly rounded to the nearest
// float.  MPFR works in 24 bits with binary32's exponent range (emin -148,
// emax 128) and mpfr_subnormalize, so that subnormal results are rounded as
// a float is.  MPFR's exponent range is per thread; each call sets the one
// it needs and gives the caller's back.
#ifndef SHELLWAVE_SINE_REFERENCE_H
#define SHELLWAVE_SINE_REFERENCE_H

#include <mpfr.h>

// One thread's MPFR variables, made once for many calls; wide_bits is the
// precision of the midpoint distance.
struct SineReference {
    mpfr_t x, y, wide, mid;
    explicit SineReference(int wide_bits = 160);
    ~SineReference();
    SineReference(const SineReference &) = delete;
    SineReference &operator=(const SineReference &) = delete;
};

// sin x (or cos x), correctly rounded to a float, subnormals included.
float sine_reference(SineReference &m, float x, bool cosine);

// The same with variables of its own, for a call now and then.
float sine_reference(float x, bool cosine);

// Relative distance of the exact sin x (or cos x) to the midpoint between
// want, the correctly rounded float, and the float next to it on the side
// of the exact value, at the precision of m.wide.
double midpoint_distance(SineReference &m, float x, bool cosine, float want);

#endif
