// The x87 control word of the Win32 front-ends (fpu_win32.h).  fldcw and
// fnstcw change and read nothing else: no pending exception, no register.
#include "src/display/fpu_win32.h"

void fpu_set_double_precision()
{
    static const unsigned short word = FPU_DOUBLE_PRECISION;
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

unsigned short fpu_control_word()
{
    unsigned short word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}
