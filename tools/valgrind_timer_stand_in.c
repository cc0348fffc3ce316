/* Loaded into the batch command only while it runs under valgrind (scripts/valgrind.sh).
 *
 * libhwy, which libjxl uses, measures its timer's resolution when it is loaded, with the RDTSCP
 * instruction. Valgrind's CPU emulates RDTSCP only where the processor lists it among its
 * features, and virtual machines often hide it while still executing it: every process that
 * loads libjxl then ends with SIGILL under valgrind before our code runs. The resolution only
 * serves libhwy's own benchmarks, so this stand-in answers for it. */
#include <stdint.h>

uint64_t _ZN3hwy8platform15TimerResolutionEv(void);

uint64_t _ZN3hwy8platform15TimerResolutionEv(void) {
    return 1;
}
