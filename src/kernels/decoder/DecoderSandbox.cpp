#include "kernels/decoder/DecoderSandbox.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <malloc.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace decoder {

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

bool ConfineProcess() {
    bool ok = true;
    const rlimit noCore{0, 0};
    ok &= ::setrlimit(RLIMIT_CORE, &noCore) == 0;
    // A runaway decode is the first thing the kernel should end when memory runs out. Where /proc
    // is not mounted there is no way to say so; the limits below still hold.
    const int adj = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (adj >= 0) {
        ok &= ::write(adj, "1000", 4) == 4;
        ::close(adj);
    } else if (errno != ENOENT) {
        ok = false;
    }
    // One arena: the address-space limit then measures the picture, not per-thread reserves.
    ::mallopt(M_ARENA_MAX, 1);
    ok &= ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    ok &= ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) == 0;
    return ok;
}

void LimitMemory(std::uint64_t bytes, const char** note) {
    // The sanitizers reserve terabytes of shadow memory up front: any limit would stop them.
    if (UnderSanitizer()) {
        if (note)
            *note = "address-space limit skipped under the sanitizers";
        return;
    }
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_AS, &limit);
}

void LimitCpuSeconds(unsigned seconds) {
    // The soft limit sends SIGXCPU, which ends the process; the hard one a second later kills.
    const rlimit limit{rlim_t(seconds), rlim_t(seconds) + 1};
    ::setrlimit(RLIMIT_CPU, &limit);
}

std::uint64_t AddressSpaceInUse() {
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return 0;
    unsigned long long pages = 0;
    const int got = std::fscanf(statm, "%llu", &pages);
    std::fclose(statm);
    return got == 1 ? pages * std::uint64_t(::sysconf(_SC_PAGESIZE)) : 0;
}

bool EnterSandbox(int channel) {
    // The sanitizers' runtime needs calls no reader makes, and which ones only shows when it has
    // something to report (pipes to probe memory, /proc to name the place, a symbolizer to
    // start). Their build runs without the filter, as it does without the memory limit: it is
    // there to find faults in the readers, and the plain build's tests check the filter.
    if (UnderSanitizer())
        return true;
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    bool ok = true;
    auto allow = [&](int call) { ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0; };
    // Reading the input and the memory a reader works in; writing the pixels into the memfd.
    for (int call :
         {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek), SCMP_SYS(fstat),
          SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mprotect), SCMP_SYS(madvise), SCMP_SYS(mremap),
          SCMP_SYS(brk), SCMP_SYS(close), SCMP_SYS(fcntl), SCMP_SYS(write), SCMP_SYS(pwrite64)})
        allow(call);
    // Threads of the JPEG decoder's bands and of glibc's own housekeeping.
    for (int call : {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq),
                     SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(gettid),
                     SCMP_SYS(getpid), SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigreturn),
                     SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(tgkill),
                     SCMP_SYS(getrandom), SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday),
                     SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(sysinfo)})
        allow(call);
    // fstat by descriptor only (glibc's fstat is newfstatat with an empty path).
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                             SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0;
    // New threads, never new processes.
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                             SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0;
    // clone3's flags lie in memory a filter cannot read: "not here" makes glibc use clone.
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    // Decoder threads naming themselves (dav1d's workers): touches nothing but the thread.
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1,
                             SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME)) == 0;
    // The limits may still be lowered once the picture's size is known.
    ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1,
                             SCMP_A0(SCMP_CMP_EQ, 0)) == 0;
    // Messages only through the one channel.
    for (int call : {SCMP_SYS(sendmsg), SCMP_SYS(recvmsg), SCMP_SYS(sendto), SCMP_SYS(recvfrom)})
        ok &= ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                                 SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(channel))) == 0;
    ok = ok && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return ok;
}

} // namespace decoder
