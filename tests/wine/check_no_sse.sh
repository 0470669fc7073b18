#!/bin/bash
# Checks that 32-bit x86 Windows executables (or objects) hold only
# instructions every i686 PC runs, from the Pentium Pro / Pentium II on:
# no MMX, SSE to SSE4 or AVX (any xmm, ymm, zmm, mm or mask register
# operand, and the instructions of those sets that name none: ldmxcsr,
# the fences, prefetches, emms, fisttp, ...), no 3DNow! and none of the
# later integer instructions (popcnt, lzcnt, movbe, the BMI sets, ...).
# The string moves (movsl, the string movsd) and the P6 additions (cmov,
# fcomi, fcmov) are fine, and so is tzcnt: its encoding is rep bsf, which
# a CPU without BMI1 runs as bsf, with the same result for every non-zero
# argument; GCC emits it for a count of trailing zeros, undefined for zero
# (MinGW's number formatting has a few).  Every executable section is disassembled, the
# statically linked libgcc, libstdc++ and C runtime start-up code included;
# the exception tables that the linker places in the code section are data
# and are skipped.
#
#   tests/wine/check_no_sse.sh FILE...
#
# Prints each offending instruction (at most 20 per file) and exits with
# status 1 if any file holds one.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 FILE..." >&2
    exit 2
fi
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

registers='%([xyz]mm[0-9]+|mm[0-7]|k[0-7])\b'
mnemonics='ldmxcsr|stmxcsr|vldmxcsr|vstmxcsr|[lsm]fence|prefetch[a-z0-9]*|movnti|clflush[a-z]*|'\
'emms|femms|maskmovq|fisttp[a-z]*|monitor|mwait|lddqu|popcnt|lzcnt|movbe|crc32[a-z]*|'\
'andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|adcx|adox|rdrand|rdseed|'\
'xgetbv|xsave[a-z0-9]*|xrstor[a-z0-9]*|pf[a-z0-9]+|pi2f[dw]|pf2i[dw]|pavgusb|pmulhrw|pswapd'
pattern="$registers|^[[:space:]]*[0-9a-f]+:[[:space:]]+(([a-z]+ )*)($mnemonics)([[:space:]]|$)"

status=0
for file in "$@"; do
    listing=$("$objdump" -d --no-show-raw-insn "$file" |
        awk '/^[0-9a-f]+ <.*>:$/ { data = ($2 ~ /^<\.gcc_except_table/) } !data')
    count=$(grep -cE '^[[:space:]]*[0-9a-f]+:[[:space:]]' <<<"$listing" || true)
    if [ "$count" -eq 0 ]; then
        echo "$file: no instructions disassembled"
        status=1
        continue
    fi
    found=$(grep -E "$pattern" <<<"$listing" || true)
    if [ -z "$found" ]; then
        echo "$file: $count instructions, none beyond i686"
    else
        echo "$file: $(grep -c . <<<"$found") of $count instructions beyond i686:"
        head -n 20 <<<"$found"
        status=1
    fi
done
exit $status
