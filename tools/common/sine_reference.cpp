// The correctly rounded sine and cosine from MPFR (see sine_reference.h).
#include "tools/common/sine_reference.h"

#include <cmath>

namespace {

// The calling thread's exponent range, set for a computation and given
// back after it.
struct ExponentRange {
    mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    ExponentRange(mpfr_exp_t min, mpfr_exp_t max) {
        mpfr_set_emin(min);
        mpfr_set_emax(max);
    }
    ~ExponentRange() {
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
    }
};

}  // namespace

SineReference::SineReference(int wide_bits) {
    mpfr_init2(x, 24);
    mpfr_init2(y, 24);
    mpfr_init2(wide, wide_bits);
    mpfr_init2(mid, wide_bits);
}

SineReference::~SineReference() { mpfr_clears(x, y, wide, mid, (mpfr_ptr) nullptr); }

float sine_reference(SineReference &m, float x, bool cosine) {
    ExponentRange binary32(-148, 128);
    mpfr_set_flt(m.x, x, MPFR_RNDN);  // exact
    int t = cosine ? mpfr_cos(m.y, m.x, MPFR_RNDN) : mpfr_sin(m.y, m.x, MPFR_RNDN);
    mpfr_subnormalize(m.y, t, MPFR_RNDN);
    return mpfr_get_flt(m.y, MPFR_RNDN);
}

float sine_reference(float x, bool cosine) {
    SineReference m(24);
    return sine_reference(m, x, cosine);
}

double midpoint_distance(SineReference &m, float x, bool cosine, float want) {
    ExponentRange widest(mpfr_get_emin_min(), mpfr_get_emax_max());
    mpfr_set_flt(m.x, x, MPFR_RNDN);
    if (cosine)
        mpfr_cos(m.wide, m.x, MPFR_RNDN);
    else
        mpfr_sin(m.wide, m.x, MPFR_RNDN);
    double approx = mpfr_get_d(m.wide, MPFR_RNDN);
    float toward = std::nextafter(want, approx > want ? INFINITY : -INFINITY);
    mpfr_set_d(m.mid, ((double)want + (double)toward) * 0.5, MPFR_RNDN);
    mpfr_sub(m.wide, m.wide, m.mid, MPFR_RNDN);
    mpfr_div(m.wide, m.wide, m.mid, MPFR_RNDN);
    return std::fabs(mpfr_get_d(m.wide, MPFR_RNDN));
}
